// libs:
/* The heap after .bss (__heap_start), malloc and free, qsort and bsearch through pointers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "uart.h"

static int cmp(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
char zeroes[17];

int main(void)
{
    uart_init();
    int *v = malloc(10 * sizeof *v);
    for (int i = 0; i < 10; ++i) v[i] = (i * 37) % 11;
    qsort(v, 10, sizeof *v, cmp);
    int key = 7;
    int *hit = bsearch(&key, v, 10, sizeof *v, cmp);
    char *s = malloc(20);
    strcpy(s, "heap text");
    printf("%d %d %s %d\n", v[0], v[9], s, hit ? (int)(hit - v) : -1);
    free(s);
    free(v);
    printf("%u\n", (unsigned)(zeroes[3] + strlen(zeroes)));
    uart_done();
    return 0;
}
