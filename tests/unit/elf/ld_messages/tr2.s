.text
.global main
main:
 breq far
 rcall far
 call far
 ldi r24, lo8(far)
 in r24, bad
 .word far
 .byte far
.section .text.big,"ax",@progbits
 .skip 9000
.global far
far: ret
