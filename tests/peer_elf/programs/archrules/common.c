/* Only common symbols and a function nothing needs: never pulled. */
int shared_common;
char never_pulled[9];
void weak_only(void) {}
