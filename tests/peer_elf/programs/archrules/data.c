/* Defines main's common symbol with a value: the member is pulled. */
int shared = 5;
