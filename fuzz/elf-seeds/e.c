/* Source of the ELF fuzz seeds with debugging information (e-stabs.o, e-dwarf2.o, e-dwarf4.o):
   avr-gcc -Os -c, with -mmcu=attiny85 -g, -mmcu=attiny85 -gdwarf-2 and -mmcu=atmega2560 -gdwarf-4.
   Repeated code for the compressor, a function passed at a call (a code address in a DWARF
   expression) and frames to describe. */
volatile unsigned char port, level;
typedef void (*step)(unsigned char);
static void __attribute__((noinline)) up(unsigned char n) { port = n; level = port + n; port = level ^ n; }
static void __attribute__((noinline)) down(unsigned char n) { port = n; level = port - n; port = level ^ n; }
void __attribute__((noinline)) run(step s, unsigned char n) { unsigned char buf[4] = {n, n, n, n}; s(buf[n & 3]); }
int main(void) {
    run(up, 1);
    port = 3; level = port + 3; port = level ^ 3;
    run(down, 2);
    port = 4; level = port + 4; port = level ^ 4;
    for (;;) {
    }
}
