// libs: -Wl,-u,vfprintf -lprintf_min -Wl,-u,vfscanf -lscanf_min
/* The minimal printf and scanf of avr-libc, pulled by -u from their own libraries. */
#include <stdio.h>
#include "uart.h"

int main(void)
{
    uart_init();
    int a = 0, b = 0;
    sscanf("12 34", "%d %d", &a, &b);
    printf("%d %s %x\n", a + b, "min", 255);
    uart_done();
    return 0;
}
