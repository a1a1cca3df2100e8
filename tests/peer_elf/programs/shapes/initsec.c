// libs:
/* Code in the start-up and exit sections: a naked .init3 function, two constructors, a
 * .fini8 function, a destructor, a .noinit variable and a used static. */
#include <stdio.h>
#include <avr/io.h>
#include "uart.h"

static volatile uint8_t early;
uint8_t survivor __attribute__((section(".noinit")));
__attribute__((naked, used, section(".init3"))) static void at_init3(void) { early = 3; }
__attribute__((constructor)) static void ctor_plain(void) { early = early * 10 + 1; }
__attribute__((constructor)) static void ctor_first(void) { early = early * 10 + 2; }
__attribute__((destructor)) static void dtor(void) { uart_done(); }
__attribute__((naked, used, section(".fini8"))) static void at_fini8(void) { __asm__ volatile("cli\n\tsleep"); }
__attribute__((used)) static const char marker[] = "kept by used";

int main(void)
{
    uart_init();
    survivor = 9;
    printf("early %u %u\n", early, survivor);
    return 0;
}
