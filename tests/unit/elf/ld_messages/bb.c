/* Flash arrays of 33000 bytes together, more than the atmega328p's 32768. */
const char big1[20000] __attribute__((progmem)) = {1};
const char big2[13000] __attribute__((progmem)) = {1};
#if 1
char d[10] = {1};
#else
char d[10];
#endif
int main(void){ return big1[0]+big2[0]+d[0]; }
