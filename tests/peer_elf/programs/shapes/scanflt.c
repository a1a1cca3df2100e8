// libs: -Wl,-u,vfscanf -lscanf_flt -Wl,-u,vfprintf -lprintf_flt -lm
/* The floating-point scanf and printf of avr-libc, pulled by -u from their own libraries. */
#include <stdio.h>
#include <stdlib.h>
#include "uart.h"

int main(void)
{
    uart_init();
    float f = 0, g = 0;
    int n = 0;
    char word[8];
    int got = sscanf("3.25 -1e2 42 word", "%f %f %d %7s", &f, &g, &n, word);
    printf("%d %.3f %.1f %d %s %g\n", got, f, g, n, word, strtod("6.5e-1", 0));
    uart_done();
    return 0;
}
