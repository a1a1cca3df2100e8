// libs: also: orphans_asm.S
/* Sections the default script does not name (orphans), placed as ld places them: a function
 * in .fastcode after .text, flash constants in .ftables after it, initialised and zeroed data
 * in .keepdata and .zerodata after .data (loaded after the .data initialisers, which the
 * start-up code alone copies), a command table in a section named as a C identifier, walked
 * from __start_cmds to __stop_cmds (--gc-sections keeps it for that reference), counters in a
 * writable one measured the same way, scratch NOBITS space after .bss (orphans_asm.S), and a
 * table nothing reads (--gc-sections drops it). */
#include <avr/pgmspace.h>
#include <stdint.h>
#include <stdio.h>
#include "uart.h"

struct cmd {
    char letter;
    uint8_t (*run)(uint8_t);
};

__attribute__((section(".fastcode"), noinline)) uint8_t twice(uint8_t x) { return (uint8_t)(2 * x + 1); }
static uint8_t thrice(uint8_t x) { return (uint8_t)(3 * x); }
static uint8_t negate(uint8_t x) { return (uint8_t)-x; }

__attribute__((section(".ftables"))) const uint8_t squares[6] = {0, 1, 4, 9, 16, 25};
__attribute__((section(".ftables"))) const char greeting[] = "orphans";
__attribute__((section(".unreadtab"))) const uint8_t unread[3] = {7, 7, 7};
__attribute__((section("cmds"), used)) static const struct cmd cmd_twice = {'t', twice};
__attribute__((section("cmds"), used)) static const struct cmd cmd_thrice = {'h', thrice};
__attribute__((section("cmds"), used)) static const struct cmd cmd_negate = {'n', negate};
extern const struct cmd __start_cmds[], __stop_cmds[];

__attribute__((section(".keepdata"))) uint8_t kept[4] = {1, 2, 3, 4};
__attribute__((section(".zerodata"))) uint16_t zeroed[3];
__attribute__((section("counters"))) uint8_t counter_a = 5;
__attribute__((section("counters"))) uint8_t counter_b = 6;
extern uint8_t __start_counters[], __stop_counters[];

extern uint8_t scratch[8];
extern uint8_t scratch_end[];
uint8_t scratch_fill(uint8_t seed);
uint8_t one_more(uint8_t x);
volatile uint8_t seed = 3;

int main(void)
{
    uart_init();
    uint8_t x = seed;
    printf("%u %u %u\n", twice(x), one_more(x), pgm_read_byte(&squares[x]));
    for (uint8_t i = 0; pgm_read_byte(&greeting[i]); ++i) putchar(pgm_read_byte(&greeting[i]));
    printf("\n%u commands:", (unsigned)(__stop_cmds - __start_cmds));
    for (const struct cmd *c = __start_cmds; c < __stop_cmds; ++c) {
        uint8_t (*run)(uint8_t) = (uint8_t (*)(uint8_t))pgm_read_word(&c->run);
        printf(" %c=%u", pgm_read_byte(&c->letter), run(x));
    }
    // The orphan data overlaps .bss at run time (ld's layout): write before reading.
    kept[1] = x;
    zeroed[2] = 300;
    *__start_counters = 9;
    printf("\n%u %u %u %u\n", kept[1], zeroed[2], *__start_counters, (unsigned)(__stop_counters - __start_counters));
    printf("%u %u\n", scratch_fill(x), (unsigned)(scratch_end - scratch));
    uart_done();
    return 0;
}
