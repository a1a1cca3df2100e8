// The core's serial port: a global object with a constructor, on UART0 through the C stream.
#include <stdio.h>
#include "core.h"
struct Uart : Print {
    int written;
    Uart() : written(shared_counter()) {}
    int write(char c) { putchar(c); ++written; return 1; }
};
static Uart uart;
Print &Serial = uart;
int core_ready() { return uart.written + twice(1); }
