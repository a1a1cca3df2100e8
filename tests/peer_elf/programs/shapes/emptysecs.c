// libs: sim: no
/* No variables in RAM, only EEPROM data: .bss and .noinit are empty, and ld removes them and
 * moves their symbols (_end, __bss_start, __noinit_start, __heap_start) to a neighbouring
 * section, the .text before them or the .eeprom after them by their flags, and --gc-sections
 * leaves .data without inputs. */
#include <avr/eeprom.h>
#include <avr/io.h>

EEMEM unsigned char settings[3] = {1, 2, 3};
extern char __bss_start[], __bss_end[], __noinit_start[], __heap_start[], __data_start[], _end[];

int main(void)
{
    PORTB = eeprom_read_byte(&settings[1]);
    PORTB = (char)(unsigned)__bss_start + (char)(unsigned)__bss_end + (char)(unsigned)__noinit_start;
    PORTB = (char)(unsigned)__heap_start + (char)(unsigned)__data_start + (char)(unsigned)_end;
    return 0;
}
