// Text, relocation and paging records of pass 1, and the far-target table that relocation
// fills for the Code Compressor and the disassembler.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AreaSegment;
struct Area;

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
extern FarTargetTable far_targets;

constexpr int TEXT_VALUES_MAX = 16;
enum : uint8_t {
    R_BYTE = 0x01,
    R_SYM = 0x02,
    R_BYT2 = 0x08,
    R_WORD_ADDRESS = 0x10,
    R_LDI_LOW = 0x20,
    R_LDI_HIGH = 0x40,
    R_BRANCH = 0x80,
};

struct TextBuffer {
    uint32_t values[TEXT_VALUES_MAX] = {};
    bool keep[TEXT_VALUES_MAX] = {};
    int count = 0;
    uint32_t high_address = 0;
    uint32_t start = 0;  // relocated start address, set by the R record
};

struct PagingCursor {
    AreaSegment* segment = nullptr;
    Area* area = nullptr;
    uint32_t offset = 0;
};

// A relative branch that relocation left as a one-word long-form placeholder under -O.
struct Placeholder {
    uint32_t address;  // flash byte address of the instruction
    uint32_t target;   // byte address
    bool is_jump;
    std::string name;  // the referenced symbol or area, for messages
};

struct RelocationState {
    TextBuffer text;
    std::vector<Placeholder> placeholders;
    PagingCursor paging;
    FILE* eeprom_stream = nullptr;
};
extern RelocationState relocation;

void textRecord();
void relocationRecord();
void pagingRecord();
// When no compressed text replaced them, placeholders become the relative branches they
// stood for, with the reach checks a link without -O makes.
void resolvePlaceholders();
void clearRelocation();
