; Three actions for main's function-pointer table. Each counts itself in call_count,
; computes a number and prints it with a label: the same framing every time, which is
; what the Code Compressor can fold into shared subroutines.

.module calc

.area text
.global show_sum, show_fib, show_fact

; 1 + 2 + ... + 100
show_sum:
        push    r16
        push    r17
        lds     r24, call_count
        inc     r24
        sts     call_count, r24
        clr     r16
        clr     r17
        ldi     r24, 100
add_next:
        add     r16, r24
        adc     r17, r1
        dec     r24
        brne    add_next
        ldi     r24, lo8(s_sum)
        ldi     r25, hi8(s_sum)
        call    print_str
        movw    r24, r16
        call    print_u16
        call    newline
        pop     r17
        pop     r16
        ret

; The 24th Fibonacci number, iterated in r17:r16 (current) and r19:r18 (next).
show_fib:
        push    r16
        push    r17
        lds     r24, call_count
        inc     r24
        sts     call_count, r24
        clr     r16
        clr     r17
        ldi     r18, 1
        clr     r19
        ldi     r20, 24
fib_step:
        movw    r22, r18
        add     r18, r16
        adc     r19, r17
        movw    r16, r22
        dec     r20
        brne    fib_step
        ldi     r24, lo8(s_fib)
        ldi     r25, hi8(s_fib)
        call    print_str
        movw    r24, r16
        call    print_u16
        call    newline
        pop     r17
        pop     r16
        ret

; 8!, a 16-by-8-bit multiply per factor.
show_fact:
        push    r16
        push    r17
        lds     r24, call_count
        inc     r24
        sts     call_count, r24
        ldi     r16, 1
        clr     r17
        ldi     r20, 2
fact_step:
        mul     r16, r20
        movw    r18, r0
        mul     r17, r20
        add     r19, r0
        clr     r1
        movw    r16, r18
        inc     r20
        cpi     r20, 9
        brne    fact_step
        ldi     r24, lo8(s_fact)
        ldi     r25, hi8(s_fact)
        call    print_str
        movw    r24, r16
        call    print_u16
        call    newline
        pop     r17
        pop     r16
        ret

.area data
.global call_count
s_sum:
        .asciz  "sum 1..100 = "
s_fib:
        .asciz  "fib(24) = "
call_count:
        .byte   0
s_fact:
        .asciz  "8! = "
