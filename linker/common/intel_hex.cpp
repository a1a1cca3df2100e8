// Intel HEX output: data records of at most 20 bytes, extended segment address records at
// every 64 KB block, and the end record.
#include "linker/common/intel_hex.h"

#include <cstring>
#include <vector>

#include "linker/common/diagnostics.h"

namespace {

constexpr uint32_t RECORD_BYTES = 20;
constexpr char DIGITS[] = "0123456789ABCDEF";

// The records are formatted by hand: a printf call per byte dominated large links, and a
// call per record still showed.
char* putByte(char* p, uint32_t byte) {
    *p++ = DIGITS[byte >> 4 & 0xF];
    *p++ = DIGITS[byte & 0xF];
    return p;
}

// ":020000TTSSSSCC\n": type 2 (segment base) or, above the first megabyte, 4.
char* formatSegmentRecord(char* p, uint32_t address) {
    uint32_t segment = (address & 0xFFFF0000u) >> 4;
    uint32_t type = 2;
    // A segment base reaches only the first megabyte; above it the block number goes into an
    // extended linear address record, or the bytes would land a megabyte lower.
    if (segment > 0xFFFF) {
        segment = address >> 16;
        type = 4;
    }
    std::memcpy(p, ":020000", 7);
    p += 7;
    p = putByte(p, type);
    // "%04X": four digits, more when the value needs them.
    int width = 4;
    while (width < 8 && (segment >> (4 * width)) != 0) ++width;
    for (int k = width - 1; k >= 0; --k) *p++ = DIGITS[(segment >> (4 * k)) & 0xF];
    p = putByte(p, (0u - (2 + type + (segment >> 8 & 0xFF) + (segment & 0xFF))) & 0xFF);
    *p++ = '\n';
    return p;
}

// One data record of count (at most 255) bytes.
char* formatDataRecord(char* p, uint32_t address, const uint8_t* bytes, uint32_t count) {
    count &= 0xFF;
    uint32_t sum = count + (address >> 8 & 0xFF) + (address & 0xFF);
    *p++ = ':';
    p = putByte(p, count);
    p = putByte(p, address >> 8 & 0xFF);
    p = putByte(p, address & 0xFF);
    p = putByte(p, 0);
    for (uint32_t i = 0; i < count; ++i) {
        p = putByte(p, bytes[i]);
        sum += bytes[i];
    }
    p = putByte(p, (0u - sum) & 0xFF);
    *p++ = '\n';
    return p;
}

constexpr size_t RECORD_CHARS_MAX = 1 + 2 + 4 + 2 + 2 * 255 + 2 + 1;

void writeDataRecord(FILE* stream, uint32_t address, const uint8_t* bytes, uint32_t count) {
    char line[RECORD_CHARS_MAX];
    char* end = formatDataRecord(line, address, bytes, count);
    std::fwrite(line, 1, size_t(end - line), stream);
}

}  // namespace

HexRecordWriter::HexRecordWriter(FILE* stream) : stream_(stream), text_(size_t{1} << 16), end_(text_.data()) {}

HexRecordWriter::~HexRecordWriter() { flush(); }

char* HexRecordWriter::room() {
    if (size_t(text_.data() + text_.size() - end_) < RECORD_CHARS_MAX) flush();
    return end_;
}

void HexRecordWriter::flush() {
    if (end_ != text_.data()) std::fwrite(text_.data(), 1, size_t(end_ - text_.data()), stream_);
    end_ = text_.data();
}

void HexRecordWriter::run(uint32_t start, const uint8_t* bytes, uint32_t count) {
    if (start >= 0x10000) end_ = formatSegmentRecord(room(), start);
    while (count > 0) {
        uint32_t chunk = count < RECORD_BYTES ? count : RECORD_BYTES;
        bool crossing = false;
        if ((start + chunk) >> 16 != start >> 16) {
            chunk = 0x10000 - (start & 0xFFFF);
            crossing = true;
        }
        end_ = formatDataRecord(room(), start, bytes, chunk);
        count -= chunk;
        start += chunk;
        bytes += chunk;
        if (crossing && count > 0) {
            if ((start & 0xFFFF) != 0) internalCheck("(addr & 0xffff) == 0", __FILE__, __LINE__);
            end_ = formatSegmentRecord(room(), start);
        }
    }
}

void writeHexRun(FILE* stream, uint32_t start, const uint8_t* bytes, uint32_t count) {
    HexRecordWriter out(stream);
    out.run(start, bytes, count);
}

void writeEepromRecord(FILE* stream, uint32_t start, const uint32_t* values, const bool* keep,
                       int count) {
    uint8_t bytes[255];  // the most a data record holds
    uint32_t n = 0;
    for (int i = 0; i < count && n < sizeof bytes; ++i)
        if (keep[i]) bytes[n++] = uint8_t(values[i]);
    writeDataRecord(stream, start & 0xFFFF, bytes, n);
}

void writeEndRecord(FILE* stream) { std::fputs(":00000001FF\n", stream); }

void writeStartRecord(FILE* stream, uint32_t entry) {
    if (entry == 0) return;
    const uint8_t type = entry <= 0xFFFFF ? 3 : 5;
    const uint32_t value = type == 3 ? ((entry & 0xFFFF0000u) >> 4) << 16 | (entry & 0xFFFF) : entry;
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    uint8_t sum = uint8_t(4 + type);
    for (uint8_t b : bytes) sum = uint8_t(sum + b);
    std::fprintf(stream, ":040000%02X%02X%02X%02X%02X%02X\n", type, bytes[0], bytes[1], bytes[2], bytes[3],
                 uint8_t(-sum) & 0xFF);
}
