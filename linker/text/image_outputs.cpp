// The text link's outputs read from its code image: the flash HEX file, and the memory use
// that --print-memory-usage reports.
#include "linker/text/image_outputs.h"

#include <algorithm>
#include <cstring>

#include "linker/common/intel_hex.h"
#include "linker/text/areas.h"
#include "linker/text/image.h"
#include "linker/text/settings.h"

namespace {

void includeArea(MemoryUse& use, const Area& area) {
    if (area.size == 0) return;
    const uint32_t hi = area.base + area.size - 1;
    use.used += area.size;
    use.lo = use.placed ? std::min(use.lo, area.base) : area.base;
    use.hi = use.placed ? std::max(use.hi, hi) : hi;
    use.placed = true;
}

}  // namespace

void writeFlashFile(FILE* stream) {
    CodeImage* image = findCodeImage(0);
    if (image) {
        // The flash top is the last usable byte. The fill stops short of it unless it was
        // written, as the fill of a whole 64 KB flash always has (3276 records of 20 bytes
        // and one of 15).
        const uint64_t end = std::min<uint64_t>(uint64_t(settings.flash_top) + 1, image->size);
        uint32_t top = uint32_t(end);
        HexRecordWriter out(stream);
        if (settings.fill_given) {
            if (end > settings.flash_top && !image->written[settings.flash_top]) top = settings.flash_top;
            out.run(0, image->data.data(), top);
        } else {
            // Each run of written bytes, found eight flags at a time between runs and with
            // memchr to its end.
            const uint8_t* written = image->written.data();
            for (uint32_t i = 0; i < top;) {
                uint64_t eight;
                while (i + 8 <= top && (std::memcpy(&eight, written + i, 8), eight == 0)) i += 8;
                while (i < top && !written[i]) ++i;
                if (i >= top) break;
                const void* zero = std::memchr(written + i, 0, top - i);
                const uint32_t j = zero ? uint32_t(static_cast<const uint8_t*>(zero) - written) : top;
                out.run(i, image->data.data() + i, j - i);
                i = j + 1;
            }
        }
    }
    writeEndRecord(stream);
}

std::vector<MemoryUse> linkedMemoryUse() {
    MemoryUse flash{"FLASH"};
    flash.size = uint64_t(settings.flash_top) - settings.flash_base + 1;
    if (const CodeImage* image = findCodeImage(0)) {
        const uint64_t end = std::min<uint64_t>(uint64_t(settings.flash_top) + 1, image->size);
        for (uint64_t a = settings.flash_base; a < end; ++a) {
            if (!image->written[a]) continue;
            if (!flash.placed) flash.lo = uint32_t(a);
            flash.hi = uint32_t(a);
            flash.placed = true;
            ++flash.used;
        }
    }
    MemoryUse ram{"RAM"}, eeprom{"EEPROM"};
    for (const Area& area : area_list.areas) {
        if (area.name == "eeprom") includeArea(eeprom, area);
        else if (area.flags & AREA_RAM) includeArea(ram, area);
    }
    return {flash, ram, eeprom};
}
