// XHashTable: sizing, probing, the load rule (growth and rebuild), deletion marks,
// iteration, the statistics report and the precondition stops.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "util/arena.h"
#include "util/xhashtable.h"

namespace {

// Keys are records holding a number; the hash functions below read it in various ways.
struct Key {
    // Two Key objects with the same v are equal to the table whatever their addresses, so a test
    // can look up with one object and check that another is the one stored.
    uint32_t v;
};

// With this hash a key's first slot is v modulo the slot count: in 16 slots, 5 goes to slot 5 and
// 20 to slot 4. Tests that name exact slots or probe counts rely on it.
uint32_t hash_identity(const void* k) { return static_cast<const Key*>(k)->v; }
// Every key starts at slot 3, so where a key ends up depends only on the probe step and on what is
// already stored.
uint32_t hash_constant3(const void*) { return 3; }
uint32_t hash_zero(const void*) { return 0; }
uint32_t hash_four(const void*) { return 4; }
// Multiplying by an odd number modulo 2^32 is one-to-one, so different keys always get different
// 32-bit hashes; collisions come only from reducing the hash to a slot.
uint32_t hash_mixed(const void* k) { return static_cast<const Key*>(k)->v * 2654435761u; }
uint32_t hash_mixed2(const void* k) { return static_cast<const Key*>(k)->v * 40503u + 7; }
// The table needs only equal or not equal: 0 means equal, and 1 gives no ordering.
int compare_keys(const void* a, const void* b) {
    return static_cast<const Key*>(a)->v == static_cast<const Key*>(b)->v ? 0 : 1;
}

// Makes a recognisable value from a number; the pointer is only compared, never followed. val(0)
// is null, which is also what insert and delete return when there was no entry, so tests that
// check those results use numbers from 1 up.
void* val(uintptr_t v) { return reinterpret_cast<void*>(v); }

std::string stats_text(const XHashTable* t) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    // The memory stream sets buf and len reliably only on a flush or close, so the stream is
    // closed before they are read. The buffer then belongs to the caller, who copies it and
    // releases it with free.
    xhashtable_stats(t, f);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Finds a key's slot from its entry's distance to the start of the entries array. It makes a real
// lookup, so it adds to the table's access and probe counters, which matters in tests that check
// them. A missing key is recorded as a failure and gives ~0u, which matches no expected slot.
uint32_t slot_of(XHashTable* t, const Key& k) {
    XHashEntry* e = xhashtable_lookup(t, &k);
    EXPECT_NE(e, nullptr);
    return e ? static_cast<uint32_t>(e - t->entries) : ~0u;
}

// The slot count is the smallest power of two that holds the request, but at least 16: 15 gives
// 16, 17 gives 32, 1025 gives 2048. No room is added for the load rule, so a table made for 16
// elements still grows at its 16th insertion.
TEST(XHashTable, SizingRule) {
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 16},     {15, 16},     {16, 16},   {17, 32},
                                                   {32, 32},    {33, 64},     {1000, 1024}, {1024, 1024},
                                                   {1025, 2048}, {65536, 65536}};
    for (auto [n, slots] : cases) {
        XHashTable* t = xhashtable_new(n, nullptr, hash_identity, nullptr, compare_keys);
        EXPECT_EQ(t->alloc, slots) << n;
        EXPECT_EQ(t->count, 0u);
        EXPECT_EQ(t->ndeleted, 0u);
        EXPECT_EQ(t->ownArena, 1);
        // A slot is empty when its key is null. Searches stop at such a slot, so a new table must
        // start with null keys and no deletion marks.
        for (uint32_t s = 0; s < t->alloc; s++) {
            ASSERT_EQ(t->entries[s].key, nullptr);
            ASSERT_EQ(t->deleted[s], 0);
        }
        xhashtable_free(t);
    }
}

TEST(XHashTable, WithoutSecondHashProbingIsLinear) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_constant3, nullptr, compare_keys);
    Key k[4] = {{10}, {11}, {12}, {13}};
    for (Key& key : k)
        xhashtable_insert(t, &key, &key);
    // All four keys collide at slot 3 and move on one slot at a time, giving 3, 4, 5, 6 in
    // insertion order.
    for (int j = 0; j < 4; j++)
        EXPECT_EQ(slot_of(t, k[j]), 3u + j);
    xhashtable_free(t);
}

