// Reading DWARF's fields from a section's bytes: little-endian values of 1 to 8 bytes (the
// low 4 kept), LEB128 numbers and strings, each read checked against the end of what is being
// read; a read past it throws Bad with the cursor's message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace elf {

template <class Bad>
struct DwarfCursor {
    const std::vector<uint8_t>& bytes;
    size_t at, end;
    const char* past_end = "it ends inside an entry";

    uint8_t u8() {
        if (at >= end) throw Bad(past_end);
        return bytes[at++];
    }
    uint32_t fixed(size_t n) {
        if (at > end || end - at < n) throw Bad(past_end);
        uint32_t v = 0;
        for (size_t k = 0; k < n && k < 4; ++k) v |= uint32_t(bytes[at + k]) << (8 * k);
        at += n;
        return v;
    }
    uint64_t uleb() {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = u8();
            if (shift < 64) v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    int64_t sleb() {
        int64_t v = 0;
        int shift = 0;
        uint8_t b;
        do {
            b = u8();
            if (shift < 64) v = int64_t(uint64_t(v) | uint64_t(b & 0x7F) << shift);
            shift += 7;
        } while (b & 0x80);
        if (shift < 64 && (b & 0x40)) v = int64_t(uint64_t(v) | ~uint64_t(0) << shift);
        return v;
    }
    void skip(uint64_t n) {
        if (at > end || end - at < n) throw Bad(past_end);
        at += size_t(n);
    }
    void cstring() {
        while (u8()) {
        }
    }
};

}  // namespace elf
