/* Calls a function no source defines. */
#include <stdint.h>

void blink(uint8_t times);
extern volatile uint8_t led_state;

int main(void)
{
    blink(3);
    led_state = 1;
    return 0;
}