// An odd step shares no factor with a power-of-two slot count, so a search reaches every slot
// before repeating. A plain step of 4 from slot 3 in 16 slots would see only 3, 7, 11 and 15, and
// could miss a free slot.
TEST(XHashTable, StepIsAlwaysOdd) {
    // A second hash of 0 gives step 1.
    XHashTable* t = xhashtable_new(16, nullptr, hash_constant3, hash_zero, compare_keys);
    Key a{1}, b{2}, c{3};
    xhashtable_insert(t, &a, &a);
    xhashtable_insert(t, &b, &b);
    xhashtable_insert(t, &c, &c);
    EXPECT_EQ(slot_of(t, a), 3u);
    EXPECT_EQ(slot_of(t, b), 4u);
    EXPECT_EQ(slot_of(t, c), 5u);
    xhashtable_free(t);

    // A second hash of 4 gives step 5: slots 3, 8, 13, 2 (18 mod 16).
    t = xhashtable_new(16, nullptr, hash_constant3, hash_four, compare_keys);
    Key d{4};
    for (Key* k : {&a, &b, &c, &d})
        xhashtable_insert(t, k, k);
    EXPECT_EQ(slot_of(t, a), 3u);
    EXPECT_EQ(slot_of(t, b), 8u);
    EXPECT_EQ(slot_of(t, c), 13u);
    EXPECT_EQ(slot_of(t, d), 2u);
    xhashtable_free(t);
}

TEST(XHashTable, SixteenthInsertionDoublesTheTable) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    // The table keeps the addresses of the keys, so the vector gets its full size first; a later
    // reallocation would leave the stored pointers dangling.
    std::vector<Key> keys(16);
    for (uint32_t j = 0; j < 16; j++)
        keys[j].v = j;
    for (uint32_t j = 0; j < 15; j++)
        xhashtable_insert(t, &keys[j], val(j + 100));
    // 14 live entries are not more than 0.9 x 16 = 14.4: the 15th insertion stayed at 16.
    EXPECT_EQ(t->alloc, 16u);
    EXPECT_EQ(t->count, 15u);
    EXPECT_EQ(t->bytesLeaked, 0);
    XHashEntry* old_entries = t->entries;

    // 15 are more: the 16th doubles the table before the key is stored.
    EXPECT_EQ(xhashtable_insert(t, &keys[15], val(115)), nullptr);
    EXPECT_EQ(t->alloc, 32u);
    EXPECT_EQ(t->count, 16u);
    EXPECT_EQ(t->ndeleted, 0u);
    // Growth allocates new arrays, so an entry pointer taken from an earlier lookup no longer
    // refers to the table's current slots.
    EXPECT_NE(t->entries, old_entries);
    // The old arrays stay in the arena and are counted as leaked: 16 slots at 9 bytes each make
    // 144.
    EXPECT_EQ(t->bytesLeaked, 144);
    for (uint32_t j = 0; j < 16; j++) {
        XHashEntry* e = xhashtable_lookup(t, &keys[j]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->key, &keys[j]);
        EXPECT_EQ(e->value, val(j + 100));
    }
    // 16 searches of one probe each were counted before the lookups above; the
    // re-insertions of the growth are not counted.
    EXPECT_EQ(t->accesses, 32u);
    EXPECT_EQ(t->probes, 32u);
    xhashtable_free(t);
}

TEST(XHashTable, GrowthReportReadsTheNominalSizes) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    std::vector<Key> keys(16);
    for (uint32_t j = 0; j < 16; j++) {
        keys[j].v = j;
        xhashtable_insert(t, &keys[j], &keys[j]);
    }
    // The report counts 9 bytes a slot: 32 x 9 = 288 in total and 16 x 9 = 144 leaked. That is not
    // the real memory use on a 64-bit platform, where the two pointers of an entry alone take 16
    // bytes.
    EXPECT_EQ(stats_text(t),
              " 16 entries (16 valid) of 32 slots (50.0% full)\n"
              " 16 probes in 16 accesses (avg 1.0 p/a)\n"
              " 288 bytes total, 144 bytes leaked\n");
    xhashtable_free(t);
}

