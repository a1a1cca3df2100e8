/* First definitions of x and f, which md2.c defines again. */
int x = 1;
int f(void) { return 1; }
