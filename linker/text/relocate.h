// Text, relocation and paging records of pass 1: fields relocated against the placed
// segments and symbols, the bytes handed to the code image or the EEPROM file, and the
// code image's far-target table filled where a code address does not fit its field.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "linker/common/diagnostics.h"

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
    uint32_t start = 0;  // relocated start address, set by the R record
};

// Placeholders: under -O a relative branch (RJMP/RCALL) is not encoded by relocation, since
// the compressed layout decides whether it reaches. Relocation writes the one-word JMP/CALL
// opcode in its place (0x940C/0x940E, no second word), records the target in the image's
// far-target table and keeps the placeholder here. Then either
//  - the compressor's first disassembly (classify_instruction, compress/avr_model) reads the table and
//    turns each placeholder into the RJMP/RCALL it stands for, and the encoders (optencode,
//    optimize's check_reach) re-encode it for the new layout, giving up when out of reach;
//  - or, when nothing was compressed, the link run calls resolvePlaceholders below, which
//    encodes each with the reach checks of a link without -O (check_placeholders in
//    optimize gives up a pass that left one out of reach).
struct Placeholder {
    uint32_t address;  // flash byte address of the instruction
    uint32_t target;   // byte address
    bool is_jump;
    std::string name;  // the referenced symbol or area, for messages
};

struct RelocationState {
    TextBuffer text;
    std::vector<Placeholder> placeholders;
    FileHandle eeprom_stream;
};
extern RelocationState relocation;

void textRecord();
void relocationRecord();
void pagingRecord();
// When no compressed text replaced them, placeholders become the relative branches they
// stood for, with the reach checks a link without -O makes.
void resolvePlaceholders();
