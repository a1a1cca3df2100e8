// libs: devices: attiny85,atmega8 sim: no
/* rcall and rjmp across more than 2K words on an 8 KB device: ld wraps them around the top
 * of flash (avr2, avr25 and avr4 objects) instead of calling them out of range. */
#include <avr/io.h>

volatile unsigned char sink;
__attribute__((noinline)) void far_away(void);
void filler(void);

int main(void)
{
    far_away();
    if (sink == 99)
        filler();
    for (;;)
        sink++;
}

__attribute__((noinline)) void filler(void) { __asm__ volatile(".rept 2200\n\tnop\n\t.endr"); }

__attribute__((noinline)) void far_away(void) { sink = 42; }
