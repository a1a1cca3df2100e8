// libs: -Wl,--section-start=.text=0x7000 -Wl,--section-start=.version=0x7ffe -Wl,--defsym=__stack=0x6ff -Wl,--defsym=marker=main+4 devices: atmega328p sim: no
/* A boot loader's layout: the code moved to the boot section, a version word at the top of the
 * flash (an orphan section at a given address), the stack moved down and a symbol set on the
 * command line; the .data initialisers still follow the code. */
#include <avr/io.h>
#include <avr/pgmspace.h>

const unsigned char version[2] __attribute__((section(".version"), used)) = {8, 3};
char greeting[12] = "boot ready";
volatile unsigned char state;
extern const char marker[];

int main(void)
{
    DDRB = greeting[state];
    for (unsigned char i = 0; i < 4; ++i) PORTB = pgm_read_byte(&version[i & 1]) ^ (unsigned char)(unsigned)marker;
    for (;;) state ^= 1;
}
