; UART0 byte output for the ATmega328P. Polls UDRE before every byte, as a real chip
; needs (the simulator would take the byte without the wait).

.module uart

.equ UCSR0A, 0xC0
.equ UDR0, 0xC6

.area text
.global uart_putc

; uart_putc(r24): sends one byte; clobbers r25.
uart_putc:
        lds     r25, UCSR0A
        sbrs    r25, 5                  ; UDRE0
        rjmp    uart_putc
        sts     UDR0, r24
        ret
