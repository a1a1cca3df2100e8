// The records of areas, their module segments and the free address intervals, and the list
// that owns them: shared by placement and the symbol table, which needs only the records.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Module;
struct Area;
struct dbfile;

enum : uint8_t {
    AREA_OVERLAY = 0x04,
    AREA_ABSOLUTE = 0x08,
    AREA_PAGED = 0x10,
    AREA_RAM = 0x20,
};
enum : uint8_t { AREA_BASE_FIXED = 0x01, AREA_BASE_LISTED = 0x02 };

struct AddressRange {
    AddressRange* next = nullptr;
    // Lowest free address; 64 bits so that a full interval ending at 0xFFFFFFFF stays full
    // instead of wrapping to 0 and offering the whole address space again.
    uint64_t lo = 0;
    uint32_t hi = 0;  // inclusive
};

struct AreaSegment {
    Area* area = nullptr;
    Module* module = nullptr;
    uint32_t address = 0;
    uint32_t size = 0;
    std::vector<dbfile*> debug_files;
};

struct Area {
    std::vector<AreaSegment*> segments;  // input order; the end segment goes to the front
    uint32_t base = 0;
    AddressRange* address_range = nullptr;
    uint32_t size = 0;
    uint8_t state = 0;
    uint8_t flags = 0;
    std::string name;
};

struct AreaList {
    std::deque<Area> areas;  // in order of first appearance
    std::deque<AreaSegment> segment_storage;
    std::deque<AddressRange> range_storage;
    AreaSegment* current_segment = nullptr;
    std::string last_placed_name;
    AddressRange* contiguous_interval = nullptr;  // "data"/"idata": interval of the first block
    int failed_placements = 0;
    uint32_t placements = 0;  // counts the runs of link areas: segment addresses changed
    std::unordered_map<std::string, Area*> by_name;
};
extern AreaList area_list;
Area* findArea(std::string_view name);
