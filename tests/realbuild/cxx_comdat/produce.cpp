// Fills the shared ring through a chain of templated stages.
#include "ring.h"

static Scale<3> triple;
static Scale<-2> negate2;
static Stage* const chain[] = {&triple, &negate2};

void produce(uint8_t seed)
{
    uint8_t bytes[4] = {seed, uint8_t(seed * 3), uint8_t(seed + 7), 0x5a};
    int32_t v = checksum(bytes, sizeof bytes);
    for (Stage* s : chain)
        v = s->apply(v);
    shared_ring().push(v);
    Ring<uint8_t, 4> local;
    local.push(seed);
    shared_ring().push(local.sum());
}

// Never called: without --gc-sections its code and its instances stay in the program.
int16_t unused_total()
{
    Ring<int16_t, 8> r;
    r.push(clamp<int16_t>(5, 0, 3));
    return r.sum() + checksum(reinterpret_cast<const uint8_t*>("abc"), 3);
}
