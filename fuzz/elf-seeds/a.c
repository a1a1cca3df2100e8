/* Source of the ELF fuzz seeds (a.o, b.o, libb.a): avr-gcc -mmcu=atmega328p -Os -ffunction-sections -fdata-sections -c */
extern int f(int);
extern char buffer[8];
int counter = 3;
const char *name = "seed";
int main(void) { buffer[1] = name[0]; return f(counter) + (int)&main; }
