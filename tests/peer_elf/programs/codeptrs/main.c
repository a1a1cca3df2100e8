/* Every kind of code address the ELF link relocates, for the Code Compressor: a function-pointer
 * table in progmem and one in .data (R_AVR_16_PM), pointers loaded into registers (gs() pairs),
 * a dense switch (a jump table), and an interrupt handler reached through its vector. */
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <stdio.h>
#include "../cprog/uart.h"

typedef int (*op_fn)(int, int);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int mix(int a, int b) { return (a ^ b) + (a & 7) * (b | 1); }

static const op_fn flash_ops[] PROGMEM = {add, sub, mul, mix};
static op_fn ram_ops[] = {mix, mul, sub, add};
volatile op_fn chosen;
volatile unsigned char ticks;

ISR(TIMER0_OVF_vect) { ++ticks; }

__attribute__((noinline)) static int pick(unsigned char k, int x)
{
    switch (k) {
    case 0: return x + 11;
    case 1: return x * 3;
    case 2: return x - 40;
    case 3: return x ^ 0x55;
    case 4: return x << 2;
    case 5: return x >> 1;
    case 6: return -x;
    case 7: return x | 0x100;
    default: return 0;
    }
}

int main(void)
{
    uart_init();
    for (unsigned char i = 0; i < 4; ++i) {
        op_fn f = (op_fn)pgm_read_word(&flash_ops[i]);
        printf("%d %d ", f(20 + i, 7), ram_ops[i](i, 9));
    }
    chosen = (volatile unsigned char)ticks ? sub : mix;
    printf("%d\n", chosen(5, 3));
    for (unsigned char k = 0; k < 9; ++k) printf("%d ", pick(k, 100 + k));
    printf("\n");
#ifdef TIMSK0
    TIMSK0 = 1 << TOIE0;
    TCCR0B = 1 << CS00;
#else
    TIMSK = 1 << TOIE0;
    TCCR0 = 1 << CS00;
#endif
    sei();
    while (ticks < 3)
        ;
    cli();
    printf("ticks %u\n", ticks >= 3);
    uart_done();
    return 0;
}
