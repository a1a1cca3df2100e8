// libs: also: relocs_asm.S
/* Assembler relocations of every kind ld resolves for the classic cores (relocs_asm.S): the
 * symbols they refer to are defined here, the table is printed back. */
#include <avr/pgmspace.h>
#include <stdio.h>
#include "uart.h"

extern const uint8_t reloc_table[] PROGMEM;
extern const uint8_t reloc_table_end[] PROGMEM;
extern void reloc_code(void);
char reloc_target[4] = "abc";
void reloc_func(void) {}
__asm__(".global reloc_port\n.set reloc_port, 0x3f\n.global reloc_port5\n.set reloc_port5, 0x05\n"
        ".global reloc_disp\n.set reloc_disp, 9");

int main(void)
{
    uart_init();
    reloc_code();
    for (const uint8_t *p = reloc_table; p < reloc_table_end; ++p) printf("%02x", pgm_read_byte(p));
    printf("\n");
    uart_done();
    return 0;
}
