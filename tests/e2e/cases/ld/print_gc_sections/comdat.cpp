// usetw instantiates tw for int; noinline keeps the call real.
template<class T> __attribute__((noinline)) T tw(T x){return x*2;}
int usetw(int a){return tw(a);}
