/* Declares the counter that main.c defines and increments. */
extern int counter;
