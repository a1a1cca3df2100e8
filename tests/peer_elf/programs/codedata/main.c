/* A table of bytes inside a code section, read by its byte address: the Code Compressor must
 * leave such a program as linked rather than take the table for instructions. */
#include <stdio.h>
#include "../cprog/uart.h"

unsigned char table_byte(unsigned char i);

int main(void)
{
    uart_init();
    for (unsigned char i = 0; i < 8; ++i) printf("%u ", table_byte(i));
    printf("\n");
    uart_done();
    return 0;
}
