#include "shapes.h"

int32_t otherArea()
{
    Rect r(clampValue(20, 0, 9), 5);
    Counter<3>::bump();
    return r.area();
}

// avr-libc has no C++ runtime: the deleting destructors of the vtable need this one.
void operator delete(void *) {}
