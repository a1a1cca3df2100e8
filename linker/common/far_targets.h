// The far-target table: where relocation put a code address that its field cannot hold (a
// JMP/CALL placeholder, a code pointer 64K words up), and the word address it stands for.
// The text link fills it; the Code Compressor reads it.
#pragma once
#include <cstdint>
#include <vector>

struct FarTarget {
    uint32_t address;  // flash byte address of the instruction or field
    uint32_t target;   // word address
};

struct FarTargetTable {
    std::vector<FarTarget> entries;
    void append(uint32_t address, uint32_t target);
    void sort();
    int64_t find(uint32_t address) const;  // -1 when absent; needs sort()
};
