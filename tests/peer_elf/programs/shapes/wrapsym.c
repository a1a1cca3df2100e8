// libs: -Wl,--wrap=atoi -Wl,--wrap=uart_done
/* ld's --wrap: calls to atoi and uart_done reach __wrap_atoi and __wrap_uart_done, which reach
 * the real ones through __real_atoi and __real_uart_done (atoi from libc). */
#include <stdio.h>
#include <stdlib.h>
#include "uart.h"

int __real_atoi(const char* s);
int __wrap_atoi(const char* s) { return __real_atoi(s) + 100; }
static int finished;
void __real_uart_done(void);
void __wrap_uart_done(void)
{
    printf("wrapped %d\n", ++finished);
    __real_uart_done();
}

int main(void)
{
    uart_init();
    static char number[] = "x42";
    static volatile unsigned char skip = 1;
    printf("%d\n", atoi(number + skip));
    uart_done();
    return 0;
}
