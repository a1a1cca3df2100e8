/* Compiles to LTO code, whose compilation at link time fails: the call survives optimisation. */
extern void forbidden(void) __attribute__((error("forbidden is called")));
int main(void) { forbidden(); return 0; }
