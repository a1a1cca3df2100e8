/* The ADC and the thermistor's conversion to degrees. */
#include <avr/io.h>
#include <math.h>
#include "thermo.h"

uint16_t sensor_read(uint8_t channel)
{
    ADMUX = _BV(REFS0) | (channel & 7);
    ADCSRA = _BV(ADEN) | _BV(ADSC) | 7;
    while (ADCSRA & _BV(ADSC))
        ;
    return ADC;
}

float sensor_celsius(uint16_t raw)
{
    float r = 10000.0f * raw / (1024.0f - raw + 0.5f);
    return 1.0f / (logf(r / 10000.0f) / 3950.0f + 1.0f / 298.15f) - 273.15f;
}

/* Never called: --gc-sections drops it. */
float sensor_fahrenheit(uint16_t raw)
{
    return sensor_celsius(raw) * 1.8f + 32.0f;
}
