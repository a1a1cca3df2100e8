// The memory-usage report of --print-memory-usage: one line per memory (flash, RAM,
// EEPROM) with the bytes used, where they lie and, when the memory's size is known, how full.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

struct MemoryUse {
    const char* name;
    uint64_t used = 0;    // bytes
    bool placed = false;  // lo..hi hold something
    uint32_t lo = 0, hi = 0;
    uint64_t size = 0;    // 0: not known
};

void printMemoryUsage(FILE* stream, const std::vector<MemoryUse>& memories);
