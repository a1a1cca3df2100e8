/* Defines counter as 1, which collides with b.c's definition. */
int counter = 1;
int main(void) { return counter; }
