/* Reads the sensor, smooths it and prints the temperature with printf's %f. */
#include <math.h>
#include <avr/pgmspace.h>
#include "thermo.h"

static const char banner[] PROGMEM = "thermo ready";
static uint16_t readings;

int main(void)
{
    uart_init(103);
    stdout = &uart_stream;
    puts_P(banner);
    filter_reset();
    for (;;) {
        float c = sensor_celsius(sensor_read(0));
        float avg = filter_add(c);
        ++readings;
        printf("%u: %.2f C (avg %6.3f, rms %e)\n", readings, c, avg, sqrt(fabs(avg * c)));
        if (readings == 1000)
            break;
    }
    return 0;
}
