/* Returns x, which is zero because globals without initializer are. */
int x;
int main(void){ return x; }
