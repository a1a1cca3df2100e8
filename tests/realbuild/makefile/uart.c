/* UART0 as stdio's stream. */
#include <avr/io.h>
#include "thermo.h"

static int uart_putchar(char c, FILE *stream)
{
    /* A newline goes out as CR LF; the nested call gets '\r', so it recurses only once. */
    if (c == '\n')
        uart_putchar('\r', stream);
    while (!(UCSR0A & _BV(UDRE0)))
        ;
    UDR0 = c;
    return 0;
}

FILE uart_stream = FDEV_SETUP_STREAM(uart_putchar, NULL, _FDEV_SETUP_WRITE);

void uart_init(uint16_t ubrr)
{
    /* High byte first: the write to UBRR0L is what updates the baud rate prescaler. */
    UBRR0H = ubrr >> 8;
    UBRR0L = ubrr;
    UCSR0B = _BV(TXEN0);
}

/* Unused: removed by --gc-sections. */
int uart_getchar(FILE *stream)
{
    (void)stream;
    while (!(UCSR0A & _BV(RXC0)))
        ;
    return UDR0;
}
