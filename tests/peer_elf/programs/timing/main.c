/* The pulses one after the other, each reported through printf, which the compressor may
 * change as it likes. */
#include <avr/io.h>
#include <stdio.h>
#include "pulses.h"
#include "uart.h"

/* Each byte folds in as seed * 31 + byte, cut to 16 bits: "a" from seed 1 gives 31 + 97 = 128. An
   empty string returns the seed. */
static uint16_t checksum(const char *text, uint16_t seed)
{
    while (*text) seed = (uint16_t)(seed * 31u + (uint8_t)*text++);
    return seed;
}

int main(void)
{
    uart_init();
    DDRB = 0xFF;
    uint16_t sum = 1;
    pulse_us_a();
    /* The sum is carried from label to label, so each printed value depends on all those before
       it. */
    printf("us a %u\n", sum = checksum("a", sum));
    pulse_us_b();
    printf("us b %u\n", sum = checksum("bb", sum));
    pulse_us_c();
    printf("us c %u\n", sum = checksum("ccc", sum));
    pulse_ms_a();
    pulse_ms_b();
    printf("ms %u %x\n", sum, sum ^ 0x5A5A);
    pulse_loop1_a(7);
    pulse_loop1_b(200);
    printf("loop1 %d %ld\n", (int)sum - 300, (long)sum * 3);
    pulse_loop2_a(1000);
    pulse_loop2_b(3);
    printf("loop2 %u %lu\n", sum / 7, (unsigned long)sum << 5);
    printf("pulse in %lu\n", (unsigned long)pulse_in(1 << 2, 1, 100));
    printf("pulse in %lu\n", (unsigned long)pulse_in(1 << 3, 0, 250));
    uart_done();
    /* With interrupts off no interrupt can wake the core, so the program halts here. */
    __asm__ volatile("cli\n\tsleep");
    return 0;
}
