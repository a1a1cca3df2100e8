// The ELF executable of an ELF link (--elf): the output sections, one program header (virtual
// and load address) for each allocated one that is not empty, the global symbols, and the
// section names; what avr-objdump, avr-nm, avr-size, avr-objcopy and simavr read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ElfImage {
    struct Section {
        std::string name;
        uint32_t type = 1, flags = 2, vma = 0, lma = 0, size = 0, align = 1, entsize = 0;
        std::vector<uint8_t> data;  // empty for NOBITS
    };
    struct Symbol {
        std::string name;
        uint32_t value = 0, size = 0;
        uint8_t type = 0;
        bool weak = false;
        int section = -1;  // index into sections, -1 absolute
    };
    uint32_t flags = 0;  // e_flags (the AVR architecture)
    uint32_t entry = 0;  // e_entry: ld's default, the start of .text
    std::vector<Section> sections;
    std::vector<Symbol> symbols;
};

// Writes the executable to the stream; the caller's close reports a failed write.
void writeElfImage(FILE* file, const ElfImage& image);
