/*
 * Increments counter forever through step, a function local to this file.
 */
#include "count.h"
static int step(int x) { return x + 1; }
int counter;
int main(void) { for (;;) counter = step(counter); }
