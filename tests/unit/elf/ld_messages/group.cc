// An undefined function called from a template's and an inline function's COMDAT sections.
void missing(int);
template <int K> struct S { __attribute__((noinline)) static void f() { missing(K); } };
__attribute__((noinline)) inline void g() { missing(7); }
int main() { S<3>::f(); g(); }
