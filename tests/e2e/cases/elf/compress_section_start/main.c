/* A version word at the top of the flash, placed by --section-start, after compressible code. */
const unsigned char version[2] __attribute__((section(".version"), used)) = {8, 3};
volatile unsigned char g[8];
#define BODY(k) g[0] += k; g[1] ^= g[0]; g[2] = g[1] + g[3]; g[4] -= g[2]; g[5] |= g[4]; g[6] = g[5] << 1; g[7] += g[6];
void twin_a(void) { BODY(1) }
void twin_b(void) { BODY(2) }
void twin_c(void) { BODY(3) }
int main(void)
{
    twin_a(); twin_b(); twin_c();
    for (;;) g[0] = version[g[1] & 1];
}
