/*
 * Pulse generators that hold a PORTB pin high for a fixed or counted delay, and a pulse-width
 * measurement.
 */
#include <stdint.h>
void pulse_us_a(void);
void pulse_us_b(void);
void pulse_us_c(void);
void pulse_ms_a(void);
void pulse_ms_b(void);
void pulse_loop1_a(uint8_t n);
void pulse_loop1_b(uint8_t n);
void pulse_loop2_a(uint16_t n);
void pulse_loop2_b(uint16_t n);
uint32_t pulse_in(uint8_t mask, uint8_t state, uint32_t timeout_us);
