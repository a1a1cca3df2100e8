// The code the Code Compressor leaves exactly as linked in an ELF link, because its cycles
// may be counted: assembler objects, functions holding a cycle-exact delay, and what
// --no-compress names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

struct KeptRange {
    uint32_t start = 0, end = 0;  // byte offsets in .text, [start, end)
    std::string why;              // for the -D listing: the object, section and reason
};

// True when the object was compiled: gcc's (and clang's) .comment names the compiler; avr-as
// writes none, for a .S file too.
bool compiledObject(const Object& obj);
// The toolchain's own runtime, assembler whose cycles nothing counts (the timed I/O rules still
// hold there): members of libgcc.a, avr-libc's libc.a, libm.a, libprintf_*.a, libscanf_*.a and
// lib<device>.a, and the start-up objects crt*.o.
bool toolchainRuntime(const Object& obj);

// True when the instruction starting at words[k] belongs to a delay idiom of
// __builtin_avr_delay_cycles or avr-libc's _delay_loop_1/2: a NOP, an RJMP .+0, or a BRNE
// back over nothing but its counter's decrement (DEC; SBIW 1; SUBI 1 then SBCI 0s).
bool delayIdiomAt(const uint16_t* words, size_t count, size_t k);

// The ranges of .text within [code_start, code_end) the compressor must leave as linked, by
// their start; they may overlap (a named function with a delay in it).
std::vector<KeptRange> keptWholeRanges(const LinkContext& link, uint32_t code_start, uint32_t code_end);

}  // namespace elf
