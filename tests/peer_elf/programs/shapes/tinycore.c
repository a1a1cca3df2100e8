// libs: devices: attiny10,attiny40 sim: no
/* The reduced tiny core (avrtiny.x): strings and tables in .rodata, at 0x4000 past the end of
 * .text in the data space (where the flash shows) and loaded after .text; initialised and
 * zeroed variables from 0x40 (LDS/STS reach 0x40-0xbf); a PROGMEM table in .text; fuse bits
 * in .fuse, which this script does not name (an orphan after .data, loaded in flash after the
 * .data initialisers); a table in an orphan read-only section, after .rodata's load image; and
 * a string nothing reads (--gc-sections drops it). */
#include <avr/io.h>
#include <avr/fuse.h>
#include <avr/pgmspace.h>
#include <stdint.h>

FUSES = {0xfe};
static const char banner[] = "tiny";
const char unused[] = "never read";
const uint8_t steps[5] = {1, 2, 4, 8, 16};
const uint8_t weights[3] PROGMEM = {3, 5, 7};
__attribute__((section(".tinytab"))) const uint8_t tinytab[2] = {0x55, 0xaa};
uint8_t counter = 9;
uint16_t total;
volatile uint8_t in;

static uint8_t step(uint8_t i)
{
    switch (i & 3) {
    case 0: return steps[i % 5];
    case 1: return (uint8_t)banner[i & 3];
    case 2: return pgm_read_byte(&weights[i % 3]);
    default: return tinytab[i & 1];
    }
}

int main(void)
{
    for (uint8_t i = 0; i < in; ++i) total += step(i) + counter++;
    PORTB = (uint8_t)total;
    return 0;
}
