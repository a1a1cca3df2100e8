/* Second object: a string literal also used by main.c (merged by the linker), a switch
 * compiled to a jump table, and data pointers. */
#include <stdio.h>

const char *shared_name(void) { return "shared"; }

static int twice(int x) { return 2 * x; }
static int square(int x) { return x * x; }
static int (*const ops[])(int) = {twice, square};

int table_pick(int k)
{
    switch (k) {
    case 0: return 11;
    case 1: return 23;
    case 2: return ops[0](k) + 31;
    case 3: return 47;
    case 4: return 59;
    case 5: return ops[1](k) + 61;
    case 6: return 73;
    default: return -1;
    }
}

/* Reached from nowhere: --gc-sections drops it (also when debug information refers to it). */
int unused_helper(int x)
{
    static const char text[] = "never printed";
    return x * 3 + text[x & 7];
}
