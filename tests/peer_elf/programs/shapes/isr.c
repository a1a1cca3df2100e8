// libs:
/* Interrupt handlers: a timer overflow counted until main sees it, a naked one, an alias,
 * an empty one and the catch-all. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <stdio.h>
#include "uart.h"

#ifndef TIMSK0
#define TIMSK0 TIMSK
#endif
#ifndef TCCR0B
#define TCCR0B TCCR0
#endif

static volatile uint8_t ticks;
ISR(TIMER0_OVF_vect) { ++ticks; }
ISR(INT0_vect, ISR_NAKED) { __asm__ volatile("reti"); }
ISR(INT1_vect, ISR_ALIASOF(INT0_vect));
EMPTY_INTERRUPT(ADC_vect);
ISR(BADISR_vect) { for (;;) ; }

int main(void)
{
    uart_init();
    TIMSK0 |= 1 << TOIE0;
    TCCR0B = 1;
    sei();
    while (ticks < 3)
        ;
    cli();
    printf("ticks %u\n", ticks);
    uart_done();
    return 0;
}
