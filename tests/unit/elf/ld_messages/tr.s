.file "tr.c"
.text
.global main
.type main,@function
main:
 breq far
 breq lfar
 rjmp far
 rcall lfar
 ret
.size main, .-main
.section .text.big,"ax",@progbits
 .skip 9000
lfar: nop
.global far
far: ret
