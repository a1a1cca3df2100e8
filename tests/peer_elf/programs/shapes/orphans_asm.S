/* For orphans.c: NOBITS orphans after .bss (scratch space and a second section of its own),
   and a command and a function in orphan sections of the names orphans.c uses, which join
   those output sections. */
    .section .scratch,"aw",@nobits
    .global scratch
scratch:
    .skip 8
    .global scratch_end
scratch_end:
    .section .scratch2,"aw",@nobits
    .balign 2
scratch2:
    .skip 3

    .text
    .global scratch_fill
/* uint8_t scratch_fill(uint8_t seed): fills scratch with seed, seed+1, ... and returns the
   sum of scratch and scratch2's first byte. */
scratch_fill:
    ldi r30, lo8(scratch)
    ldi r31, hi8(scratch)
    ldi r25, 8
    clr r18
1:  st Z+, r24
    add r18, r24
    inc r24
    dec r25
    brne 1b
    lds r19, scratch2
    add r18, r19
    mov r24, r18
    ret

    .section cmds,"a",@progbits
    .byte 'f'
    .word gs(scratch_fill)

    .section .fastcode,"ax",@progbits
    .global one_more
/* uint8_t one_more(uint8_t x): x + 1. */
one_more:
    subi r24, -1
    ret
