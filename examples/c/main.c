/* The example program in C, for avr-gcc: the same greeting, actions and output as the
 * text-module example (../expected-output.txt), run through a table of function pointers. */
#include <avr/io.h>
#include <stdio.h>
#include "calc.h"

static int uart_put(char c, FILE *stream)
{
    (void)stream;
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
    return 0;
}

static FILE uart = FDEV_SETUP_STREAM(uart_put, NULL, _FDEV_SETUP_WRITE);

static void squares(void)
{
    unsigned sum = 0;
    for (unsigned i = 1; i <= 10; ++i) sum += i * i;
    printf("squares 1..10 = %u\n", sum);
    ++call_count;
}

static void (*const actions[])(void) = {sum_to_100, fibonacci, factorial, squares};

int main(void)
{
    UCSR0B = 1 << TXEN0;
    stdout = &uart;
    puts("Hello from bkwlink on an ATmega328P!");
    for (unsigned i = 0; i < sizeof actions / sizeof actions[0]; ++i) actions[i]();
    printf("actions run: %u\n", call_count);
    puts("Halting.");
    __asm__ volatile("cli\n\tsleep");
    return 0;
}
