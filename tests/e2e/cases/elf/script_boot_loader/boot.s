    .section .vectors,"ax",@progbits
    .global __vectors
__vectors:
    rjmp start
    .text
    .global start
start:
    ldi r24, lo8(counter)
    ldi r25, hi8(counter)
    lds r24, buf
    rjmp start
    .section .version,"a",@progbits
    .word 0x0801
    .data
counter: .byte 3
    .section .bss,"aw",@nobits
buf: .skip 4
