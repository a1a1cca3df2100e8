/* 1900 bytes of initialised data, within the 2048 of RAM. */
char buf[1900] = {1};
int main(void){ return buf[0]; }
