/* Calls nosuch, which is declared but not defined here. */
extern int nosuch(int);
int main(void) { return nosuch(3); }
