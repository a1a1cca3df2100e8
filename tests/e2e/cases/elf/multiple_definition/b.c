/* Second initialized definition of counter; linking it with a.c conflicts. */
int counter = 2;
