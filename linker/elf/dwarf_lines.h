// The source line ld's messages give from an object's DWARF (2 to 4): bfd's search of its
// compilation units, line programs and function DIEs, with the object's debugging sections
// relocated for the section addresses bfd sees at that moment of the link.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linker/elf/object_reader.h"

namespace elf {

// bfd's answer: the line's file (absent for an empty or unnamed one), the line, and the
// innermost function DIE around the address; its name is a "linkage" name unless a mangling
// language's DW_AT_name gave it, which ld then replaces by the symbol's name.
struct DwarfLine {
    bool has_file = false;
    std::string file;
    uint32_t line = 0;
    bool has_function = false, function_is_linkage = false;
    std::string function;
    uint64_t function_low = 0;  // where its first address range starts
    uint64_t section_base = 0;  // the address of the searched section in this search
    size_t unit = 0, function_index = 0;
};

class DwarfLines {
public:
    // section_address: each section's address as bfd relocates the debugging sections (by
    // section index); own_address: the address each has of its own (see searchAddresses).
    DwarfLines(const Object& object, std::vector<uint64_t> section_address, std::vector<uint64_t> own_address);
    ~DwarfLines();
    const std::vector<uint64_t>& ownAddresses() const { return own_address_; }
    // False: no line found (or no DWARF at all); units are read as bfd reads them, lazily.
    bool find(uint32_t section, uint32_t offset, DwarfLine& out);
    // bfd settles a function DIE's name once: the symbol's (name set) or its own; line shows it.
    void settleFunctionName(DwarfLine& line, const std::string* name);

    struct Unit;

private:
    bool readNextUnit();
    std::vector<uint8_t> relocated(const Object& object, int section) const;

    std::vector<uint64_t> section_address_, own_address_;
    bool searched_ = false;  // bfd lays the sections out for its first search only
    std::vector<uint8_t> info_, abbrev_, line_, str_, ranges_;
    bool has_info_ = false, has_line_ = false, has_str_ = false, has_ranges_ = false;
    size_t next_unit_ = 0;           // the first byte of .debug_info not read yet
    bool damaged_ = false;           // a unit bfd could not parse: no more are read
    std::vector<std::unique_ptr<Unit>> units_;  // in reading order
};

// The addresses bfd searches an object's sections at: output_address by section, the address
// in the output (an input section placed there), -2 (a discarded group member: 0), or -1 (no
// output section yet, or one that holds no debugging: laid out). Relocatable objects have all
// their sections at 0, so bfd lays those allocated ones and .debug_info end to end, each
// aligned, unless fewer than two are to be laid out.
std::vector<uint64_t> searchAddresses(const Object& object, const std::vector<int64_t>& output_address);
// The addresses the sections have of their own, outside bfd's first search: in the output,
// else their own (0 in an object).
std::vector<uint64_t> ownAddresses(const Object& object, const std::vector<int64_t>& output_address);

}  // namespace elf
