/* 2000 bytes for an EEPROM of 1024, hence 976 too many. */
char e[2000] __attribute__((section(".eeprom"))) = {1};
int main(void){ return 0; }
