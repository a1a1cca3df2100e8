/* The boot loader's loop: blinks PB5 and polls the UART, never returning. */
#include <avr/io.h>
#include <avr/pgmspace.h>

static const uint8_t pattern[] PROGMEM = {1, 3, 7, 15, 7, 3};
uint8_t boot_state;

__attribute__((naked, section(".init9"))) int main(void)
{
    DDRB = _BV(5);
    uint8_t i = 0;
    for (;;) {
        PORTB = pgm_read_byte(&pattern[i]) << 2;
        if (++i == sizeof pattern)
            i = 0;
        if (UCSR0A & _BV(RXC0))
            boot_state = UDR0;
    }
}
