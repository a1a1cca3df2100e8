.globl pulled
.data
.type pulled,@object
.size pulled,2
pulled: .word 4
