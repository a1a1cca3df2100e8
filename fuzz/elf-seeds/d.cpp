/* Source of the ELF fuzz seeds d1.o and d2.o (COMDAT groups): avr-g++ -mmcu=atmega328p -Os -std=gnu++11 -ffunction-sections -c, with -DSECOND for d2.o; libdlongmembername.a holds both as d_first_long_member_name.o and d_second_long_member_name.o */
template <typename T> struct Box { T value; __attribute__((noinline)) T get() const { return value + 1; } };
__attribute__((noinline)) inline int shared(int x) { static int calls; return x + ++calls; }
#ifndef SECOND
int other(int);
int main(void) { Box<int> b{2}; return shared(b.get()) + other(3); }
#else
int other(int x) { Box<long> b{x}; return shared(int(b.get())); }
#endif
