/* Defines the buffer and f that a.c declares extern, plus .eeprom data. */
char buffer[8];
static int twice(int x) { return x * 2; }
int f(int x) { switch (x) { case 0: return 4; case 1: return 9; case 2: return twice(x); case 3: return 77; case 4: return 12; default: return x; } }
__attribute__((section(".eeprom"))) char ee[2] = {1, 2};
