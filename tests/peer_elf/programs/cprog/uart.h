/* uart_init precedes any printf; uart_done comes last, ending in sleep. */
void uart_init(void);
void uart_done(void);
