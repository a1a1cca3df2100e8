// RangeSet: a sorted set of pairwise disjoint closed ranges of unsigned 32-bit positions.
//
// The compressor offers candidate occurrences, each as the span of positions it covers, in
// its order of preference and keeps exactly those the set accepts: a range is refused when
// it shares a position with one already held (same start, overlap, or enclosure); ranges
// that merely touch are both held. A refused range leaves the set unchanged.
//
// Storage: two flat sorted arrays (starts and ends) in an Arena; the capacity doubles on
// demand and the old arrays stay abandoned in the arena.
#pragma once

#include <cstdint>

struct Arena;

struct RangeSet {
    uint32_t* starts;   // range starts, ascending
    uint32_t* ends;     // range ends (inclusive), parallel to starts
    uint32_t capacity;  // elements each array can hold; at least 16
    uint32_t count;     // ranges held
    Arena* arena;       // holds the record and its arrays
    Arena* ownArena;    // the same arena when the set made it, else null
};

// An empty set for about `siz` ranges (at least 16). With a null arena the set makes its own.
RangeSet* rangeset_new(Arena* arena, uint32_t siz);
// Adds [start, end] (start <= end): 1 if added, 0 if refused because it shares a
// position with a held range.
int rangeset_insert(RangeSet* rs, uint32_t start, uint32_t end);
// Frees the set's own arena (and the set with it); a set in a given arena stays.
void rangeset_free(RangeSet* rs);
// Binary search of a sorted array: 1 and *position = its index when key is present, else 0
// and *position = the index at which key would be inserted to keep the array sorted.
int rangeset_find(const uint32_t* values, uint32_t n, uint32_t key, uint32_t* position);
