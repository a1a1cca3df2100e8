// libs: devices: atmega328p sim: no
/* A read-only orphan with a signature: ld puts it after .signature (the last section with the
 * same flags), at 0x840003, where the flash image has it too; a writable orphan goes after
 * .data as always, and an orphan code section after .text. */
#include <avr/io.h>
#include <avr/signature.h>
#include <stdint.h>

__attribute__((section(".sigtab"))) const uint8_t sigtab[4] = {0xde, 0xad, 0xbe, 0xef};
__attribute__((section(".rwtab"))) uint8_t rwtab[2] = {1, 2};
__attribute__((section(".fastcode"), noinline)) uint8_t pick(uint8_t i) { return (uint8_t)(sigtab[i & 3] + rwtab[i & 1]); }
volatile uint8_t out;

int main(void)
{
    out = pick(out);
    return 0;
}
