// C++ peer program: COMDAT groups (inline functions, templates, vtables) in two objects,
// a global object with a constructor, and output through the C UART stream.
#include <stdio.h>
#include "shapes.h"
extern "C" {
#include "../cprog/uart.h"
}

struct Logger {
    int started;
    Logger() : started(7) {}
};
Logger logger;

int main()
{
    uart_init();
    Rect r(3, 4);
    Shape *s = &r;
    printf("%s %ld %ld\n", s->name(), (long)s->area(), (long)otherArea());
    printf("clamp %d %d counter %d %d logger %d\n", clampValue(15, 0, 10), clampValue(-4, 0, 10),
           Counter<3>::bump(), Counter<3>::bump(), logger.started);
    uart_done();
    return 0;
}
