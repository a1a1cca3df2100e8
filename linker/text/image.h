// The in-memory flash image with a written flag per byte: filled by relocation, rewritten
// by the Code Compressor, read by the HEX and COFF writers. Relocation also records here
// where code addresses that do not fit their 16-bit field lie (the far-target table).
#pragma once
#include <cstdint>
#include <vector>

#include "linker/common/far_targets.h"

struct CodeImage {
    int number = 0;  // memory-map number; flash is 0 and the only one
    uint32_t size = 0;
    uint8_t fill = 0xFF;
    std::vector<uint8_t> written;
    std::vector<uint8_t> data;
    FarTargetTable far_targets;
    uint16_t word(uint32_t word_address) const {
        return uint16_t(data[2 * word_address] | data[2 * word_address + 1] << 8);
    }
};

// Largest image the linker will make: the AVR's 22-bit word addresses reach 8 MB of flash.
constexpr uint32_t IMAGE_SIZE_LIMIT = 0x800000 + 0x10000;

void createCodeImage(int32_t fill_value, uint32_t size);
CodeImage* findCodeImage(int number);
// values[0..count) are the data values after the record's two address values.
void storeRecord(uint32_t start, const uint32_t* values, const bool* keep, int count);
void replaceText(uint32_t old_start, uint32_t old_count, uint32_t new_start, uint32_t new_count,
                 const uint16_t* words);
void resetCodeImage();
