; Start-up code of more than 2K words that runs ahead of main (in .init6): an RCALL of a
; function in .text, three copies of one sequence, then 2056 words that repeat nothing. On an
; 8 KB device without CALL (ATmega8, ATtiny85) the RCALL reaches its function, more than 2K
; words on, by wrapping around the flash (as ld lets it), and the Code Compressor moves that
; function down; it puts the mini procedure it makes of the copies after all the code, which
; an RCALL from the copies reaches only by wrapping too. wrap_sum (in .bss, cleared in .init4)
; holds what the code computed, for main to print.
    .section .init6,"ax",@progbits
    .global wrap_start
wrap_start:
    ldi r24, 0x2d
    rcall wrap_twice
    sts wrap_sum, r24
    .irp k, 1, 2, 3
    lds r24, wrap_sum
    subi r24, 0x35
    swap r24
    sts wrap_sum, r24
    ldi r25, \k
    sts wrap_sum + \k, r25
    .endr
    ; Each register counts down through every immediate; r24 adds up what they end as.
    .irp reg, 16, 17, 18, 19, 20, 21, 22, 23
    ldi r\reg, \reg * 5
    .set k, 1
    .rept 255
    subi r\reg, k
    .set k, k + 1
    .endr
    add r24, r\reg
    .endr
    sts wrap_sum + 4, r24

    .text
    .global wrap_twice
wrap_twice:
    lsl r24
    ret
