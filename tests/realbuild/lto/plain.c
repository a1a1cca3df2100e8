/* Compiled without -flto: real code that LTO code calls and that calls back into it. */
#include <avr/io.h>
#include <stdio.h>
#include "lto.h"

static int put(char c, FILE *stream) {
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0))) {}
    UDR0 = c;
    return 0;
}
static FILE out = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

void uart_init(void) {
    UBRR0 = 8;
    UCSR0B = 1 << TXEN0;
    stdout = &out;
}

void print_line(const char *label, int16_t value) {
    printf("%s %d (%u samples)\n", label, clamp(value, -1000, 1000), samples_seen);
}
