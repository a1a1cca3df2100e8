; Decimal output of unsigned numbers on the UART, without leading zeros.
; The digits come out of udiv10 lowest first and wait on the stack.

.module printnum

.area text
.global print_u8, print_u16

; print_u8(r24): the byte in decimal.
print_u8:
        clr     r25
; print_u16(r25:r24): the word in decimal; clobbers r18..r25.
print_u16:
        push    r16
        clr     r16                     ; digits on the stack
split:
        call    udiv10                  ; r25:r24 /= 10, remainder in r22
        push    r22
        inc     r16
        mov     r18, r24
        or      r18, r25
        brne    split
emit:
        pop     r24
        subi    r24, -'0'
        call    uart_putc
        dec     r16
        brne    emit
        pop     r16
        ret
