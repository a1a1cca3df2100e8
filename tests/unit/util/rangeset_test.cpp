// RangeSet: acceptance and refusal of ranges, growth, and the binary search.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "util/arena.h"
#include "util/rangeset.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Copies the entries below count into a value, so a test can compare the whole set, order
// included, or keep a snapshot across later insertions.
Ranges held(const RangeSet* rs) {
    Ranges r;
    for (uint32_t k = 0; k < rs->count; k++)
        r.emplace_back(rs->starts[k], rs->ends[k]);
    return r;
}

TEST(RangeSet, AcceptsTouchingAndRefusesSharedPositions) {
    RangeSet* rs = rangeset_new(nullptr, 16);
    EXPECT_EQ(rs->count, 0u);
    struct Step {
        uint32_t start, end;
        int accepted;
    };
    // The steps run in this order on one set, so each expected result depends on the ranges
    // accepted before it. Both ends belong to a range: 20 is taken by [10, 20], while 21 is free.
    const Step steps[] = {
        {10, 20, 1},   // empty set
        {21, 30, 1},   // touches [10, 20]
        {5, 9, 1},     // touches [10, 20] from below
        {20, 25, 0},   // shares 20 and 21 to 25
        {0, 100, 0},   // encloses held ranges
        {10, 10, 0},   // same start as a held range
        {31, 31, 1},   // one position, free
    };
    for (const Step& s : steps)
        EXPECT_EQ(rangeset_insert(rs, s.start, s.end), s.accepted) << s.start << ".." << s.end;
    EXPECT_EQ(held(rs), (Ranges{{5, 9}, {10, 20}, {21, 30}, {31, 31}}));
    EXPECT_EQ(rs->count, 4u);
    rangeset_free(rs);
}

TEST(RangeSet, RefusalsLeaveTheSetUnchanged) {
    RangeSet* rs = rangeset_new(nullptr, 0);
    ASSERT_EQ(rangeset_insert(rs, 100, 200), 1);
    ASSERT_EQ(rangeset_insert(rs, 300, 300), 1);
    // The snapshot shows that a refused insertion moves no entry and changes no bound, beyond
    // returning 0.
    const Ranges before = held(rs);
    const std::pair<uint32_t, uint32_t> refused[] = {{150, 160}, {50, 100}, {200, 250}, {90, 210},
                                                     {300, 300}, {299, 301}, {250, 300}, {0, 0xffffffffu}};
    for (auto [s, e] : refused) {
        EXPECT_EQ(rangeset_insert(rs, s, e), 0) << s << ".." << e;
        EXPECT_EQ(held(rs), before);
    }
    EXPECT_EQ(rangeset_insert(rs, 201, 299), 1);  // fills the gap exactly
    EXPECT_EQ(rangeset_insert(rs, 0, 99), 1);
    // The largest 32-bit value is a valid end. Its successor would wrap to 0, so overlap tests
    // must not rely on end + 1.
    EXPECT_EQ(rangeset_insert(rs, 301, 0xffffffffu), 1);
    EXPECT_EQ(held(rs), (Ranges{{0, 99}, {100, 200}, {201, 299}, {300, 300}, {301, 0xffffffffu}}));
    rangeset_free(rs);
}

TEST(RangeSet, SmallSizesGiveSixteen) {
    for (uint32_t siz : {0u, 5u, 16u}) {
        RangeSet* rs = rangeset_new(nullptr, siz);
        EXPECT_EQ(rs->capacity, 16u) << siz;
        rangeset_free(rs);
    }
    RangeSet* rs = rangeset_new(nullptr, 100);
    EXPECT_EQ(rs->capacity, 100u);
    rangeset_free(rs);
}

TEST(RangeSet, SeventeenthRangeDoublesTheCapacity) {
    // The loop below inserts starts 1000, 990 and so on down to 850, each in front of those
    // already held, which fills the 16 places exactly.
    RangeSet* rs = rangeset_new(nullptr, 16);
    // Inserted out of order, so that later ranges shift earlier ones.
    for (uint32_t k = 0; k < 16; k++)
        ASSERT_EQ(rangeset_insert(rs, 1000 - 10 * k, 1000 - 10 * k + 4), 1);
    EXPECT_EQ(rs->capacity, 16u);
    // Kept to show that growth moves the array: a pointer to starts taken before an insertion may
    // be stale after it.
    uint32_t* old_starts = rs->starts;
    ASSERT_EQ(rangeset_insert(rs, 500, 504), 1);
    EXPECT_EQ(rs->capacity, 32u);
    EXPECT_EQ(rs->count, 17u);
    EXPECT_NE(rs->starts, old_starts);
    // 500 is below the 16 held starts, so it comes first, followed by 850 up to 1000 as k counts
    // down.
    Ranges expect{{500, 504}};
    for (int k = 15; k >= 0; k--)
        expect.emplace_back(1000 - 10 * k, 1000 - 10 * k + 4);
    EXPECT_EQ(held(rs), expect);
    rangeset_free(rs);
}

