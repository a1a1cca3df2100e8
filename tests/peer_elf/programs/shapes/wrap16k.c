// libs: -Wl,--pmem-wrap-around=16k devices: atmega16
/* Flash that wraps around (an ATmega16 linked with --pmem-wrap-around=16k, as avr-gcc
 * -mpmem-wrap-around links it): 14 KB of flash constants push the code to the top of the
 * flash, so that the timer interrupt's handler, after all other code, lies within reach of
 * the vector table the short way round. Relaxed, the vector's JMP becomes an RJMP that wraps. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdio.h>
#include "uart.h"

#define FILLER 14000
static const uint8_t filler[FILLER] PROGMEM = {1, 2, 3, [FILLER - 1] = 9};
static volatile uint16_t index = FILLER - 1;
static volatile uint8_t ticks;

__attribute__((section(".text.last"))) ISR(TIMER0_OVF_vect) { ++ticks; }

int main(void)
{
    uart_init();
    TIMSK |= 1 << TOIE0;
    TCCR0 = 1;
    sei();
    while (ticks < 3)
        ;
    cli();
    printf("ticks %u filler %u\n", ticks, pgm_read_byte(&filler[index]));
    uart_done();
    return 0;
}
