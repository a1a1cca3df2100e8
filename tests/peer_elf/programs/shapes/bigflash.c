// libs: devices: atmega1284p,atmega128
/* More than 64 KB of flash constants before the code: code, .data's load image and
 * function pointers above 64 KB (hh8, gs(), ELPM start-up copy). */
#include <avr/pgmspace.h>
#include <stdio.h>
#include "uart.h"

const uint8_t block_a[24000] PROGMEM = {1, 2, 3};
const uint8_t block_c[24000] PROGMEM = {7};
const uint8_t block_b[24000] PROGMEM = {4, 5, 6};
char initialised[] = "data loaded from above 64K";

static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
int (*volatile pick)(int) = twice;

int main(void)
{
    uart_init();
    int a = pick(5);
    pick = thrice;
    printf("%s %d %d %u %u\n", initialised, a, pick(5), pgm_read_byte_far(pgm_get_far_address(block_b) + 2),
           pgm_read_byte(&block_a[1]) + pgm_read_byte_far(pgm_get_far_address(block_c)));
    uart_done();
    return 0;
}
