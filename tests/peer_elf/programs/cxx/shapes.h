// Shared between the two translation units: inline functions, a template and a class with
// virtual functions, each emitted in a COMDAT group in both objects.
#include <stdint.h>

template <typename T> inline T clampValue(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Shape {
    virtual ~Shape() {}
    virtual int32_t area() const = 0;
    virtual const char *name() const { return "shape"; }
};

struct Rect : Shape {
    int16_t w, h;
    Rect(int16_t w_, int16_t h_) : w(w_), h(h_) {}
    int32_t area() const { return int32_t(w) * h; }
    const char *name() const { return "rect"; }
};

template <int N> struct Counter {
    static int count;
    static int bump() { return ++count; }
};
template <int N> int Counter<N>::count = N;

int32_t otherArea();
