// Intel HEX output: data records of at most 20 bytes, extended segment address records at
// every 64 KB block, and the end record.
#include "linker/lkhex.h"

#include <algorithm>

#include "linker/lkimage.h"
#include "linker/lksettings.h"
#include "linker/lksubs.h"

namespace {

constexpr uint32_t RECORD_BYTES = 20;

void writeSegmentRecord(FILE* stream, uint32_t address) {
    uint32_t segment = (address & 0xFFFF0000u) >> 4;
    uint32_t type = 2;
    // A segment base reaches only the first megabyte; above it the block number goes into an
    // extended linear address record, or the bytes would land a megabyte lower.
    if (segment > 0xFFFF) {
        segment = address >> 16;
        type = 4;
    }
    std::fprintf(stream, ":020000%02X%04X%02X\n", type, segment,
                 (0u - (2 + type + (segment >> 8 & 0xFF) + (segment & 0xFF))) & 0xFF);
}

// Formatted by hand into one buffer: a printf call per byte dominated large links.
void writeDataRecord(FILE* stream, uint32_t address, const uint8_t* bytes, uint32_t count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char line[1 + 2 + 4 + 2 + 2 * 255 + 2 + 1];
    char* p = line;
    auto put = [&p](uint32_t byte) {
        *p++ = digits[byte >> 4 & 0xF];
        *p++ = digits[byte & 0xF];
    };
    count &= 0xFF;
    uint32_t sum = count + (address >> 8 & 0xFF) + (address & 0xFF);
    *p++ = ':';
    put(count);
    put(address >> 8 & 0xFF);
    put(address & 0xFF);
    put(0);
    for (uint32_t i = 0; i < count; ++i) {
        put(bytes[i]);
        sum += bytes[i];
    }
    put((0u - sum) & 0xFF);
    *p++ = '\n';
    std::fwrite(line, 1, size_t(p - line), stream);
}

}  // namespace

void writeHexRun(FILE* stream, uint32_t start, const uint8_t* bytes, uint32_t count) {
    if (start >= 0x10000) writeSegmentRecord(stream, start);
    while (count > 0) {
        uint32_t chunk = count < RECORD_BYTES ? count : RECORD_BYTES;
        bool crossing = false;
        if ((start + chunk) >> 16 != start >> 16) {
            chunk = 0x10000 - (start & 0xFFFF);
            crossing = true;
        }
        writeDataRecord(stream, start, bytes, chunk);
        count -= chunk;
        start += chunk;
        bytes += chunk;
        if (crossing && count > 0) {
            if ((start & 0xFFFF) != 0) internalCheck("(addr & 0xffff) == 0", __FILE__, __LINE__);
            writeSegmentRecord(stream, start);
        }
    }
}

void writeFlashFile(FILE* stream) {
    CodeImage* image = findCodeImage(0);
    if (image) {
        // The flash top is the last usable byte. The fill stops short of it unless it was
        // written, as the fill of a whole 64 KB flash always has (3276 records of 20 bytes
        // and one of 15).
        const uint64_t end = std::min<uint64_t>(uint64_t(settings.flash_top) + 1, image->size);
        uint32_t top = uint32_t(end);
        if (settings.fill_given) {
            if (end > settings.flash_top && !image->written[settings.flash_top]) top = settings.flash_top;
            writeHexRun(stream, 0, image->data.data(), top);
        } else {
            for (uint32_t i = 0; i < top;) {
                if (!image->written[i]) {
                    ++i;
                    continue;
                }
                uint32_t j = i;
                while (j < top && image->written[j]) ++j;
                writeHexRun(stream, i, image->data.data() + i, j - i);
                i = j + 1;
            }
        }
    }
    writeEndRecord(stream);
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
