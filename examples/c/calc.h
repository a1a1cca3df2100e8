/* Declares what main.c needs to call and count the actions. */
extern unsigned call_count;
void sum_to_100(void);
void fibonacci(void);
void factorial(void);
