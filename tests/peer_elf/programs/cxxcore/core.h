// An Arduino-style core in an archive: C++ objects with global constructors, inline
// functions and templates shared with the sketch (COMDAT), a virtual interface.
#pragma once
struct Print {
    virtual int write(char c) = 0;
    int print(const char *s) { int n = 0; while (*s) n += write(*s++); return n; }
};
template <typename T> inline T twice(T x) { return x + x; }
inline int shared_counter() { static int n = 0; return ++n; }
extern Print &Serial;
int core_ready();
int timer_ticks();
