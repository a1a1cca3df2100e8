.comm equal,2,1
.comm small,4,1
.comm big,2,1
.globl over, under, absolute
.weak weakc
.type absolute,@object
.size absolute,2
absolute = 5
.data
.type over,@object
.size over,2
over: .word 1
.type under,@object
.size under,2
under: .word 2
.type weakc,@object
.size weakc,2
weakc: .word 3
