// The memory-usage report: what the link placed in each memory, in a table like GNU ld's.
#include "linker/common/memory_usage.h"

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
