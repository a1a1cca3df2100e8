/* A program with data, bss, EEPROM, library calls and an unused function (for --gc-sections). */
#include <avr/eeprom.h>
#include <avr/io.h>
#include <stdlib.h>
#include <string.h>

uint8_t EEMEM saved[4] = {1, 2, 3, 4};
volatile long counter = 123456;
char text[16];
static const char greeting[] = "hello";

int unused(int x) { return x * 37 / (x + 3); }

int main(void) {
    ltoa(counter / 7, text, 10);
    strcat(text, greeting);
    DDRB = (uint8_t)strlen(text);
    PORTB = eeprom_read_byte(&saved[2]);
    for (;;) counter = labs(counter - 3) % 1000;
}
