; UART0 set-up for the ATmega328P: 9600 baud 8N1 at 16 MHz, transmitter only.
; A module of its own, so that the output routine is pulled in only by its users.

.module uartinit

.equ UCSR0B, 0xC1
.equ UCSR0C, 0xC2
.equ UBRR0L, 0xC4
.equ UBRR0H, 0xC5

.area text
.global uart_init

uart_init:
        sts     UBRR0H, r1
        ldi     r24, 103
        sts     UBRR0L, r24
        ldi     r24, 0x06               ; 8 data bits, no parity, 1 stop bit
        sts     UCSR0C, r24
        ldi     r24, 0x08               ; 1 << TXEN0
        sts     UCSR0B, r24
        ret
