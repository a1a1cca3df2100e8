; A boot loader's start in place of the vector table, without the C start-up: it sets the stack,
; clears r1 and jumps to main, which lives in boot.c.
#include <avr/io.h>
    .section .vectors,"ax",@progbits
    .global boot_start
boot_start:
    clr r1
    out _SFR_IO_ADDR(SREG), r1
    ldi r28, lo8(RAMEND)
    ldi r29, hi8(RAMEND)
    out _SFR_IO_ADDR(SPH), r29
    out _SFR_IO_ADDR(SPL), r28
    rjmp main
