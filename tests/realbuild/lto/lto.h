/* The LTO project's interfaces: statistics and filters (LTO objects), output (plain.c). */
#include <stdint.h>
int16_t mean(const int16_t *v, uint8_t n);
int16_t spread(const int16_t *v, uint8_t n);
int16_t smooth(int16_t previous, int16_t sample);
int16_t clamp(int16_t x, int16_t lo, int16_t hi);
void uart_init(void);
void print_line(const char *label, int16_t value);
extern uint8_t samples_seen;
