// libs:
/* Constants in flash: PROGMEM tables and strings, __flash, printf_P, and a table of
 * pointers to flash strings. */
#include <avr/pgmspace.h>
#include <stdio.h>
#include "uart.h"

static const uint16_t squares[16] PROGMEM = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225};
static const char s0[] PROGMEM = "zero";
static const char s1[] PROGMEM = "one";
static const char s2[] PROGMEM = "two";
static PGM_P const names[] PROGMEM = {s0, s1, s2};
static const __flash uint8_t bytes[] = {3, 1, 4, 1, 5, 9, 2, 6};
static const __flash char greeting[] = "flash hello";
const uint32_t big[4] PROGMEM = {100000UL, 200000UL, 300000UL, 400000UL};

int main(void)
{
    uart_init();
    unsigned sum = 0;
    // The squares of 0 to 15 add up to 1240, well within 16 bits.
    for (uint8_t i = 0; i < 16; ++i) sum += pgm_read_word(&squares[i]);
    printf_P(PSTR("squares %u\n"), sum);
    // Two flash reads: names itself is in flash, so pgm_read_word fetches the pointer, and %S then
    // reads the string from flash, where %s would read RAM.
    for (uint8_t i = 0; i < 3; ++i) printf_P(PSTR("%S "), (PGM_P)pgm_read_word(&names[i]));
    uint8_t b = 0;
    // b wraps modulo 256: 3, 10, 34, 103, 58 (from 314), 183, 39 (from 551), 123.
    for (uint8_t i = 0; i < sizeof bytes; ++i) b = b * 3 + bytes[i];
    printf("\nbytes %u ", b);
    for (const __flash char *p = greeting; *p; ++p) putchar(*p);
    printf(" %lu %u\n", pgm_read_dword(&big[3]), (unsigned)strlen_P(s2));
    uart_done();
    return 0;
}
