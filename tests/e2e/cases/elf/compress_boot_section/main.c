/* A boot loader's layout: the code at 0x1000 (--section-start=.text), a jump to it at 0 and a
 * version word at the top of the flash, both sections at given addresses; the twins give the
 * compressor something to do, and the program prints what they computed. */
#include <avr/io.h>
const unsigned char version[2] __attribute__((section(".version"), used)) = {8, 3};
volatile unsigned char g[8] = {1, 2, 3, 4, 5, 6, 7, 8};
#define BODY(k) g[0] += k; g[1] ^= g[0]; g[2] = g[1] + g[3]; g[4] -= g[2]; g[5] |= g[4]; g[6] = g[5] << 1; g[7] += g[6];
void twin_a(void) { BODY(1) }
void twin_b(void) { BODY(2) }
void twin_c(void) { BODY(3) }
static void put(char c) { while (!(UCSR0A & (1 << UDRE0))); UDR0 = c; }
int main(void)
{
    UCSR0B = 1 << TXEN0;
    twin_a(); twin_b(); twin_c();
    for (unsigned char i = 0; i < 8; ++i) { put('a' + (g[i] >> 4)); put('a' + (g[i] & 15)); }
    put('\n');
    __asm__ volatile("cli\n\tsleep");
    for (;;);
}
