/* Undefined references in functions of their own sections: bfd's search of the stabs, where
   every function starts at 0, names the last of them (main) and its first line. */
extern int foo(void);
extern int bar(void);
int first(int x)
{
  return foo() + x;
}
int second(int y)
{
  int z = y * 3;
  return bar() + z;
}
int main(void)
{
  return first(1) + second(2);
}
