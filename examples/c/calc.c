/* Three of the actions and the shared counter. */
#include <stdio.h>
#include "calc.h"

/* Each function computes a fixed value, prints it and raises the shared counter, which main prints
   after its table has run. */
unsigned call_count;

void sum_to_100(void)
{
    unsigned sum = 0;
    for (unsigned i = 1; i <= 100; ++i) sum += i;
    printf("sum 1..100 = %u\n", sum);
    ++call_count;
}

void fibonacci(void)
{
    /* After 24 steps a is 46368, which fits a 16-bit unsigned. */
    unsigned a = 0, b = 1;
    for (int i = 0; i < 24; ++i) {
        unsigned t = a + b;
        a = b;
        b = t;
    }
    printf("fib(24) = %u\n", a);
    ++call_count;
}

void factorial(void)
{
    unsigned long f = 1;
    for (int i = 2; i <= 8; ++i) f *= i;
    printf("8! = %lu\n", f);
    ++call_count;
}
