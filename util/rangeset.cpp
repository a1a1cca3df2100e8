// RangeSet: acceptance by one binary search and two neighbour comparisons.
#include "util/rangeset.h"

#include <cstddef>
#include <cstring>

#include "util/arena.h"
#include "util/check.h"

namespace {

uint32_t* new_array(Arena* arena, uint32_t capacity) {
    return static_cast<uint32_t*>(arena_alloc(arena, sizeof(uint32_t) * size_t{capacity}));
}

void grow(RangeSet* rs) {
    BKW_CHECK(rs->capacity <= 0x80000000u);
    const uint32_t capacity = rs->capacity * 2;
    uint32_t* starts = new_array(rs->arena, capacity);
    uint32_t* ends = new_array(rs->arena, capacity);
    // Only the first count elements carry data; the rest of the new arrays stays uninitialised,
    // and searches never look past count.
    std::memcpy(starts, rs->starts, sizeof(uint32_t) * size_t{rs->count});
    std::memcpy(ends, rs->ends, sizeof(uint32_t) * size_t{rs->count});
    rs->starts = starts;
    rs->ends = ends;
    rs->capacity = capacity;
}

}  // namespace

RangeSet* rangeset_new(Arena* arena, uint32_t siz) {
    Arena* own = nullptr;
    if (arena == nullptr) {
        arena = arena_new();
        own = arena;
    }
    // The record holds pointers, so it needs more than the 4-byte alignment that is enough for the
    // two arrays.
    auto* rs = static_cast<RangeSet*>(arena_alloc_aligned(arena, sizeof(RangeSet), alignof(RangeSet)));
    if (siz < 16)
        siz = 16;
    BKW_CHECK(siz);
    rs->capacity = siz;
    rs->count = 0;
    rs->arena = arena;
    rs->ownArena = own;
    rs->starts = new_array(arena, siz);
    rs->ends = new_array(arena, siz);
    return rs;
}

int rangeset_find(const uint32_t* values, uint32_t n, uint32_t key, uint32_t* position) {
    // Signed indices, so that hi may drop below lo = 0; unsigned value comparisons.
    int64_t lo = 0, hi = int64_t{n} - 1;
    // With values {10, 20, 30} and key 25, mid goes 1, then 2, and the loop ends with lo = 2, the
    // insertion index.
    while (hi >= lo) {
        const int64_t mid = (lo + hi) / 2;
        if (values[mid] == key) {
            *position = static_cast<uint32_t>(mid);
            return 1;
        }
        if (key < values[mid])
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    *position = static_cast<uint32_t>(lo);
    return 0;
}

int rangeset_insert(RangeSet* rs, uint32_t start, uint32_t end) {
    BKW_CHECK(rs);
    BKW_CHECK(start <= end);
    uint32_t loc;
    if (rangeset_find(rs->starts, rs->count, start, &loc))
        return 0;  // a held range starts at the same position
    // Held ranges are sorted and disjoint, so their ends ascend too and only the two neighbours
    // can collide. With [10,20] and [30,40] held, [21,29] gets loc 1 and passes both tests, while
    // [20,25] fails this one.
    if (loc > 0 && start <= rs->ends[loc - 1])
        return 0;  // overlaps its predecessor
    if (loc < rs->count && end >= rs->starts[loc])
        return 0;  // overlaps or encloses its successor
    // Growing waits until the range is accepted, so a refusal allocates nothing; loc stays valid
    // because grow keeps the order.
    if (rs->count == rs->capacity)
        grow(rs);
    const size_t tail = rs->count - loc;
    std::memmove(rs->starts + loc + 1, rs->starts + loc, sizeof(uint32_t) * tail);
    std::memmove(rs->ends + loc + 1, rs->ends + loc, sizeof(uint32_t) * tail);
    rs->starts[loc] = start;
    rs->ends[loc] = end;
    rs->count++;
    return 1;
}

void rangeset_free(RangeSet* rs) {
    BKW_CHECK(rs);
    // The record itself lies in this arena, so rs is dead after the call.
    if (rs->ownArena != nullptr)
        arena_free(rs->ownArena);
}