// A hit returns 1 and the index of the value. A miss returns 0 and the index where the value would
// have to go to keep the order: 8 in {3, 7, 9} gives 2, and 10 gives 3, one past the end.
TEST(RangeSet, FindOnSortedArrays) {
    // The odd starting value shows that pos is written even for an empty array, which may be null.
    uint32_t pos = 99;
    EXPECT_EQ(rangeset_find(nullptr, 0, 5, &pos), 0);
    EXPECT_EQ(pos, 0u);
    const uint32_t v[] = {3, 7, 9};
    EXPECT_EQ(rangeset_find(v, 3, 7, &pos), 1);
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(rangeset_find(v, 3, 8, &pos), 0);
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(rangeset_find(v, 3, 10, &pos), 0);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(rangeset_find(v, 3, 1, &pos), 0);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(rangeset_find(v, 3, 3, &pos), 1);
    EXPECT_EQ(pos, 0u);
    // Unsigned comparisons: the largest values sort last.
    const uint32_t big[] = {1, 0x80000000u, 0xfffffffeu};
    EXPECT_EQ(rangeset_find(big, 3, 0xffffffffu, &pos), 0);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(rangeset_find(big, 3, 0x80000000u, &pos), 1);
    EXPECT_EQ(pos, 1u);
}

// Random offers checked against a per-position occupancy map.
TEST(RangeSet, RandomOffersMatchABruteForceModel) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 rng(777);
    for (int round = 0; round < 30; round++) {
        RangeSet* rs = rangeset_new(nullptr, rng() % 8);
        std::vector<bool> used(600, false);
        for (int op = 0; op < 400; op++) {
            // The largest start is 579 and the longest range adds 19, so the largest end is 598
            // and stays inside the 600 entries of used.
            const uint32_t s = rng() % 580;
            // Every third round offers ranges of one to three positions, which leave room for more
            // accepted ranges; the other rounds go up to 20.
            const uint32_t e = s + rng() % (round % 3 == 0 ? 3 : 20);
            bool free = true;
            for (uint32_t p = s; p <= e; p++)
                free = free && !used[p];
            ASSERT_EQ(rangeset_insert(rs, s, e), free ? 1 : 0) << s << ".." << e;
            if (free)
                for (uint32_t p = s; p <= e; p++)
                    used[p] = true;
            // Writing k + 1 < count instead of k < count - 1 matters for an empty set, where the
            // unsigned subtraction would wrap.
            for (uint32_t k = 0; k + 1 < rs->count; k++) {
                ASSERT_LE(rs->starts[k], rs->ends[k]);
                ASSERT_LT(rs->ends[k], rs->starts[k + 1]);
            }
        }
        rangeset_free(rs);
    }
}

TEST(RangeSet, SetInAGivenArenaLeavesTheArenaAlone) {
    Arena* a = arena_new();
    RangeSet* rs = rangeset_new(a, 4);
    EXPECT_EQ(rs->arena, a);
    EXPECT_EQ(rs->ownArena, nullptr);
    // An unchanged list head after rangeset_free shows that the set gave no chunk of the caller's
    // arena back.
    ArenaChunk* head = arena_free_list();
    rangeset_free(rs);
    EXPECT_EQ(arena_free_list(), head);
    arena_free(a);

    RangeSet* own = rangeset_new(nullptr, 4);
    EXPECT_EQ(own->ownArena, own->arena);
    // Saved before the free, because afterwards the set must not be read to find its arena. The
    // arena's chunk then heads the free list.
    Arena* own_arena = own->arena;
    rangeset_free(own);
    EXPECT_EQ(arena_free_list(), &own_arena->chunk);
}

TEST(RangeSetDeathTest, FreeingANullSet) {
    EXPECT_EXIT(rangeset_free(nullptr), ::testing::KilledBySignal(SIGABRT),
                "Assertion failed: rs, file rangeset\\.cpp, line [0-9]+");
}

}  // namespace
