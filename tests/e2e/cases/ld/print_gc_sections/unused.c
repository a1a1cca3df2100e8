/* An uninitialized global and a function, neither referenced in this file. */
int comm_unused;
int never(void){return 42;}