TEST(XHashTable, ManyDeletionsRebuildAtTheSameSize) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    std::vector<Key> keys(16);
    for (uint32_t j = 0; j < 16; j++)
        keys[j].v = j;
    for (uint32_t j = 0; j < 15; j++)
        xhashtable_insert(t, &keys[j], &keys[j]);
    // Deletion only marks the slot and never shrinks or rebuilds the table, so the ten marked
    // slots still count as used when the next insertion applies the load rule.
    for (uint32_t j = 0; j < 10; j++)
        EXPECT_EQ(xhashtable_delete(t, &keys[j]), &keys[j]);
    EXPECT_EQ(t->count, 5u);
    EXPECT_EQ(t->ndeleted, 10u);
    XHashEntry* entries = t->entries;
    // Taken before the insertion that rebuilds, so that the arena position and both counters can
    // be compared afterwards.
    char* arena_pos = t->arena->free_pos;
    const uint32_t accesses = t->accesses, probes = t->probes;
    // 15 insertions and 10 deletions, each counted as one search.
    EXPECT_EQ(accesses, 25u);

    // 15 of 16 slots in use, 5 of them live: rebuilt in place, not grown.
    Key fresh{20};
    EXPECT_EQ(xhashtable_insert(t, &fresh, &fresh), nullptr);
    EXPECT_EQ(t->alloc, 16u);
    EXPECT_EQ(t->ndeleted, 0u);
    EXPECT_EQ(t->count, 6u);
    EXPECT_EQ(t->entries, entries);
    EXPECT_EQ(t->bytesLeaked, 0);
    // The scratch copies went back to the arena.
    EXPECT_EQ(t->arena->free_pos, arena_pos);
    EXPECT_EQ(t->arena->mark_record, nullptr);
    // Only the insertion's own search is counted: slot 4 is empty after the rebuild.
    EXPECT_EQ(t->accesses, accesses + 1);
    EXPECT_EQ(t->probes, probes + 1);
    EXPECT_EQ(slot_of(t, fresh), 4u);
    // The rebuild dropped the ten deleted keys for good and kept keys 10 to 14.
    for (uint32_t j = 0; j < 15; j++)
        EXPECT_EQ(xhashtable_lookup(t, &keys[j]) != nullptr, j >= 10) << j;
    // The accesses are 25 + 1 insertion + 1 slot_of + 15 lookups = 42. The one extra probe comes
    // from looking up the deleted key 4: slot 4 now holds key 20, so the search goes on to the
    // empty slot 5. With nothing leaked, the line on bytes is absent.
    EXPECT_EQ(stats_text(t),
              " 6 entries (6 valid) of 16 slots (37.5% full)\n"
              " 43 probes in 42 accesses (avg 1.0 p/a)\n");
    xhashtable_free(t);
}

TEST(XHashTable, InsertionReusesTheFirstDeletedSlotOnItsPath) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_constant3, nullptr, compare_keys);
    Key a{1}, b{2}, c{3};
    xhashtable_insert(t, &a, &a);  // slot 3
    xhashtable_insert(t, &b, &b);  // slot 4
    xhashtable_insert(t, &c, &c);  // slot 5
    xhashtable_delete(t, &a);
    xhashtable_delete(t, &b);
    EXPECT_EQ(t->ndeleted, 2u);
    // The old key and value stay in a deleted slot.
    EXPECT_EQ(t->entries[3].key, &a);
    EXPECT_EQ(t->deleted[3], 1);

    // The search for b passes the deleted slots 3 and 4 and the live c in slot 5, and ends at the
    // empty slot 6. It must go that far, because a live b could lie beyond a deleted slot. The old
    // b in slot 4 does not count as a match, so the result is null and b goes into slot 3.
    EXPECT_EQ(xhashtable_insert(t, &b, val(7)), nullptr);
    EXPECT_EQ(slot_of(t, b), 3u);
    EXPECT_EQ(t->ndeleted, 1u);
    EXPECT_EQ(t->deleted[3], 0);
    EXPECT_EQ(t->deleted[4], 1);
    EXPECT_EQ(t->count, 2u);
    // Slot 3 was overwritten by b, and the search goes on past the mark in slot 4 and past c
    // before it ends at slot 6.
    EXPECT_EQ(xhashtable_lookup(t, &a), nullptr);
    xhashtable_free(t);
}

