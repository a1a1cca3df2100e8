// libs: -lm
/* Functions of libm and gcc's float and 64-bit helpers from libgcc. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include "uart.h"

volatile float x = 0.75f, y = 2.5f;
volatile long long a = 123456789012LL, b = 97;

int main(void)
{
    uart_init();
    float r = sinf(x) + cosf(y) + expf(x) + logf(y) + sqrtf(y) + powf(y, x) + atan2f(x, y) +
              fmodf(y, x) + floorf(y) + ceilf(x) + ldexpf(x, 3) + tanhf(x) + asinf(x) + hypotf(x, y);
    long long q = a / b, m = a % b;
    printf("%ld %ld %ld %d\n", (long)(r * 1000), (long)q, (long)m, abs(-(int)(y * 4)));
    uart_done();
    return 0;
}
