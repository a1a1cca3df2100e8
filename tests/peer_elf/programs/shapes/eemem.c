// libs:
/* EEPROM variables with and without initial values (the .eep image), read and written. */
#include <avr/eeprom.h>
#include <stdio.h>
#include "uart.h"

uint8_t ee_byte EEMEM = 0x5a;
uint16_t ee_word EEMEM = 0x1234;
uint32_t ee_dword EEMEM = 0xdeadbeefUL;
char ee_text[12] EEMEM = "eeprom text";
uint8_t ee_blank[5] EEMEM;
float ee_float EEMEM = 2.5f;

int main(void)
{
    uart_init();
    char buf[12];
    eeprom_read_block(buf, ee_text, sizeof buf);
    eeprom_write_byte(&ee_blank[2], 7);
    printf("%u %x %lx %s %u\n", eeprom_read_byte(&ee_byte), eeprom_read_word(&ee_word),
           eeprom_read_dword(&ee_dword), buf, eeprom_read_byte(&ee_blank[2]));
    printf("%d\n", (int)(eeprom_read_float(&ee_float) * 10));
    uart_done();
    return 0;
}
