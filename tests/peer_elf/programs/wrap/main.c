/* Prints what the start-up code in start.S computed (see there). */
#include <stdio.h>
#include "uart.h"

unsigned char wrap_sum[5];

int main(void)
{
    uart_init();
    printf("wrap %02x %02x %02x %02x %02x\n", wrap_sum[0], wrap_sum[1], wrap_sum[2], wrap_sum[3], wrap_sum[4]);
    uart_done();
    return 0;
}
