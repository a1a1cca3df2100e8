/* 3000 bytes of initialised data, more than the 2048 of RAM. */
char buf[3000] = {1};
int main(void){ return buf[0]; }
