/* How ld pulls archive members (data.c and common.c are archived): a common symbol here
 * pulls the member that defines it with a value, not one where it is common as well; a weak
 * reference pulls nothing. */
#include <stdio.h>
#include "../cprog/uart.h"

int shared;
int shared_common;
extern void weak_only(void) __attribute__((weak));

int main(void)
{
    uart_init();
    printf("%d %d %d\n", shared, shared_common, weak_only == 0);
    uart_done();
    return 0;
}
