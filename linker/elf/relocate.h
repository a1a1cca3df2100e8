// Relocation in the ELF link: the R_AVR types, their application with GNU ld's range checks
// and linker stubs, and the output sections' bytes with every relocation applied.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

// The flash size RJMP and RCALL wrap around in, as ld was told it (--pmem-wrap-around, which
// avr-gcc -mrelax passes for the devices of 8 KB; bkwlink's own --relax assumes it there);
// 0 for none.
uint32_t pmemWrapAround(const LinkContext& link);

enum RelocType : uint32_t {
    R_AVR_NONE = 0, R_AVR_32 = 1, R_AVR_7_PCREL = 2, R_AVR_13_PCREL = 3, R_AVR_16 = 4,
    R_AVR_16_PM = 5, R_AVR_LO8_LDI = 6, R_AVR_HI8_LDI = 7, R_AVR_HH8_LDI = 8,
    R_AVR_LO8_LDI_NEG = 9, R_AVR_HI8_LDI_NEG = 10, R_AVR_HH8_LDI_NEG = 11,
    R_AVR_LO8_LDI_PM = 12, R_AVR_HI8_LDI_PM = 13, R_AVR_HH8_LDI_PM = 14,
    R_AVR_LO8_LDI_PM_NEG = 15, R_AVR_HI8_LDI_PM_NEG = 16, R_AVR_HH8_LDI_PM_NEG = 17,
    R_AVR_CALL = 18, R_AVR_LDI = 19, R_AVR_6 = 20, R_AVR_6_ADIW = 21, R_AVR_MS8_LDI = 22,
    R_AVR_MS8_LDI_NEG = 23, R_AVR_LO8_LDI_GS = 24, R_AVR_HI8_LDI_GS = 25, R_AVR_8 = 26,
    R_AVR_8_LO8 = 27, R_AVR_8_HI8 = 28, R_AVR_8_HLO8 = 29, R_AVR_DIFF8 = 30, R_AVR_DIFF16 = 31,
    R_AVR_DIFF32 = 32, R_AVR_LDS_STS_16 = 33, R_AVR_PORT6 = 34, R_AVR_PORT5 = 35,
    R_AVR_32_PCREL = 36, R_AVR_MAX
};

// Their names, for messages.
extern const char* const reloc_names[R_AVR_MAX];

// Width in bytes of the field each relocation type patches.
uint32_t relocWidth(uint32_t type);

// Patches the field p at address place of a relocation whose symbol plus addend is value;
// a value out of the field's range is reported, naming the object, section and symbol.
void applyRelocation(const LinkContext& link, const InputObject& obj, int section_index, const Rela& rel, uint8_t* p,
                     uint32_t place, uint32_t value);
// Each output section's bytes, every relocation applied in place.
std::vector<std::vector<uint8_t>> relocatedContents(LinkContext& link);

}  // namespace elf
