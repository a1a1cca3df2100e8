/* A program to step through in a debugger: a global, a static table, a static function,
   locals and a loop; the lines marked are where the session stops. */
volatile unsigned counter;
static unsigned char table[4] = {3, 1, 4, 1};

static unsigned bump(unsigned by)
{
    unsigned next = counter + by; /* stop: bump */
    counter = next;
    return next;
}

unsigned sum(unsigned char n)
{
    unsigned total = 0;
    for (unsigned char k = 0; k < n; ++k)
        total += bump(table[k & 3]); /* stop: loop */
    return total;
}

int main(void)
{
    unsigned result = sum(4);
    counter = result; /* stop: result */
    for (;;) {
    }
}
