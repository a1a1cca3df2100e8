// The source line ld's messages give for an offset in an input section: bfd's search of an
// object's stabs (N_SO, N_SOL, N_FUN, N_SLINE), reproduced with its quirks, so that the ld
// mode's "file:line:" locations are the ones collect2 and IDEs get from GNU ld.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/object_reader.h"

namespace elf {

struct SourceLine {
    bool has_file = false, has_function = false;
    std::string file, function;
    uint32_t line = 0;  // 0: none
};

enum class LineSearch { FOUND, NOT_FOUND, FAILED };  // FAILED: bfd gives up on the whole lookup

// One object's stabs, relocated and indexed by function start as bfd indexes them: values are
// section-relative in an object (every section at address 0), so functions of different
// sections share values and the search may name another function, as ld's does.
class StabsLines {
public:
    explicit StabsLines(const Object& object);
    LineSearch find(const Object& object, uint32_t section, uint32_t offset, SourceLine& out) const;

private:
    struct Entry {
        uint32_t value = 0;
        size_t stab = 0;           // the entry's stab (the sentinel's: one past the last)
        size_t strings = 0;        // its compilation unit's string table, in .stabstr
        int64_t directory = -1;    // string offsets in .stabstr; -1: none
        int64_t file = -1;
        int64_t function = -1;
    };
    uint32_t word(size_t stab, size_t at) const;
    uint8_t type(size_t stab) const { return stabs_[stab * 12 + 4]; }
    std::string text(int64_t at) const;

    bool failed_ = false;
    std::vector<uint8_t> stabs_;
    const uint8_t* strings_ = nullptr;
    size_t strings_size_ = 0;
    std::vector<Entry> index_;
};

}  // namespace elf
