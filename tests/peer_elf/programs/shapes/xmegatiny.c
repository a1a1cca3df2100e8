// libs: devices: atxmega128a1,attiny10 sim: no
// An xmega and a reduced-core tiny: their start-up objects, the tiny's own script, flash
// constants, static functions and variables in the executable's symbol table.
#include <avr/pgmspace.h>

static const char message[] PROGMEM = "hi";
volatile char buffer[8];
static int counter;

static int __attribute__((noinline)) scaled(int x) { return x * 3 + counter++; }

int main(void) {
    for (int i = 0; i < 8; i++) buffer[i] = (char)(pgm_read_byte(&message[i % 2]) + scaled(i));
    return 0;
}
