.text
.global main
.type main,@function
main:
 call foo
 call foo
 call foo
 call foo
 call foo
 call foo
 call foo
 call bar
 call foo
 ret
.size main, .-main
 call foo
.section .text.nofunc,"ax",@progbits
 nop
 call foo
.data
obj: .word foo
