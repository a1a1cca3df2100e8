/* Peer program: floating-point printf from libprintf_flt (pulled with -u vfprintf, whose
 * .progmem.data has its own line in the default script), libm functions and scanf-free
 * string conversions. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "../cprog/uart.h"

int main(void)
{
    uart_init();
    volatile float a = 3.25f, b = -0.5f;
    printf("%.3f %.2f %e\n", a * b, sqrt(a), exp(b));
    printf("%.4f %.1f\n", atan2(a, b), strtod("12.75", 0) + a);
    uart_done();
    return 0;
}
