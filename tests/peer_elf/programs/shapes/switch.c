// libs:
/* Dense and sparse switches (jump tables unless -fno-jump-tables), a table of function
 * pointers and a computed call. */
#include <stdio.h>
#include "uart.h"

// Exercises several ways of selecting code or data by a value and prints each result over the
// UART, so a wrongly placed table or address changes the text. Printing sits between uart_init and
// uart_done.
static int dense(int k)
{
    switch (k) {
    case 0: return 11; case 1: return 23; case 2: return 35; case 3: return 47;
    case 4: return 59; case 5: return 61; case 6: return 73; case 7: return 85;
    case 8: return 97; case 9: return 109; case 10: return 111; case 11: return 123;
    default: return -1;
    }
}

static const char *word(unsigned char k)
{
    switch (k) {
    case 'a': return "alpha"; case 'b': return "bravo"; case 'c': return "charlie";
    case 'd': return "delta"; case 'e': return "echo"; case 'f': return "foxtrot";
    case 'g': return "golf"; case 'h': return "hotel"; case 'i': return "india";
    default: return "?";
    }
}

static long sparse(long k)
{
    // The keys need long: 3000000 does not fit AVR's 16-bit int.
    switch (k) {
    case 3: return 1; case 300: return 2; case 30000: return 3; case 3000000: return 4;
    case -7: return 5; default: return 0;
    }
}

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int (*const ops[])(int, int) = {add, sub, mul};

int main(void)
{
    uart_init();
    int sum = 0;
    // Runs past both ends of the cases, so -1, 12 and 13 take the default. The weight i + 2 makes
    // swapped results visible; the total is 7666.
    for (int i = -1; i < 14; ++i) sum += dense(i) * (i + 2);
    printf("dense %d\n", sum);
    // The backquote just before 'a' and the 'j' after the last case both print "?".
    for (unsigned char c = '`'; c < 'k'; ++c) printf("%s ", word(c));
    printf("\nsparse %ld %ld %ld\n", sparse(300), sparse(3000000), sparse(-7));
    for (int i = 0; i < 3; ++i) printf("op%d %d\n", i, ops[i](7, 5));
    uart_done();
    return 0;
}
