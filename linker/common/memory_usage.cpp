// The memory-usage report: what the link placed in each memory, in a table like GNU ld's.
#include "linker/common/memory_usage.h"

#include <algorithm>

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

void printMemoryUsage(FILE* stream, const std::vector<MemoryUse>& memories) {
    std::fputs("Memory region     Used Size  Range                Region Size  %age Used\n", stream);
    for (const MemoryUse& m : memories) {
        char range[32] = "-";
        if (m.placed) std::snprintf(range, sizeof range, "0x%06X-0x%06X", m.lo, m.hi);
        std::fprintf(stream, "%13s: %10llu B  %-19s", m.name, static_cast<unsigned long long>(m.used), range);
        if (m.size)
            std::fprintf(stream, " %10llu B  %8.2f%%\n", static_cast<unsigned long long>(m.size),
                         100.0 * double(m.used) / double(m.size));
        else
            std::fprintf(stream, " %12s  %9s\n", "-", "-");
    }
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
