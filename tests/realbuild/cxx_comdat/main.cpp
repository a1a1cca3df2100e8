// Drains the ring the other source fills; shares its templates and inline functions.
#include <avr/io.h>
#include "ring.h"

static Scale<3> triple_here;
volatile int32_t sink;

int32_t consume()
{
    Ring<int32_t, 16>& r = shared_ring();
    int32_t total = r.sum();
    while (r.size())
        total += triple_here.apply(r.pop());
    return clamp<int32_t>(total, 0, 50000);
}

int main()
{
    for (uint8_t i = 0;; ++i) {
        produce(i);
        uint8_t b = uint8_t(consume());
        sink = checksum(&b, 1);
        PORTB = uint8_t(sink);
    }
}
