// libs: devices: atmega2560
/* Code above 128 KB on an avr6 device: more than 128 KB of flash constants push the code up,
 * so every gs() code address (function pointers in .data and in flash, a switch table, qsort's
 * comparator, an address taken twice and one with an offset) goes through a linker stub. */
#include <avr/pgmspace.h>
#include <stdio.h>
#include <stdlib.h>
#include "uart.h"

const uint8_t block_a[30000] PROGMEM = {1, 2, 3};
const uint8_t block_b[30000] PROGMEM = {4, 5, 6};
const uint8_t block_c[30000] PROGMEM = {7};
const uint8_t block_e[30000] PROGMEM = {9};
const uint8_t block_d[20000] PROGMEM = {8};

static int twice(int x) { return 2 * x; }
static int thrice(int x) { return 3 * x; }
static int square(int x) { return x * x; }
int (*volatile pick)(int) = twice;
int (*const table[])(int) PROGMEM = {twice, thrice, square, twice};

static int by_value(const void* a, const void* b) { return *(const int*)a - *(const int*)b; }

__attribute__((noinline)) static int choose(int k, int x)
{
    switch (k) {
    case 0: return x + 11;
    case 1: return x * 7;
    case 2: return x - 5;
    case 3: return x << 2;
    case 4: return x ^ 0x55;
    case 5: return x / 3;
    case 6: return -x;
    default: return 0;
    }
}

int main(void)
{
    uart_init();
    int values[] = {9, 2, 7, 4, 1};
    qsort(values, 5, sizeof values[0], by_value);
    int sum = pick(5);
    pick = thrice;
    sum += pick(5);
    for (int k = 0; k < 4; ++k) {
        int (*f)(int) = (int (*)(int))pgm_read_ptr(&table[k]);
        sum += f(k + 1);
    }
    for (int k = 0; k < 8; ++k) sum += choose(k, 40);
    sum += pgm_read_byte_far(pgm_get_far_address(block_a)) + pgm_read_byte_far(pgm_get_far_address(block_c)) +
           pgm_read_byte_far(pgm_get_far_address(block_e));
    printf("%d %d %d %u %u\n", sum, values[0], values[4], pgm_read_byte_far(pgm_get_far_address(block_b) + 1),
           pgm_read_byte_far(pgm_get_far_address(block_d)));
    uart_done();
    return 0;
}
