; The example's main program: greets, runs every action of the function-pointer table
; through ICALL, and reports how many ran. Returning from main halts the processor.

.module main

.equ ACTIONS, 4

.area text
.global main

main:
        push    r16
        push    r28
        push    r29
        call    uart_init
        ldi     r24, lo8(greeting)
        ldi     r25, hi8(greeting)
        call    puts

        ; Each table entry is a word address in flash: LPM it, then ICALL.
        ldi     r28, lo8(actions)
        ldi     r29, hi8(actions)
        ldi     r16, ACTIONS
next_action:
        movw    r30, r28
        lpm     r24, Z+
        lpm     r25, Z+
        movw    r28, r30
        movw    r30, r24
        icall
        dec     r16
        brne    next_action

        ldi     r24, lo8(s_count)
        ldi     r25, hi8(s_count)
        call    print_str
        lds     r24, call_count
        call    print_u8
        call    newline
        ldi     r24, lo8(s_bye)
        ldi     r25, hi8(s_bye)
        call    puts
        pop     r29
        pop     r28
        pop     r16
        ret

; The sum of the squares 1..10, with the hardware multiplier.
show_squares:
        push    r16
        push    r17
        lds     r24, call_count
        inc     r24
        sts     call_count, r24
        clr     r16
        clr     r17
        ldi     r20, 10
square:
        mul     r20, r20
        add     r16, r0
        adc     r17, r1
        dec     r20
        brne    square
        clr     r1
        ldi     r24, lo8(s_squares)
        ldi     r25, hi8(s_squares)
        call    print_str
        movw    r24, r16
        call    print_u16
        call    newline
        pop     r17
        pop     r16
        ret

.area func_lit
; Run in this order; three actions live in calc, one here.
actions:
        .word   pm(show_sum), pm(show_fib), pm(show_fact), pm(show_squares)

.area data
greeting:
        .asciz  "Hello from bkwlink on an ATmega328P!"
s_squares:
        .asciz  "squares 1..10 = "
s_count:
        .asciz  "actions run: "
s_bye:
        .asciz  "Halting."
