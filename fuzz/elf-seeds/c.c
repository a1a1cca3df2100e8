/* Source of the ELF fuzz seed c.o (linker stubs): avr-gcc -mmcu=atmega2560 -Os -ffunction-sections -c */
static int one(int x) { return x + 1; }
static int two(int x) { return x * 2; }
int (*volatile table[2])(int) = {one, two};
int pick(int k, int x)
{
    switch (k) {
    case 0: return x + 3;
    case 1: return x - 7;
    case 2: return x ^ 5;
    case 3: return x << 1;
    case 4: return table[x & 1](x);
    default: return 0;
    }
}
int main(void) { return pick(table[0](1), 2); }
