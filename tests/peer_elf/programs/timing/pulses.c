/* Bit-banged pulses whose widths are cycle-exact delays of the compiler and of avr-libc, and a
 * pulse-width measurement around the assembler loop of count.S. */
#define F_CPU 16000000UL
#include <avr/io.h>
#include <util/delay.h>
#include <util/delay_basic.h>
#include "pulses.h"

void pulse_us_a(void) { PORTB |= 1 << 0; _delay_us(10); PORTB &= ~(1 << 0); }
void pulse_us_b(void) { PORTB |= 1 << 1; _delay_us(10); PORTB &= ~(1 << 1); }
void pulse_us_c(void) { PORTB |= 1 << 2; _delay_us(10); PORTB &= ~(1 << 2); }
void pulse_ms_a(void) { PORTB |= 1 << 4; _delay_ms(1); PORTB &= ~(1 << 4); }
void pulse_ms_b(void) { PORTB |= 1 << 5; _delay_ms(1); PORTB &= ~(1 << 5); }
void pulse_loop1_a(uint8_t n) { PORTB |= 1 << 0; _delay_loop_1(n); PORTB &= ~(1 << 0); }
void pulse_loop1_b(uint8_t n) { PORTB |= 1 << 1; _delay_loop_1(n); PORTB &= ~(1 << 1); }
void pulse_loop2_a(uint16_t n) { PORTB |= 1 << 2; _delay_loop_2(n); PORTB &= ~(1 << 2); }
void pulse_loop2_b(uint16_t n) { PORTB |= 1 << 4; _delay_loop_2(n); PORTB &= ~(1 << 4); }

uint32_t count_pulse(uint8_t mask, uint8_t state, uint32_t maxloops);

/* The width of a pulse on PIND & mask in microseconds, 0 when none comes within the timeout;
 * PB6 is high while it measures. */
uint32_t pulse_in(uint8_t mask, uint8_t state, uint32_t timeout_us)
{
    const uint32_t maxloops = timeout_us * (F_CPU / 1000000UL) / 10;
    PORTB |= 1 << 6;
    const uint32_t left = count_pulse(mask, state ? mask : 0, maxloops);
    PORTB &= ~(1 << 6);
    return left ? ((maxloops - left) * 10 + 8) / 16 : 0;
}
