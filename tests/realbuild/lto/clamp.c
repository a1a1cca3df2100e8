/*
 * Limits x to lo..hi: 2000 within -100..500 gives 500.
 */
#include "lto.h"
int16_t clamp(int16_t x, int16_t lo, int16_t hi) { return x < lo ? lo : x > hi ? hi : x; }
