; Start-up module for the ATmega328P: interrupt vectors, stack, initialised data, main, halt.
; Declares every flash area first, in the order they are placed (vector, func_lit, text,
; idata), so that the areas other modules add land behind them; "data" goes to SRAM.

.module crtAVR
.base data=0x100.0x8FF

.equ SREG, 0x3F
.equ SPH, 0x3E
.equ SPL, 0x3D
.equ RAMEND, 0x8FF

.area vector
; 26 vectors of two words each; only reset is used, every other one halts.
__vectors:
        jmp     __start
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt
        jmp     __bad_interrupt

.area func_lit
; The function-pointer table: application modules append their entries (word addresses).
__func_lit_start:

.area text
__text_start:
__start:
        clr     r1                      ; the compiler's zero register
        out     SREG, r1
        ldi     r28, lo8(RAMEND)
        ldi     r29, hi8(RAMEND)
        out     SPH, r29
        out     SPL, r28

        ; Copy the initial values of "data" from their image in flash ("idata").
        ldi     r30, lo8(__idata_start)
        ldi     r31, hi8(__idata_start)
        ldi     r26, lo8(__data_start)
        ldi     r27, hi8(__data_start)
        ldi     r24, lo8(__data_end)
        ldi     r25, hi8(__data_end)
        rjmp    copy_test
copy_byte:
        lpm     r0, Z+
        st      X+, r0
copy_test:
        cp      r26, r24
        cpc     r27, r25
        brne    copy_byte

        call    main
__exit:
        cli                             ; cli; sleep is the halt the simulator stops on
        sleep
        rjmp    __exit

__bad_interrupt:
        rjmp    __exit

.area idata
__idata_start:

.area data
__data_start:

.global __vectors, __func_lit_start, __text_start, __start, __exit, __bad_interrupt
.global __idata_start, __data_start