TEST(XHashTable, EqualKeyReplacesOnlyTheValue) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    Key first{42}, second{42};
    EXPECT_EQ(xhashtable_insert(t, &first, val(1)), nullptr);
    // Inserting an equal key returns the value it replaces. The table goes on pointing to first,
    // so first must outlive the entry while second may go away.
    EXPECT_EQ(xhashtable_insert(t, &second, val(2)), val(1));
    EXPECT_EQ(xhashtable_count(t), 1u);
    XHashEntry* e = xhashtable_lookup(t, &second);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, &first);
    EXPECT_EQ(e->value, val(2));
    xhashtable_free(t);
}

TEST(XHashTable, LookupGivesTheSlotForInPlaceUpdates) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    Key k{5}, probe{5}, absent{6};
    xhashtable_insert(t, &k, val(1));
    XHashEntry* e = xhashtable_lookup(t, &probe);
    ASSERT_NE(e, nullptr);
    // The result points into the table's own array, not to a copy, so a write through it changes
    // the stored value.
    EXPECT_EQ(e, &t->entries[5]);
    e->value = val(9);
    EXPECT_EQ(xhashtable_lookup(t, &k)->value, val(9));
    EXPECT_EQ(xhashtable_lookup(t, &absent), nullptr);
    xhashtable_free(t);
}

TEST(XHashTable, DeleteAbsentAndTwice) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    Key k{5}, other{6};
    xhashtable_insert(t, &k, val(3));
    EXPECT_EQ(xhashtable_delete(t, &other), nullptr);
    EXPECT_EQ(t->count, 1u);
    EXPECT_EQ(t->ndeleted, 0u);
    EXPECT_EQ(xhashtable_delete(t, &k), val(3));
    // The key pointer is still in the slot, but the deletion mark keeps it from matching, so a
    // second delete changes neither counter.
    EXPECT_EQ(xhashtable_delete(t, &k), nullptr);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(t->ndeleted, 1u);
    xhashtable_free(t);
}

TEST(XHashTable, IteratingAnEmptyTable) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    XHashIter it;
    // Filled with non-null values so that the null checks below prove that first overwrote both
    // fields.
    XHashEntry e{val(1), val(2)};
    EXPECT_EQ(xhashtable_first(t, &it, &e), 0);
    EXPECT_EQ(e.key, nullptr);
    EXPECT_EQ(e.value, nullptr);
    EXPECT_EQ(xhashtable_more(&it), 0);
    xhashtable_free(t);
}

TEST(XHashTable, IterationVisitsLiveEntriesInSlotOrder) {
    // 300 keys in a table made for 100 force growth, so the iteration runs over a table that has
    // been re-hashed and then had every third key deleted.
    XHashTable* t = xhashtable_new(100, nullptr, hash_mixed, hash_mixed2, compare_keys);
    std::vector<Key> keys(300);
    for (uint32_t j = 0; j < keys.size(); j++) {
        keys[j].v = j * 7 + 1;
        xhashtable_insert(t, &keys[j], val(j));
    }
    for (uint32_t j = 0; j < keys.size(); j += 3)
        xhashtable_delete(t, &keys[j]);
    const uint32_t count = xhashtable_count(t);
    EXPECT_EQ(count, 200u);

    std::vector<uint32_t> slots;
    std::map<const void*, void*> seen;
    XHashIter it;
    XHashEntry e;
    for (xhashtable_first(t, &it, &e); xhashtable_more(&it); xhashtable_next(&it, &e)) {
        ASSERT_NE(e.key, nullptr);
        slots.push_back(it.slot);
        seen[e.key] = e.value;
    }
    EXPECT_EQ(slots.size(), count);
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    // Sorted and without equal neighbours means strictly increasing, so no slot is visited twice.
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
    for (uint32_t j = 0; j < keys.size(); j++) {
        auto found = seen.find(&keys[j]);
        if (j % 3 == 0) {
            EXPECT_EQ(found, seen.end());
        } else {
            ASSERT_NE(found, seen.end());
            EXPECT_EQ(found->second, val(j));
        }
    }
    // Past the last entry, next gives 0 and two nulls.
    EXPECT_EQ(xhashtable_next(&it, &e), 0);
    EXPECT_EQ(e.key, nullptr);
    xhashtable_free(t);
}

