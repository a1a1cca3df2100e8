/*
 * Averages with a 32-bit sum, and takes maximum minus minimum; both need n >= 1, for the division
 * and for v[0].
 */
#include "lto.h"
int16_t mean(const int16_t *v, uint8_t n) {
    int32_t sum = 0;
    for (uint8_t i = 0; i < n; ++i) sum += v[i];
    return (int16_t)(sum / n);
}
int16_t spread(const int16_t *v, uint8_t n) {
    int16_t lo = v[0], hi = v[0];
    for (uint8_t i = 1; i < n; ++i) {
        if (v[i] < lo) lo = v[i];
        if (v[i] > hi) hi = v[i];
    }
    return hi - lo;
}
/* Nothing calls it: LTO drops it. */
int16_t stats_unused(int16_t x) { return x * 3 + 1; }
