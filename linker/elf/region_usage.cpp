// GNU ld's memory-usage table (see region_usage.h): a region's use is how far its current
// address moved from its origin as the sections were placed, its size the script's LENGTH.
#include "linker/elf/region_usage.h"

#include "linker/elf/layout.h"
#include "linker/elf/symbols.h"

namespace elf {

// Replays the finished layout's output sections to find where each memory region ends, then prints
// one row per region with its use, length and percentage. Sizes go through one formatter that
// tries the largest unit first, so 2048 prints as 2 KB but 2049 as 2049 B.
void printRegionSize(FILE* stream, uint32_t size) {
    if ((size & 0x3fffffffu) == 0) std::fprintf(stream, "%10u GB", size >> 30);
    else if ((size & 0xfffffu) == 0) std::fprintf(stream, "%10u MB", size >> 20);
    else if ((size & 0x3ffu) == 0) std::fprintf(stream, "%10u KB", size >> 10);
    else std::fprintf(stream, " %10u B", size);
}

void printRegionUsage(LinkContext& link, FILE* stream) {
    const bool tiny = link.target.arch == "avrtiny";
    struct RegionRow {
        const char* name;
        int region;
        uint32_t origin, length;
    };
    std::vector<RegionRow> rows = {
        {"text", REGION_TEXT, scriptValue(link, "__TEXT_REGION_ORIGIN__"), scriptValue(link, "__TEXT_REGION_LENGTH__")},
        {"data", REGION_DATA, scriptValue(link, "__DATA_REGION_ORIGIN__"), scriptValue(link, "__DATA_REGION_LENGTH__")},
    };
    if (!tiny) rows.push_back({"eeprom", REGION_EEPROM, 0x810000, scriptValue(link, "__EEPROM_REGION_LENGTH__")});
    rows.push_back({tiny ? "config" : "fuse", REGION_FUSE, 0x820000, scriptValue(link, "__FUSE_REGION_LENGTH__")});
    rows.push_back({"lock", REGION_LOCK, 0x830000, scriptValue(link, "__LOCK_REGION_LENGTH__")});
    rows.push_back({"signature", REGION_SIGNATURE, 0x840000, scriptValue(link, "__SIGNATURE_REGION_LENGTH__")});
    if (!tiny)
        rows.push_back({"user_signatures", REGION_USER_SIGNATURES, 0x850000,
                        scriptValue(link, "__USER_SIGNATURE_REGION_LENGTH__")});
    // Each region's current address after the layout, as the layout moves it.
    uint32_t current[REGION_COUNT] = {};
    // Starting at the origin makes a region without sections show a use of 0.
    for (const RegionRow& row : rows) current[row.region] = row.origin;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        // A dropped empty section must not move the address.
        if (out.size == 0 && !keptEmpty(link, size_t(os))) continue;
        // The last section in layout order decides, not the highest end.
        if (out.region != REGION_DEFAULT) current[out.region] = out.vma + out.size;
        // Initialized data also uses the region of its load image: 0x100 bytes of code, then 0x20
        // of data loaded at 0x100, bring text to 0x120.
        if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region && out.type == SHT_PROGBITS)
            current[out.lma_region] = out.lma + out.size;
    }
    std::fprintf(stream, "Memory region         Used Size  Region Size  %%age Used\n");
    for (const RegionRow& row : rows) {
        const uint32_t used = current[row.region] - row.origin;
        std::fprintf(stream, "%16s: ", row.name);
        printRegionSize(stream, used);
        printRegionSize(stream, row.length);
        // Computed in double, since used * 100 would overflow 32 bits from about 43 million bytes.
        std::fprintf(stream, "    %6.2f%%\n", double(used) * 100.0 / double(row.length));
    }
}

}  // namespace elf
