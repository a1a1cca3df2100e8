// Areas and placement: area records of pass 0 build the areas with one segment per module;
// link areas gives every area and segment its address (first fit over free intervals),
// defines the "__<area>_end" symbols and checks the initialised-data sizes.
#include "linker/text/areas.h"

#include <algorithm>
#include <unordered_map>

#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"

namespace {

AreaSegment* newSegment(Area* area, Module* module) {
    AreaSegment& segment = area_list.segment_storage.emplace_back();
    segment.area = area;
    segment.module = module;
    return &segment;
}

// The first interval, in list order, with room for size bytes.
AddressRange* firstFit(AddressRange* list, uint32_t size) {
    for (AddressRange* r = list; r; r = r->next)
        if (r->hi >= r->lo && r->hi - r->lo + 1 >= size) return r;
    return nullptr;
}

// Returns the end address of the area.
uint32_t placeArea(Area* area) {
    const bool paged = area->flags & AREA_PAGED;
    if (paged && (area->base & 0xFF)) reportError("paged area '%s' boundary error", area->name.c_str());
    uint32_t end = 0;
    if (area->flags & AREA_OVERLAY) {
        uint32_t largest = 0;
        for (AreaSegment* s : area->segments) largest = std::max(largest, s->size);
        // The overlay takes its space from its intervals like any area, or the next area
        // placed in them would land on top of it. Where nothing fits it stays at its base.
        if (largest > 0 && firstFit(area->address_range, largest)) {
            uint32_t at = placeBlock(area->address_range, largest, area->name);
            if (at != 0) area->base = at;
        }
        for (AreaSegment* s : area->segments) s->address = area->base;
        area->size = largest;
        end = area->base + largest;
    } else {
        uint32_t total = 0;
        uint32_t last_address = 0, last_size = 0;
        bool any = false;
        for (AreaSegment* s : area->segments) {
            s->address = placeBlock(area->address_range, s->size, area->name);
            total += s->size;
            if (!any || s->address >= last_address) {
                last_address = s->address;
                last_size = s->size;
            }
            any = true;
        }
        area->size = total;
        end = any ? last_address + last_size : 0;
    }
    if (paged && area->size > 256) reportError("paged area '%s' length error", area->name.c_str());
    return end;
}

void fixAbsoluteBase(Area* area) {
    forEachSymbol([&](Symbol* s) {
        if (!s->segment || s->segment->area != area) return;
        uint32_t address = symbolValue(s);
        if ((area->base == 0 && !(area->state & AREA_BASE_FIXED)) || address < area->base)
            area->base = address;
        area->state |= AREA_BASE_FIXED;
    });
}

void addEndSymbol(Area* area, uint32_t end) {
    Module* module = area->segments.empty() ? nullptr : area->segments.front()->module;
    AreaSegment* end_segment = newSegment(area, module);
    end_segment->address = end;
    area->segments.insert(area->segments.begin(), end_segment);
    char name[NAME_MAX_CHARS + 16];
    std::snprintf(name, sizeof name, "__%s_end", area->name.c_str());
    defineSymbol(lookupSymbol(name, true), end_segment, 0, SYM_DEF);
}

}  // namespace

void addInterval(Area* area, uint32_t lo, uint32_t hi) {
    const uint64_t width = hi > 0xFFFF ? 0x20000 : 0x10000;
    const uint64_t mask = width - 1;
    AddressRange** tail = &area->address_range;
    while (*tail) tail = &(*tail)->next;
    for (uint64_t block = lo / width; block <= hi / width; ++block) {
        AddressRange& range = area_list.range_storage.emplace_back();
        range.lo = block == lo / width ? lo : uint32_t(block * width);
        range.hi = block == hi / width ? hi : uint32_t(block * width + mask);
        *tail = &range;
        tail = &range.next;
    }
}

uint32_t placeBlock(AddressRange* list, uint32_t size, const std::string& area_name) {
    if (!list) {
        reportError("no space left in section '%s'", area_name.c_str());
        return 0;
    }
    AddressRange* chosen = firstFit(list, size);
    if (!chosen) {
        std::fprintf(stderr, "want size %d\n", int(size));
        for (AddressRange* r = list; r; r = r->next)
            std::fprintf(stderr, "lo %d hi %d size %d\n", int(uint32_t(r->lo)), int(r->hi),
                         int(uint32_t(r->hi - r->lo + 1)));
        reportError("area '%s' not large enough", area_name.c_str());
        if (++area_list.failed_placements > 3) exitLink(1);
        return 0;
    }
    if (area_name != area_list.last_placed_name) {
        area_list.last_placed_name = area_name;
        area_list.contiguous_interval = (area_name == "idata" || area_name == "data") ? chosen : nullptr;
    } else if (area_list.contiguous_interval && area_list.contiguous_interval != chosen) {
        reportError("area '%s' must be contiguous", area_name.c_str());
    }
    uint32_t address = uint32_t(chosen->lo);
    chosen->lo += size;
    return address;
}

void areaRecord() {
    std::string name = readIdentifier();
    Area* area = findArea(name);
    if (!area) {
        area = &area_list.areas.emplace_back();
        area->name = name;
        area_list.by_name.emplace(name, area);
    }
    AreaSegment* segment = newSegment(area, reader.current_module);
    area->segments.push_back(segment);
    area_list.current_segment = segment;
    skipWord();
    segment->size = readNumber();
    skipWord();
    uint32_t flags = readNumber();
    if (area->segments.size() == 1)
        area->flags = uint8_t(flags);
    else if (flags != 0 && flags != area->flags)
        reportError("conflicting flags in area '%s'", area->name.c_str());
    if (!reader.any_header) {
        reportError("no header defined");
        exitLink(1);
    }
    Module* module = reader.current_module;
    if (module->areas.size() >= module->area_count) {
        reportError("header area list overflow");
        exitLink(1);
    }
    module->areas.push_back(segment);
}

void linkAreas() {
    Area* last_relocatable = nullptr;
    uint32_t idata_size = 0, data_size = 0;
    for (Area& area : area_list.areas) {
        if (area.flags & AREA_ABSOLUTE) {
            placeArea(&area);
            fixAbsoluteBase(&area);
        } else {
            if (!(area.state & AREA_BASE_FIXED)) {
                if (last_relocatable) {
                    area.address_range = last_relocatable->address_range;
                    if (!area.address_range)
                        internalCheck("last_ap->address_range", __FILE__, __LINE__);
                    if (area.name == "text" && (area.address_range->lo & 1)) ++area.address_range->lo;
                    area.base = uint32_t(area.address_range->lo);
                } else {
                    addInterval(&area, 0, settings.flash_top);
                }
            }
            uint32_t end = placeArea(&area);
            last_relocatable = &area;
            addEndSymbol(&area, end);
        }
        if (area.name == "idata") idata_size = area.size;
        else if (area.name == "data") data_size = area.size;
    }
    ++area_list.placements;
    if (idata_size != data_size) {
        reportError("idata area %d bytes not the same size as data area %d bytes!", int(idata_size),
                    int(data_size));
        exitLink(1);
    }
}

