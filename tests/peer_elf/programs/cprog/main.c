/* Peer program: printf and qsort (function pointers loaded with ldi), floating point from
 * libm and libgcc, 32-bit division, EEPROM data, program-memory strings, merged string
 * literals across objects, common and weak symbols, a jump table. */
#include <avr/eeprom.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "uart.h"

int uart_lines;
long big_counter;
extern const char *shared_name(void);
extern int weak_hook(int) __attribute__((weak));
int table_pick(int);

EEMEM uint8_t config[6] = {1, 2, 3, 4, 5, 6};
EEMEM uint16_t serial = 0xBEEF;
static const char banner[] PROGMEM = "peer program";

static int by_value(const void *a, const void *b)
{
    const int *x = a, *y = b;
    return *x < *y ? -1 : *x > *y;
}

static int by_text(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

int numbers[] = {42, 7, 19, -3, 88, 0, 15, 61};

/* A strong interrupt handler: its vector replaces the weak default of the start-up object. */
volatile uint8_t ticks;
uint16_t boot_count __attribute__((section(".noinit")));  /* survives a reset: not cleared */
ISR(TIMER0_OVF_vect) { ticks++; }
ISR(INT0_vect, ISR_NAKED) { reti(); }
const char *words[] = {"pear", "apple", "fig", "kiwi", "shared"};

int main(void)
{
    char line[40];
    uart_init();
    strcpy_P(line, banner);
    puts(line);
    uart_lines++;
    qsort(numbers, sizeof numbers / sizeof numbers[0], sizeof numbers[0], by_value);
    for (unsigned i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) printf("%d ", numbers[i]);
    putchar('\n');
    uart_lines++;
    qsort(words, 5, sizeof words[0], by_text);
    for (int i = 0; i < 5; ++i) printf("%s ", words[i]);
    putchar('\n');
    uart_lines++;
    volatile float x = 2.0f;
    float r = sqrtf(x) * 1000.0f, s = sinf(x) * 1000.0f;
    printf("sqrt %ld sin %ld\n", (long)r, (long)s);
    uart_lines++;
    volatile long n = 1234567L, d = 321L;
    big_counter = n / d + n % d;
    printf("div %ld\n", big_counter);
    uart_lines++;
    printf("name %s hook %d pick %d %d\n", shared_name(), weak_hook ? weak_hook(1) : -1, table_pick(2), table_pick(5));
    uart_lines++;
    boot_count++;
    printf("eeprom %u\n", (unsigned)sizeof config + (unsigned)sizeof serial);
    uart_lines++;
    uart_done();
    return 0;
}
