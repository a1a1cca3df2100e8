// libs:
/* Undefined weak functions and data (address 0: called, loaded and stored only behind a
 * test), a weak definition, an alias and a computed goto (label addresses, gs()). */
#include <stdio.h>
#include "uart.h"

extern void missing_hook(void) __attribute__((weak));
extern int missing_data __attribute__((weak));
extern const char missing_table[] __attribute__((weak));
void (*const hooks[])(void) = {missing_hook, 0};
int *const data_ref = &missing_data;
int present(void) __attribute__((weak));
int present(void) { return 17; }
int same_thing(void) __attribute__((alias("present")));

static int dispatch(int k)
{
    static void *const labels[] = {&&l0, &&l1, &&l2};
    int v = 0;
    goto *labels[k % 3];
l0: v += 1;
l1: v += 10;
l2: v += 100;
    return v;
}

int main(void)
{
    uart_init();
    if (missing_hook) missing_hook();
    printf("%d %d %d %d %d %d\n", missing_hook == 0, hooks[0] == 0, data_ref == 0, missing_table == 0,
           present() + same_thing(), dispatch(0) + dispatch(4) + dispatch(8));
    uart_done();
    return 0;
}
