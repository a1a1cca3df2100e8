/* Relocations that avr-gcc's C seldom emits, against symbols of another object (relocs.c):
   byte parts of data and code addresses, negated immediates, 32-bit words, I/O ports. */
#include <avr/io.h>
    .section .progmem.data.reloc_table,"a",@progbits
    .global reloc_table
reloc_table:
    .byte lo8(reloc_target), hi8(reloc_target), hlo8(reloc_target), hh8(reloc_func)
    .word pm(reloc_func), gs(reloc_func), reloc_target
    .long reloc_target, reloc_func
    .global reloc_table_end
reloc_table_end:

    .text
    .global reloc_code
reloc_code:
    ldi r24, lo8(-(reloc_target))
    ldi r25, hi8(-(reloc_target))
    ldi r22, hh8(-(reloc_target))
    ldi r23, hhi8(-(reloc_target))
    ldi r20, pm_lo8(reloc_func)
    ldi r21, pm_hi8(reloc_func)
    ldi r18, pm_hh8(reloc_func)
    ldi r19, hh8(reloc_target)
    ldi r26, hhi8(reloc_target)
    ldi r27, lo8(gs(reloc_func))
    ldi r27, hi8(gs(reloc_func))
    ldi r27, pm_lo8(-(reloc_func))
    ldi r27, pm_hi8(-(reloc_func))
    ldi r27, pm_hh8(-(reloc_func))
    in r27, reloc_port
    sbi reloc_port5, 3
    cbi reloc_port5, 3
    ldi r30, lo8(reloc_target)
    ldi r31, hi8(reloc_target)
    ldd r27, Z+reloc_disp
    adiw r26, reloc_disp
    lds r27, reloc_target
    clr r27
    ret
