// libs:
// C++: virtual functions over a small hierarchy, static constructors in this object and
// in inline templates (COMDAT guards), a pure virtual, and a destructor that never runs.
#include <stdio.h>
#include <stdlib.h>
extern "C" {
#include "uart.h"
}

extern "C" void __cxa_pure_virtual() { for (;;) ; }
void operator delete(void *p) { free(p); }  // as Arduino cores define it

struct Base {
    virtual ~Base() {}
    virtual int value() const = 0;
    virtual const char *tag() const { return "base"; }
};
struct One : Base {
    int v;
    explicit One(int x) : v(x) {}
    int value() const { return v; }
};
struct Two : One {
    Two() : One(2) {}
    int value() const { return One::value() * 10; }
    const char *tag() const { return "two"; }
};
template <int N> struct Reg {
    static int count;
    static int bump() { return count += N; }
};
template <int N> int Reg<N>::count = N * 3;

static int seed = 5;
struct Init {
    int s;
    Init() : s(seed * 7 + Reg<4>::bump()) {}
} init1, init2;
One one(9);
Two two;
Base *const all[] = {&one, &two};

int main()
{
    uart_init();
    int sum = 0;
    for (unsigned i = 0; i < sizeof all / sizeof all[0]; ++i) sum += all[i]->value();
    printf("%d %s %s %d %d %d\n", sum, all[0]->tag(), all[1]->tag(), init1.s, init2.s, Reg<2>::bump());
    uart_done();
    return 0;
}
