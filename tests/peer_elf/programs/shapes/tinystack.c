// libs: devices: attiny2313
/* Devices with an 8-bit stack pointer: avr-gcc takes the start-up object and libraries from
 * the tiny-stack multilib (-msp8), so must the link. */
#include <stdio.h>
#include <stdlib.h>
#include "uart.h"

static unsigned depth(unsigned char n, unsigned char *mark)
{
    unsigned char here = n;
    return n ? depth(n - 1, mark) + (unsigned)(mark - &here) : 0;
}

int main(void)
{
    uart_init();
    unsigned char mark;
    char text[8];
    utoa(depth(5, &mark), text, 10);
    puts(text);
    uart_done();
    return 0;
}
