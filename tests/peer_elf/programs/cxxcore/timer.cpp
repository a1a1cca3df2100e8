// Another core object with its own constructor: constructors run in link order.
#include "core.h"
struct Timer {
    int ticks;
    Timer() : ticks(shared_counter() * 100 + twice(3)) {}
};
static Timer timer;
int timer_ticks() { return timer.ticks; }
