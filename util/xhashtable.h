// XHashTable: a generic open-addressing hash table from key pointers to value pointers,
// with double hashing, deletion marks, growth by doubling and statistics.
//
// The table knows nothing of its keys: its creator supplies the hash and comparison
// functions, and keys and values point to records the caller owns. All the table's memory
// (the record and both slot arrays) comes from an Arena, given by the creator or made by
// the table itself.
//
// Probing: the first slot is hashFunc1(key) mod alloc; the step is 1 without a hashFunc2,
// else hashFunc2(key) mod alloc with its lowest bit set, so with a power-of-two slot count
// the probe sequence visits every slot once. A deleted entry leaves a mark (tombstone)
// that later insertions of new keys reuse.
//
// Load rule, before every insertion: while live entries and marks fill at most 90% of the
// slots nothing happens; beyond that the table doubles when more than half the slots are
// live, else it is rebuilt at the same size, which drops the marks. Neither counts in the
// access and probe statistics. Growth abandons the old slot arrays in the arena and counts
// them as leaked.
//
// Sizes in the statistics are in the table's nominal units: 9 bytes per slot (an entry of
// two 32-bit words and a one-byte mark), independent of the host's pointer width.
//
// Preconditions (null table or key, bad sizes) stop the program with the failed condition,
// file and line (util/check.h).
#pragma once

#include <cstdint>
#include <cstdio>

struct Arena;

// One slot. key == null: the slot has never held an entry since the slots were last
// cleared.
struct XHashEntry {
    void* key;
    void* value;  // never interpreted by the table
};

using XHashFunc = uint32_t (*)(const void* key);
// 0 when the keys are equal, non-zero otherwise; called with the stored key first.
using XCompareFunc = int (*)(const void* stored_key, const void* key);

struct XHashTable {
    Arena* arena;           // holds the record and the slot arrays
    uint32_t alloc;         // number of slots: a power of two, at least 16
    uint32_t count;         // live entries
    uint32_t ndeleted;      // slots carrying a deletion mark
    XHashEntry* entries;    // alloc slots
    uint8_t* deleted;       // alloc deletion marks, parallel to entries (1: tombstone)
    XHashFunc hashFunc1;    // first slot
    XHashFunc hashFunc2;    // probe step, or null for linear probing
    XCompareFunc compareFunc;
    uint32_t accesses;      // searches made
    uint32_t probes;        // slots examined by those searches
    int32_t bytesLeaked;    // slot storage abandoned by growth, 9 bytes per slot
    uint8_t ownArena;       // the table made its arena and frees it with itself
};

// Iteration state: table, current slot, entries visited so far.
struct XHashIter {
    XHashTable* table;
    uint32_t slot;
    uint32_t visited;
};

// A table sized for `nelements` (> 0) expected entries: 16 slots up to 16, else the
// smallest power of two at least nelements. With a null arena the table makes its own.
XHashTable* xhashtable_new(uint32_t nelements, Arena* arena, XHashFunc hashFunc1,
                           XHashFunc hashFunc2, XCompareFunc compareFunc);
// Frees the table's own arena (and the table with it); a table in a given arena stays.
void xhashtable_free(XHashTable* t);
uint32_t xhashtable_count(const XHashTable* t);
// The live slot holding a key equal to `key`, or null. The caller may read the stored key
// and overwrite the value in place; the pointer is valid until the next insertion.
XHashEntry* xhashtable_lookup(XHashTable* tab, const void* key);
// Stores key -> value. If an equal key is present only its value is replaced (the stored
// key stays the first one inserted) and the previous value is returned; else null.
void* xhashtable_insert(XHashTable* tab, void* key, void* value);
// Removes the entry with an equal key and returns its value; null if there is none.
void* xhashtable_delete(XHashTable* tab, const void* key);

// Iteration visits every live entry once, in ascending slot order; the table must not
// change meanwhile. first/next return 1 and a copy of the entry, or 0 and two nulls.
int xhashtable_first(XHashTable* t, XHashIter* i, XHashEntry* e);
int xhashtable_more(const XHashIter* i);  // 1 while fewer entries visited than count
int xhashtable_next(XHashIter* i, XHashEntry* e);

// The statistics report: slots in use, probes per access and, after growth, the bytes
// held and leaked.
void xhashtable_stats(const XHashTable* tab, FILE* out);
