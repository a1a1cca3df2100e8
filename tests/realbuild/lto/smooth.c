/*
 * Moves previous a quarter of the way to sample; differences under 4 truncate to no change.
 */
#include "lto.h"
int16_t smooth(int16_t previous, int16_t sample) { return previous + (sample - previous) / 4; }
