/* A pointer initialised with an undefined function, so .data holds the reference. */
extern int foo(void);
int (*fp)(void) = foo;
