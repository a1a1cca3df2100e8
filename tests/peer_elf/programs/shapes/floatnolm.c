// libs:
/* Floating point without -lm on the command line: the helpers come from the default group
 * (libgcc before libm there, unlike an explicit -lm first). */
#include <math.h>
#include <stdio.h>
#include "uart.h"

volatile float a = 1.5f, b = -0.25f;
volatile long l = 100000;

int main(void)
{
    uart_init();
    float r = a * b + a / b - (float)l + sqrtf(a) + fabsf(b);
    long back = (long)(r * 100);
    unsigned long u = (unsigned long)(a * 1000);
    printf("%ld %lu %d\n", back, u, a > b);
    uart_done();
    return 0;
}
