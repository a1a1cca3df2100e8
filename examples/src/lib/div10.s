; Unsigned 16-bit division by 10, shift-and-subtract (the ATmega has no divide).

.module div10

.area text
.global udiv10

; udiv10(r25:r24): quotient in r25:r24, remainder in r22; clobbers r20.
udiv10:
        clr     r22
        ldi     r20, 16
step:
        lsl     r24                     ; the next dividend bit into the remainder,
        rol     r25                     ; a zero quotient bit into the dividend
        rol     r22
        cpi     r22, 10
        brlo    keep
        subi    r22, 10
        inc     r24                     ; quotient bit 1
keep:
        dec     r20
        brne    step
        ret
