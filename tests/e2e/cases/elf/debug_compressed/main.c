/*
 * Three functions identical up to their last constant: 5, 7 or 9.
 */
#include <avr/io.h>
volatile unsigned char a,b,c;
void f1(void){ a=b+c; b=c^a; c=a-b; a+=3; b+=5; }
void f2(void){ a=b+c; b=c^a; c=a-b; a+=3; b+=7; }
void f3(void){ a=b+c; b=c^a; c=a-b; a+=3; b+=9; }
int main(void){ f1(); f2(); f3(); for(;;); }
