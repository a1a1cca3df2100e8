// The sketch: its own constructor and the core's objects from the archive.
#include <stdio.h>
#include "core.h"
extern "C" {
#include "../cprog/uart.h"
}
struct Early {
    int order;
    Early() : order(shared_counter()) {}
} early;

int main()
{
    uart_init();
    Serial.print("core ");
    printf("%d %d %d %ld\n", early.order, core_ready(), timer_ticks(), twice(20L));
    uart_done();
    return 0;
}