// Growth and rebuild under a random mix of operations, checked against std::map.
TEST(XHashTable, RandomOperationsMatchAMap) {
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; round++) {
        const bool two_hashes = round % 2 == 0;
        // Requests of 1 to 40 give tables of 16, 32 or 64 slots, too few for the pool of 200 keys.
        // Even rounds probe with a second hash, odd rounds linearly.
        XHashTable* t = xhashtable_new(1 + rng() % 40, nullptr, hash_mixed, two_hashes ? hash_mixed2 : nullptr,
                                       compare_keys);
        std::vector<Key> pool(200);
        for (uint32_t j = 0; j < pool.size(); j++)
            pool[j].v = j;
        std::map<uint32_t, uintptr_t> model;
        for (int op = 0; op < 3000; op++) {
            Key& k = pool[rng() % pool.size()];
            // Never 0, so that a null result can only mean that the key was absent.
            const uintptr_t v = rng() % 1000 + 1;
            if (rng() % 3 == 0) {
                auto it = model.find(k.v);
                void* got = xhashtable_delete(t, &k);
                EXPECT_EQ(got, it == model.end() ? nullptr : val(it->second));
                if (it != model.end())
                    model.erase(it);
            } else {
                // The model is searched before its own update below, so that the value returned by
                // the table is compared with the previous one.
                auto it = model.find(k.v);
                void* got = xhashtable_insert(t, &k, val(v));
                EXPECT_EQ(got, it == model.end() ? nullptr : val(it->second));
                model[k.v] = v;
            }
            ASSERT_EQ(xhashtable_count(t), model.size());
            // The invariant that ends every unsuccessful search: live and deleted slots together
            // leave at least one slot empty. With 16 slots, at most 15 may be in use.
            ASSERT_LE(t->count + t->ndeleted, t->alloc - 1);
        }
        for (auto& [kv, v] : model) {
            Key probe{kv};
            XHashEntry* e = xhashtable_lookup(t, &probe);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->value, val(v));
        }
        xhashtable_free(t);
    }
}

// A table frees its arena only if it created that arena itself. One given by the caller stays the
// caller's, and is freed here after the table.
TEST(XHashTable, TableInAGivenArenaLeavesTheArenaAlone) {
    Arena* a = arena_new();
    XHashTable* t = xhashtable_new(20, a, hash_identity, nullptr, compare_keys);
    EXPECT_EQ(t->arena, a);
    EXPECT_EQ(t->ownArena, 0);
    // Read after the table is created, so that only the effect of xhashtable_free is compared.
    ArenaChunk* free_head = arena_free_list();
    xhashtable_free(t);
    EXPECT_EQ(arena_free_list(), free_head);
    arena_free(a);

    XHashTable* own = xhashtable_new(20, nullptr, hash_identity, nullptr, compare_keys);
    // Saved before the free, because the table must not be read afterwards. The freed arena's
    // chunk then has to be at the head of the free list.
    Arena* own_arena = own->arena;
    xhashtable_free(own);
    EXPECT_EQ(arena_free_list(), &own_arena->chunk);
}

TEST(XHashTable, StatisticsWithoutAccesses) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    // With no accesses the average is reported as 0.0 and not as the result of a division by zero.
    EXPECT_EQ(stats_text(t),
              " 0 entries (0 valid) of 16 slots (0.0% full)\n"
              " 0 probes in 0 accesses (avg 0.0 p/a)\n");
    Key a{0}, b{16};  // same first slot
    xhashtable_insert(t, &a, &a);
    xhashtable_insert(t, &b, &b);
    xhashtable_delete(t, &a);
    // Keys 0 and 16 share slot 0, so the probes are 1 for a, 2 for b and 1 for the deletion: 4 in
    // 3 accesses. The entry count includes the deleted slot, but the percentage covers only live
    // ones: 1 of 16 is 6.25, printed as 6.2.
    EXPECT_EQ(stats_text(t),
              " 2 entries (1 valid) of 16 slots (6.2% full)\n"
              " 4 probes in 3 accesses (avg 1.3 p/a)\n");
    xhashtable_free(t);
}

