// XHashTable: open addressing with double hashing, deletion marks, growth and rebuild.
#include "util/xhashtable.h"

#include <cstring>

#include "util/arena.h"
#include "util/check.h"

namespace {

// Nominal bytes per slot in the statistics: an entry of two 32-bit words plus its mark.
constexpr uint32_t kNominalSlotBytes = 9;

// Rounds up to a power of two: 17 drives high to 16, which differs, so 32 is returned; 32 drives
// high to 32 and is returned as is. Comparing with nelements / 2 keeps the shift within 32 bits up
// to 0x80000000, the limit xhashtable_new enforces.
uint32_t slots_for(uint32_t nelements) {
    if (nelements <= 16)
        return 16;
    uint32_t high = 1;
    while (high <= nelements / 2)
        high <<= 1;  // the highest set bit of nelements
    return high == nelements ? high : high << 1;
}

// Sizes both arrays from tab->alloc, which must already be set. The zeroed memory matters: a null
// key with a zero mark is what the search takes as an empty slot.
void allocate_slots(XHashTable* tab) {
    tab->entries = static_cast<XHashEntry*>(
        arena_calloc_aligned(tab->arena, sizeof(XHashEntry) * size_t{tab->alloc}, alignof(XHashEntry)));
    tab->deleted = static_cast<uint8_t*>(arena_calloc(tab->arena, tab->alloc));
}

// The search shared by lookup, insert and delete. Returns whether an equal key is live;
// *slot is its slot, or where the key would go (the first deleted slot on the probe path,
// else the empty slot that ended it).
bool xhashtable_find(XHashTable* tab, const void* key, uint32_t* slot) {
    const uint32_t alloc = tab->alloc;
    tab->accesses++;
    uint32_t i = tab->hashFunc1(key) % alloc;
    uint32_t i2 = 1;
    if (tab->hashFunc2 != nullptr)
        i2 = (tab->hashFunc2(key) % alloc) | 1;
    BKW_CHECK(i2 > 0 && i2 < alloc);

    bool have_deleted = false;
    uint32_t first_deleted = 0;
    uint32_t n = 0;
    for (; n < alloc; n++) {
        tab->probes++;
        // The mark is tested before the key because a deleted slot still holds its old key, which
        // could otherwise match. A marked slot doesn't end the search either: the wanted key may
        // have been stored further along the path while this slot was occupied.
        if (tab->deleted[i]) {
            if (!have_deleted) {
                have_deleted = true;
                first_deleted = i;
            }
        } else if (tab->entries[i].key == nullptr) {
            *slot = have_deleted ? first_deleted : i;
            return false;
        } else if (tab->compareFunc(tab->entries[i].key, key) == 0) {
            *slot = i;
            return true;
        }
        // The mask equals a modulo only because alloc is a power of two.
        i = (i + i2) & (alloc - 1);
    }
    // Every slot visited without an empty one: the load rule keeps one empty, so the
    // table's memory is corrupt.
    const char* file = std::strrchr(__FILE__, '/');
    std::fprintf(stderr, "internal error %s:%d\n", file ? file + 1 : __FILE__, __LINE__);
    BKW_CHECK(n < alloc);
    return false;
}

// Reinserts through xhashtable_insert, which runs check_load again. That can't recurse into
// another growth: the live entries fill at most half of the doubled table, well under the 90%
// limit.
void grow(XHashTable* tab) {
    XHashEntry* old_entries = tab->entries;
    uint8_t* old_deleted = tab->deleted;
    const uint32_t old_alloc = tab->alloc;
    const uint32_t accesses = tab->accesses, probes = tab->probes;

    tab->bytesLeaked = static_cast<int32_t>(static_cast<uint32_t>(tab->bytesLeaked) + kNominalSlotBytes * old_alloc);
    // Doubling 0x40000000 gives 0x80000000, the largest power of two that fits alloc; one step
    // more would wrap to 0.
    BKW_CHECK(old_alloc <= 0x40000000u);
    tab->alloc = old_alloc * 2;
    allocate_slots(tab);
    tab->count = 0;
    tab->ndeleted = 0;
    for (uint32_t s = 0; s < old_alloc; s++)
        if (!old_deleted[s] && old_entries[s].key != nullptr)
            xhashtable_insert(tab, old_entries[s].key, old_entries[s].value);

    tab->accesses = accesses;
    tab->probes = probes;
}

// Same size, marks dropped: the live entries are copied to scratch space under an arena
// mark and inserted again.
void rebuild(XHashTable* tab) {
    const uint32_t alloc = tab->alloc;
    const uint32_t accesses = tab->accesses, probes = tab->probes;
    // Only the scratch copies may be allocated between mark and release. The reinsertions allocate
    // nothing, since rebuild runs with at most half the slots live and the marks are already
    // cleared, so check_load returns at once.
    arena_mark(tab->arena);
    auto* scratch_entries = static_cast<XHashEntry*>(
        arena_alloc_aligned(tab->arena, sizeof(XHashEntry) * size_t{alloc}, alignof(XHashEntry)));
    auto* scratch_deleted = static_cast<uint8_t*>(arena_alloc(tab->arena, alloc));
    std::memcpy(scratch_entries, tab->entries, sizeof(XHashEntry) * size_t{alloc});
    std::memcpy(scratch_deleted, tab->deleted, alloc);

    std::memset(tab->entries, 0, sizeof(XHashEntry) * size_t{alloc});
    std::memset(tab->deleted, 0, alloc);
    tab->count = 0;
    tab->ndeleted = 0;
    for (uint32_t s = 0; s < alloc; s++)
        if (!scratch_deleted[s] && scratch_entries[s].key != nullptr)
            xhashtable_insert(tab, scratch_entries[s].key, scratch_entries[s].value);

    arena_release(tab->arena);
    tab->accesses = accesses;
    tab->probes = probes;
}

// With 16 slots, 14 used (87.5%) pass and 15 (93.75%) do not: 9 live plus 6 marks grow to 32
// slots, 8 live plus 7 marks rebuild. As one insertion follows each check, at least one slot stays
// empty, which is what ends an unsuccessful search.
void check_load(XHashTable* tab) {
    BKW_CHECK(tab->alloc);
    const double alloc = tab->alloc;
    if (double(tab->count + tab->ndeleted) / alloc <= 0.9)
        return;
    if (double(tab->count) / alloc > 0.5)
        grow(tab);
    else
        rebuild(tab);
}

// Moves the iterator to the first live slot at or after its current slot.
int advance(XHashIter* i, XHashEntry* e) {
    const XHashTable* tab = i->table;
    for (uint32_t s = i->slot; s < tab->alloc; s++) {
        if (!tab->deleted[s] && tab->entries[s].key != nullptr) {
            i->slot = s;
            *e = tab->entries[s];
            return 1;
        }
    }
    // Parking the slot at alloc makes further calls of xhashtable_next report the end again.
    i->slot = tab->alloc;
    e->key = nullptr;
    e->value = nullptr;
    return 0;
}

}  // namespace

