/* Common symbols that only a dead function uses: --gc-sections drops them all. */
int dropped_a;
char dropped_b[7];
void never_called(void) { dropped_a += dropped_b[2]; }
