/* main reaches used, while nothing here calls unused. */
int unused(int x){return x*3;}
int used(int x){return x+1;}
int main(void){return used(2);}