// --- stops ---------------------------------------------------------------------------

const auto kAbort = ::testing::KilledBySignal(SIGABRT);

// Builds a regular expression to be found in the stderr output. The condition goes in unescaped,
// so it must hold no special characters, and it must match the source text of the assertion
// exactly, including parameter names. The comma after it keeps "t" from matching "tab && key".
std::string stop(const std::string& condition) {
    return "Assertion failed: " + condition + ", file xhashtable\\.cpp, line [0-9]+";
}

TEST(XHashTableDeathTest, CreationPreconditions) {
    EXPECT_EXIT(xhashtable_new(0, nullptr, hash_identity, nullptr, compare_keys), kAbort, stop("nelements > 0"));
    // Only the first hash and the comparison are required; a null second hash is valid and means
    // linear probing.
    EXPECT_EXIT(xhashtable_new(4, nullptr, nullptr, nullptr, compare_keys), kAbort, stop("hashFunc1 && compareFunc"));
    EXPECT_EXIT(xhashtable_new(4, nullptr, hash_identity, nullptr, nullptr), kAbort, stop("hashFunc1 && compareFunc"));
}

TEST(XHashTableDeathTest, NullTableOrKey) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    Key k{1};
    XHashIter it;
    XHashEntry e;
    EXPECT_EXIT(xhashtable_lookup(nullptr, &k), kAbort, stop("tab && key"));
    EXPECT_EXIT(xhashtable_lookup(t, nullptr), kAbort, stop("tab && key"));
    EXPECT_EXIT(xhashtable_insert(t, nullptr, nullptr), kAbort, stop("tab && key"));
    EXPECT_EXIT(xhashtable_delete(nullptr, &k), kAbort, stop("tab && key"));
    EXPECT_EXIT(xhashtable_count(nullptr), kAbort, stop("t"));
    EXPECT_EXIT(xhashtable_free(nullptr), kAbort, stop("t"));
    EXPECT_EXIT(xhashtable_first(t, nullptr, &e), kAbort, stop("t && i && e"));
    EXPECT_EXIT(xhashtable_first(t, &it, nullptr), kAbort, stop("t && i && e"));
    EXPECT_EXIT(xhashtable_next(&it, nullptr), kAbort, stop("i && e"));
    EXPECT_EXIT(xhashtable_more(nullptr), kAbort, stop("i"));
    EXPECT_EXIT(xhashtable_stats(nullptr, stderr), kAbort, stop("tab"));
    xhashtable_free(t);
}

TEST(XHashTableDeathTest, BrokenSlotCountAndStep) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, hash_identity, compare_keys);
    Key k{1};
    // The statement runs in a child process, so the changed slot count is lost with it and the
    // parent's table can still be used and freed.
    EXPECT_EXIT(
        {
            t->alloc = 0;
            xhashtable_insert(t, &k, &k);
        },
        kAbort, stop("tab->alloc"));
    // The smallest odd step is 1, and 1 < 1 is false, so the check stops the search.
    EXPECT_EXIT(
        {
            t->alloc = 1;  // no odd step below 1
            xhashtable_lookup(t, &k);
        },
        kAbort, stop("i2 > 0 && i2 < alloc"));
    xhashtable_free(t);
}

TEST(XHashTableDeathTest, SearchOfAFullTableIsAnInternalError) {
    XHashTable* t = xhashtable_new(16, nullptr, hash_identity, nullptr, compare_keys);
    std::vector<Key> keys(16);
    for (uint32_t j = 0; j < 16; j++) {
        keys[j].v = j;
        // Corrupt the table: every slot live, bypassing the load rule.
        t->entries[j].key = &keys[j];
    }
    Key absent{99};
    // Key 99 starts at slot 3 (99 mod 16) and meets 16 live, unequal keys with no empty slot to
    // stop at. The probe limit ends what would otherwise be an endless loop, and a line naming the
    // internal error comes before the assertion text.
    EXPECT_EXIT(xhashtable_lookup(t, &absent), kAbort,
                "^internal error xhashtable\\.cpp:[0-9]+\nAssertion failed: n < alloc, file xhashtable\\.cpp");
    xhashtable_free(t);
}

}  // namespace
