// libs: devices: atmega1284p,atmega128
/* 24-bit flash addresses: __memx pointers to flash and RAM, pgm_get_far_address, and
 * __flash1 on devices with more than 64 KB (ELPM). */
#include <avr/pgmspace.h>
#include <stdio.h>
#include "uart.h"

static const __memx char in_flash[] = "memx flash";
static char in_ram[] = "memx ram";
static const char far_text[] PROGMEM = "far text";

static unsigned sum(const __memx char *p)
{
    unsigned s = 0;
    while (*p) s = s * 31 + *p++;
    return s;
}

int main(void)
{
    uart_init();
    uint_farptr_t far = pgm_get_far_address(far_text);
    printf("%u %u %c %lx\n", sum(in_flash), sum(in_ram), pgm_read_byte_far(far + 4), (unsigned long)far >> 16);
    uart_done();
    return 0;
}
