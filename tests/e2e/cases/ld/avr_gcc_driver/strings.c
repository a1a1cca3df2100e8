/*
 * Squares v, initially zero, and prints the result through printf.
 */
#include <avr/io.h>
#include <stdio.h>
static int sq(int x){return x*x;}
volatile int v;
int main(void){ v = sq(v); printf("%d\n", v); return 0; }
