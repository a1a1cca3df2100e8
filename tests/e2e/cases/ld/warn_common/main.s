.globl main
.text
main: lds r24,equal
lds r24,small
lds r24,big
lds r24,over
lds r24,under
lds r24,weakc
lds r24,pulled
ret
