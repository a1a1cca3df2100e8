/* Only declares counter, so including it repeatedly creates no duplicate definition. */
extern int counter;
