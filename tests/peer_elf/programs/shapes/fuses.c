// libs:
/* Fuse, lock and signature bytes (their own ELF sections, kept by the script), and EEPROM
 * data nothing reads: --gc-sections keeps all of .eeprom. */
#include <avr/eeprom.h>
#include <avr/io.h>
#include <avr/signature.h>
#include <stdio.h>
#include "uart.h"

#ifdef __AVR_ATmega8__
FUSES = {.low = 0xE1, .high = 0xD9};
#else
FUSES = {.low = 0xFF, .high = 0xDE, .extended = 0xFD};
#endif
LOCKBITS = 0xFC;
uint8_t ee_unused[3] EEMEM = {7, 8, 9};
uint16_t ee_used EEMEM = 0x4321;

int main(void)
{
    uart_init();
    printf("%x\n", eeprom_read_word(&ee_used));
    uart_done();
    return 0;
}
