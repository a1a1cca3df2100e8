/* Three calls of foo and a read of bar, neither defined here. */
extern int foo(void);
extern int bar;
int main(void) { return foo() + bar + foo(); }
int other(void) { return foo(); }