XHashTable* xhashtable_new(uint32_t nelements, Arena* arena, XHashFunc hashFunc1,
                           XHashFunc hashFunc2, XCompareFunc compareFunc) {
    BKW_CHECK(nelements > 0);
    BKW_CHECK(hashFunc1 && compareFunc);
    BKW_CHECK(nelements <= 0x80000000u);
    bool own = false;
    if (arena == nullptr) {
        arena = arena_new();
        own = true;
    }
    auto* tab = static_cast<XHashTable*>(arena_alloc_aligned(arena, sizeof(XHashTable), alignof(XHashTable)));
    tab->arena = arena;
    tab->alloc = slots_for(nelements);
    tab->count = 0;
    tab->ndeleted = 0;
    tab->hashFunc1 = hashFunc1;
    tab->hashFunc2 = hashFunc2;
    tab->compareFunc = compareFunc;
    tab->accesses = 0;
    tab->probes = 0;
    tab->bytesLeaked = 0;
    tab->ownArena = own ? 1 : 0;
    allocate_slots(tab);
    return tab;
}

void xhashtable_free(XHashTable* t) {
    BKW_CHECK(t);
    if (t->ownArena)
        arena_free(t->arena);
}

uint32_t xhashtable_count(const XHashTable* t) {
    BKW_CHECK(t);
    return t->count;
}

XHashEntry* xhashtable_lookup(XHashTable* tab, const void* key) {
    BKW_CHECK(tab && key);
    uint32_t slot;
    return xhashtable_find(tab, key, &slot) ? &tab->entries[slot] : nullptr;
}

void* xhashtable_insert(XHashTable* tab, void* key, void* value) {
    BKW_CHECK(tab && key);
    // Must precede the search, because growing or rebuilding moves entries and would make the
    // found slot stale. It also runs when the key turns out to be present, so replacing a value
    // can move entries too.
    check_load(tab);
    uint32_t slot;
    if (xhashtable_find(tab, key, &slot)) {
        void* old = tab->entries[slot].value;
        tab->entries[slot].value = value;
        return old;
    }
    tab->entries[slot].key = key;
    tab->entries[slot].value = value;
    tab->count++;
    // Reusing a marked slot turns a mark into a live entry, so count + ndeleted, the load
    // check_load measures, stays unchanged.
    if (tab->deleted[slot]) {
        tab->deleted[slot] = 0;
        tab->ndeleted--;
    }
    return nullptr;
}

// Deleting doesn't lower the load, as count + ndeleted stays the same; marks go away by reuse,
// growth or rebuild. A null result also occurs when the stored value was null.
void* xhashtable_delete(XHashTable* tab, const void* key) {
    BKW_CHECK(tab && key);
    uint32_t slot;
    if (!xhashtable_find(tab, key, &slot))
        return nullptr;
    // The key and value words stay in the slot; the mark says they are dead.
    tab->deleted[slot] = 1;
    tab->ndeleted++;
    tab->count--;
    return tab->entries[slot].value;
}

int xhashtable_first(XHashTable* t, XHashIter* i, XHashEntry* e) {
    BKW_CHECK(t && i && e);
    i->table = t;
    i->slot = 0;
    i->visited = 0;
    return advance(i, e);
}

// The current entry is not yet counted in visited, so this stays 1 while it is being processed:
// with 3 live entries, it turns 0 after the third xhashtable_next.
int xhashtable_more(const XHashIter* i) {
    BKW_CHECK(i);
    return i->visited < i->table->count ? 1 : 0;
}

int xhashtable_next(XHashIter* i, XHashEntry* e) {
    BKW_CHECK(i && e);
    i->visited++;
    if (i->slot < i->table->alloc)
        i->slot++;
    return advance(i, e);
}

void xhashtable_stats(const XHashTable* tab, FILE* out) {
    BKW_CHECK(tab);
    std::fprintf(out, " %u entries (%u valid) of %u slots (%2.1f%% full)\n", tab->count + tab->ndeleted,
                 tab->count, tab->alloc, tab->count * 100.0 / tab->alloc);
    std::fprintf(out, " %u probes in %u accesses (avg %2.1f p/a)\n", tab->probes, tab->accesses,
                 tab->accesses ? double(tab->probes) / tab->accesses : 0.0);
    if (tab->bytesLeaked != 0)
        std::fprintf(out, " %d bytes total, %d bytes leaked\n", static_cast<int>(tab->alloc * kNominalSlotBytes),
                     tab->bytesLeaked);
}
