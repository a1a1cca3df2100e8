/* An ATmega8 has 8 KB of flash: a 6 KB table in flash and a dispatch table of functions
   that each take a few hundred bytes do not fit. */
#include <stdint.h>
#include <avr/pgmspace.h>

#define WORDS(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7
#define ROW(n) WORDS(n), WORDS(n + 8), WORDS(n + 16), WORDS(n + 24)
#define BLOCK(n) ROW(n), ROW(n + 32), ROW(n + 64), ROW(n + 96)
const uint16_t table[] PROGMEM = {BLOCK(0), BLOCK(128), BLOCK(256), BLOCK(384), BLOCK(512), BLOCK(640),
                                  BLOCK(768), BLOCK(896), BLOCK(1024), BLOCK(1152), BLOCK(1280), BLOCK(1408)};

volatile uint32_t acc;
#define STEP(k) acc = acc * (k) + pgm_read_word(&table[(acc + (k)) % 1536]);
#define STEPS(k) STEP(k) STEP(k + 1) STEP(k + 2) STEP(k + 3) STEP(k + 4) STEP(k + 5) STEP(k + 6) STEP(k + 7)
#define FUNC(n) static void f##n(void) { STEPS(n * 8) STEPS(n * 8 + 64) }
FUNC(0) FUNC(1) FUNC(2) FUNC(3) FUNC(4) FUNC(5) FUNC(6) FUNC(7)
static void (*const handlers[])(void) = {f0, f1, f2, f3, f4, f5, f6, f7};

int main(void)
{
    for (uint8_t i = 0;; i = (i + 1) & 7)
        handlers[i]();
}
