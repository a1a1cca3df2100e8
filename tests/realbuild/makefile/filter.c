/* A moving average over the last SAMPLES values. */
#include "thermo.h"

static float window[SAMPLES];
uint8_t filter_count;
/* Starts at 1, so filter_reset must run before the first filter_add. */
static uint8_t next = 1;
static float unused_table[4] = {1.5f, 2.5f, 3.5f, 4.5f};

void filter_reset(void)
{
    for (uint8_t i = 0; i < SAMPLES; ++i)
        window[i] = 0;
    filter_count = 0;
    next = 0;
}

float filter_add(float value)
{
    float sum = 0;
    window[next] = value;
    next = (next + 1) % SAMPLES;
    if (filter_count < SAMPLES)
        ++filter_count;
    /* Until the window fills, only the first filter_count slots hold readings: 10 then 20 averages
       15, not 30 / 8. */
    for (uint8_t i = 0; i < filter_count; ++i)
        sum += window[i];
    return sum / filter_count;
}

float filter_unused(uint8_t i)
{
    return unused_table[i & 3];
}
