/* Stand-in for uart.c on devices without a UART of that kind: the sweep then compares the
 * images without running them. */
#include "uart.h"

int uart_lines;

void uart_init(void) {}

void uart_done(void)
{
    __asm__ volatile("cli\n\tsleep");
}
