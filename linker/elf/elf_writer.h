// The ELF executable of an ELF link, laid out as GNU ld lays out its own: the sections in the
// order given, one loadable segment per run of sections that meet in memory (bfd's rules with
// a page size of one), the symbol table, the kept relocations (--emit-relocs), and the string
// tables with their suffixes shared.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

struct ElfImage {
    struct Section {
        std::string name;
        uint32_t type = 1, flags = 2, vma = 0, lma = 0, size = 0, align = 1, entsize = 0;
        std::vector<uint8_t> data;  // empty for NOBITS
        bool in_segment = true;     // false: placed as a non-allocated one (ld's output section without inputs)
        int link = -1;              // sh_link: the image section it names (.stab its .stabstr), -1 none
        // --emit-relocs: written as .rela.<name>, its header right after this section's.
        struct Relocation {
            uint32_t offset, symbol, type, addend;  // symbol: index in .symtab (0: none)
        };
        std::vector<Relocation> relocations;
    };
    static constexpr int SECTION_ABS = -1, SECTION_UNDEF = -2;
    struct Symbol {
        std::string name;
        uint32_t value = 0, size = 0;
        uint8_t type = 0, bind = 1, other = 0;
        int section = SECTION_ABS;  // index into sections, or SECTION_ABS / SECTION_UNDEF
    };
    uint32_t flags = 0;  // e_flags (the AVR architecture)
    uint32_t entry = 0;  // e_entry
    std::vector<Section> sections;
    // After the null symbol; the local ones (bind 0) first.
    std::vector<Symbol> symbols;
    bool symbol_table = true;  // false: no .symtab nor .strtab (ld -s)
    // A writable section after read-only ones starts a segment: ld's built-in layouts; with
    // a linker script (-T) ld keeps them in one.
    bool writable_splits = true;
};

// bfd's string table: each string once, in the order first added, a string that ends another
// one pointing into it. add() returns the string's number; offset() is valid after finish().
class ElfStringTable {
public:
    uint32_t add(const std::string& text);
    void finish();
    uint32_t offset(uint32_t number) const { return offsets_[number]; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::string> strings_{""};
    std::unordered_map<std::string, uint32_t> numbers_;
    std::vector<uint32_t> offsets_;
    std::vector<uint8_t> bytes_;
};

// Writes the executable to the stream; the caller's close reports a failed write.
void writeElfImage(FILE* file, const ElfImage& image);
