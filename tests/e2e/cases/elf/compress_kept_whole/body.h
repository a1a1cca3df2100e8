/* A body long enough to be worth a mini procedure, the same words in every copy but its constant. */
extern volatile unsigned char g[8];
#define BODY(k) g[0] += k; g[1] ^= g[0]; g[2] = g[1] + g[3]; g[4] -= g[2]; g[5] |= g[4]; g[6] = g[5] << 1; g[7] += g[6];
