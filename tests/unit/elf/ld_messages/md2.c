/* Second definitions of x and f, clashing with those in md1.c. */
int x = 2;
int f(void) { return 2; }
int main(void) { return 0; }
