/* Reads a table of samples, filters them and prints what it found. */
#include <avr/interrupt.h>
#include <avr/sleep.h>
#include "lto.h"

static const int16_t samples[] = {12, -7, 300, 41, 41, 5, -120, 77, 18, 2000, -3, 64};
uint8_t samples_seen;

int main(void) {
    uart_init();
    int16_t filtered[sizeof samples / sizeof *samples];
    int16_t state = 0;
    for (uint8_t i = 0; i < sizeof samples / sizeof *samples; ++i) {
        /* Clamping comes first, so the outlier 2000 enters the filter as 500. The state starts at
           0, so the first sample, 12, yields only 3. */
        state = smooth(state, clamp(samples[i], -100, 500));
        filtered[i] = state;
        ++samples_seen;
    }
    /* samples_seen is 12 by now, the length of filtered; print_line reads it too. */
    print_line("mean", mean(filtered, samples_seen));
    print_line("spread", spread(filtered, samples_seen));
    print_line("last", state);
    cli();
    sleep_mode();
    return 0;
}
