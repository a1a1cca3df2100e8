// Arena: layout of chunks and blocks, the free chunk list, marks, and the out-of-memory stop.
//
// Addresses are checked relative to the start of the chunk that holds them. The arena
// record and chunk header are made of host pointers, so their sizes are sizeof(Arena) and
// sizeof(ArenaChunk) here (7 and 2 words).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/arena.h"

namespace {

const size_t kRecord = sizeof(Arena);        // first block of a new arena
const size_t kHeader = sizeof(ArenaChunk);   // first block of an appended chunk

char* base(const void* p) { return static_cast<char*>(const_cast<void*>(p)); }
ptrdiff_t offset(const void* chunk, const void* p) { return base(p) - base(chunk); }

std::vector<size_t> system_requests;
void* counting_malloc(size_t n) {
    system_requests.push_back(n);
    return std::malloc(n);
}
void* refusing_malloc(size_t) { return nullptr; }

// Every test starts with an empty free chunk list and counts what it asks of the system.
class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        arena_discard_free_list();
        system_requests.clear();
        previous_ = arena_set_system_alloc(counting_malloc);
    }
    void TearDown() override {
        arena_set_system_alloc(previous_);
        arena_discard_free_list();
    }
    std::vector<ArenaChunk*> free_list() {
        std::vector<ArenaChunk*> v;
        for (ArenaChunk* c = arena_free_list(); c != nullptr; c = c->next)
            v.push_back(c);
        return v;
    }
    ArenaSystemAlloc previous_ = nullptr;
};

TEST_F(ArenaTest, NewArenaLivesAtTheStartOfAStandardChunk) {
    Arena* a = arena_new();
    EXPECT_EQ(static_cast<void*>(a), static_cast<void*>(&a->chunk));
    EXPECT_EQ(a->current, &a->chunk);
    EXPECT_EQ(arena_chunk_capacity(&a->chunk), 12288u);
    EXPECT_EQ(ARENA_CHUNK_CAPACITY, 0x3000u);
    EXPECT_EQ(offset(a, a->free_pos), static_cast<ptrdiff_t>(kRecord));
    EXPECT_EQ(a->limit, a->chunk.end);
    EXPECT_EQ(a->mark_chunk, nullptr);
    EXPECT_EQ(a->mark_record, nullptr);
    ASSERT_EQ(system_requests.size(), 1u);
    EXPECT_EQ(system_requests[0], kRecord + 12288 + ARENA_CHUNK_SLACK);
    arena_free(a);
}

TEST_F(ArenaTest, TenOneByteAllocationsAreFourBytesApart) {
    Arena* a = arena_new();
    for (int k = 0; k < 10; k++) {
        void* p = arena_alloc(a, 1);
        EXPECT_EQ(offset(a, p), static_cast<ptrdiff_t>(kRecord + 4 * k)) << k;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    }
    arena_free(a);
}

TEST_F(ArenaTest, RequestsRoundUpToFourAndZeroDoesNotAdvance) {
    Arena* a = arena_new();
    char* p1 = static_cast<char*>(arena_alloc(a, 5));
    char* p2 = static_cast<char*>(arena_alloc(a, 0));
    char* p3 = static_cast<char*>(arena_alloc(a, 0));
    char* p4 = static_cast<char*>(arena_alloc(a, 4));
    char* p5 = static_cast<char*>(arena_alloc(a, 3));
    EXPECT_EQ(p2 - p1, 8);
    EXPECT_EQ(p3, p2);
    EXPECT_EQ(p4, p2);
    EXPECT_EQ(p5 - p4, 4);
    arena_free(a);
}

TEST_F(ArenaTest, LargeRequestGetsItsSizePlusAStandardCapacity) {
    Arena* a = arena_new();
    char* big = static_cast<char*>(arena_alloc(a, 20000));
    ArenaChunk* c = a->current;
    EXPECT_NE(c, &a->chunk);
    EXPECT_EQ(a->chunk.next, c);
    EXPECT_EQ(arena_chunk_capacity(c), 20000u + 12288u);
    EXPECT_EQ(offset(c, big), static_cast<ptrdiff_t>(kHeader));
    ASSERT_EQ(system_requests.size(), 2u);
    EXPECT_EQ(system_requests[1], kRecord + 20000 + 12288 + ARENA_CHUNK_SLACK);
    // A following small request is served from the same chunk, right behind the big block.
    char* small = static_cast<char*>(arena_alloc(a, 100));
    EXPECT_EQ(a->current, c);
    EXPECT_EQ(small, big + 20000);
    EXPECT_EQ(system_requests.size(), 2u);
    arena_free(a);
}

TEST_F(ArenaTest, RequestThatDoesNotFitStartsANewChunk) {
    Arena* a = arena_new();
    // Leave exactly 100 bytes in the first chunk.
    arena_alloc(a, 12288 - 100);
    EXPECT_EQ(a->limit - a->free_pos, 100);
    char* left_at = a->free_pos;
    char* p = static_cast<char*>(arena_alloc(a, 104));
    ArenaChunk* c = a->current;
    EXPECT_NE(c, &a->chunk);
    EXPECT_EQ(arena_chunk_capacity(c), 12288u);
    EXPECT_EQ(offset(c, p), static_cast<ptrdiff_t>(kHeader));
    // The rest of the old chunk stays unused: a request that would have fit there goes to
    // the new chunk.
    char* q = static_cast<char*>(arena_alloc(a, 8));
    EXPECT_EQ(q, p + 104);
    EXPECT_NE(q, left_at);
    // An appended chunk's usable space starts after its two-word header, so it holds more
    // than its capacity.
    EXPECT_EQ(a->limit - (base(c) + kHeader), static_cast<ptrdiff_t>(12288 + kRecord - kHeader));
    arena_free(a);
}

TEST_F(ArenaTest, FreedChunksAreReusedBeforeAskingTheSystem) {
    Arena* a = arena_new();
    arena_alloc(a, 100);
    arena_free(a);
    EXPECT_EQ(arena_free_list(), &a->chunk);
    size_t asked = system_requests.size();

    Arena* b = arena_new();
    EXPECT_EQ(static_cast<void*>(b), static_cast<void*>(a));
    EXPECT_EQ(system_requests.size(), asked);
    EXPECT_EQ(arena_free_list(), nullptr);
    EXPECT_EQ(offset(b, arena_alloc(b, 1)), static_cast<ptrdiff_t>(kRecord));
    arena_free(b);
}

TEST_F(ArenaTest, FreeListIsFirstFitAndAFreedLargeChunkCanStartAnArena) {
    Arena* a = arena_new();
    arena_alloc(a, 20000);
    ArenaChunk* a0 = &a->chunk;
    ArenaChunk* a1 = a->current;
    arena_free(a);
    // The whole chain goes onto the list in chain order.
    EXPECT_EQ(free_list(), (std::vector<ArenaChunk*>{a0, a1}));
    size_t asked = system_requests.size();

    // A 20000-byte request skips the standard chunk and takes the large one.
    Arena* b = arena_new();
    EXPECT_EQ(&b->chunk, a0);
    void* p = arena_alloc(b, 20000);
    EXPECT_EQ(b->current, a1);
    EXPECT_EQ(offset(a1, p), static_cast<ptrdiff_t>(kHeader));
    EXPECT_EQ(system_requests.size(), asked);
    arena_free(b);
    EXPECT_EQ(free_list(), (std::vector<ArenaChunk*>{a0, a1}));

    // With the standard chunk taken, the large one serves as a new arena's first chunk.
    Arena* c = arena_new();
    Arena* d = arena_new();
    EXPECT_EQ(&c->chunk, a0);
    EXPECT_EQ(&d->chunk, a1);
    EXPECT_EQ(arena_chunk_capacity(&d->chunk), 20000u + 12288u);
    EXPECT_EQ(d->limit, a1->end);
    EXPECT_EQ(system_requests.size(), asked);
    arena_free(d);
    arena_free(c);
}

TEST_F(ArenaTest, ReleaseReturnsToTheMarkRecordAndFreesSpilledChunks) {
    Arena* a = arena_new();
    arena_alloc(a, 40);
    char* mark_at = a->free_pos;
    arena_mark(a);
    EXPECT_EQ(a->mark_record, mark_at);
    EXPECT_EQ(a->mark_chunk, &a->chunk);
    EXPECT_EQ(offset(a, a->free_pos), static_cast<ptrdiff_t>(kRecord + 40 + 2 * sizeof(void*)));

    std::vector<ArenaChunk*> chain;
    for (int k = 0; k < 10; k++) {
        arena_alloc(a, 5000);
        if (chain.empty() || chain.back() != a->current)
            chain.push_back(a->current);
    }
    ASSERT_GE(chain.size(), 4u);  // the first chunk, then three or more spilled
    std::vector<ArenaChunk*> spilled(chain.begin() + 1, chain.end());

    arena_release(a);
    EXPECT_EQ(a->mark_chunk, nullptr);
    EXPECT_EQ(a->mark_record, nullptr);
    EXPECT_EQ(a->current, &a->chunk);
    EXPECT_EQ(free_list(), spilled);
    EXPECT_EQ(arena_alloc(a, 8), mark_at);

    // Spilling again reuses the freed chunks in order, without asking the system.
    size_t asked = system_requests.size();
    arena_alloc(a, 12280);  // more than the first chunk has left
    EXPECT_EQ(a->current, spilled[0]);
    EXPECT_EQ(system_requests.size(), asked);
    arena_free(a);
}

TEST_F(ArenaTest, ReleaseWithinOneChunkKeepsTheFreeList) {
    Arena* a = arena_new();
    char* mark_at = a->free_pos;
    arena_mark(a);
    arena_alloc(a, 100);
    arena_release(a);
    EXPECT_EQ(arena_free_list(), nullptr);
    EXPECT_EQ(a->free_pos, mark_at);
    arena_free(a);
}

TEST_F(ArenaTest, NestedMarksReleaseLastInFirstOut) {
    Arena* a = arena_new();
    char* outer = a->free_pos;
    arena_mark(a);
    arena_alloc(a, 12);
    char* inner = a->free_pos;
    arena_mark(a);
    arena_alloc(a, 30000);  // spills into a large chunk
    ArenaChunk* large = a->current;

    arena_release(a);
    EXPECT_EQ(a->free_pos, inner);
    EXPECT_EQ(a->mark_record, outer);
    EXPECT_EQ(arena_free_list(), large);
    arena_release(a);
    EXPECT_EQ(a->free_pos, outer);
    EXPECT_EQ(a->mark_record, nullptr);
    EXPECT_EQ(arena_alloc(a, 4), outer);
    arena_free(a);
}

TEST_F(ArenaTest, CallocClearsOnlyTheRequestedBytes) {
    Arena* a = arena_new();
    char* at = a->free_pos;
    std::memset(at, 0xAB, 8);
    char* p = static_cast<char*>(arena_calloc(a, 0));
    EXPECT_EQ(p, at);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(static_cast<unsigned char>(p[k]), 0xABu);
    char* q = static_cast<char*>(arena_calloc(a, 5));
    EXPECT_EQ(q, at);
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(q[k], 0);
    for (int k = 5; k < 8; k++)
        EXPECT_EQ(static_cast<unsigned char>(q[k]), 0xABu);
    EXPECT_EQ(a->free_pos, at + 8);
    arena_free(a);
}

TEST_F(ArenaTest, AlignedAllocationPadsOnlyWhenNeeded) {
    Arena* a = arena_new();
    void* p = arena_alloc_aligned(a, 16, 8);
    EXPECT_EQ(offset(a, p), static_cast<ptrdiff_t>(kRecord));  // already aligned: no gap
    arena_alloc(a, 4);
    char* q = static_cast<char*>(arena_alloc_aligned(a, 16, 8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 8, 0u);
    EXPECT_EQ(offset(a, q), static_cast<ptrdiff_t>(kRecord + 16 + 8));
    // Padding that would not fit goes to a new chunk, whose payload is 16-byte aligned.
    arena_alloc(a, static_cast<size_t>(a->limit - a->free_pos) - 4);
    char* r = static_cast<char*>(arena_alloc_aligned(a, 4, 8));
    EXPECT_EQ(offset(a->current, r), static_cast<ptrdiff_t>(kHeader));
    char* z = static_cast<char*>(arena_calloc_aligned(a, 12, 16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % 16, 0u);
    arena_free(a);
}

TEST_F(ArenaTest, OutOfMemoryStopsWithStatusMinusOne) {
    const std::string standard = std::to_string(kRecord + 12288 + ARENA_CHUNK_SLACK);
    EXPECT_EXIT(
        {
            arena_set_system_alloc(refusing_malloc);
            arena_new();
        },
        ::testing::ExitedWithCode(255), "^Arena: Malloc could not allocate " + standard + " bytes of memory\\.\n$");

    const std::string large = std::to_string(kRecord + 100000 + 12288 + ARENA_CHUNK_SLACK);
    Arena* a = arena_new();
    EXPECT_EXIT(
        {
            arena_set_system_alloc(refusing_malloc);
            arena_alloc(a, 100000);
        },
        ::testing::ExitedWithCode(255), "^Arena: Malloc could not allocate " + large + " bytes of memory\\.\n$");
    arena_free(a);
}

TEST_F(ArenaTest, ReleaseWithoutMarkIsAPreconditionFailure) {
    Arena* a = arena_new();
    EXPECT_EXIT(arena_release(a), ::testing::KilledBySignal(SIGABRT),
                "Assertion failed: a && a->mark_record, file arena\\.cpp, line [0-9]+");
    arena_free(a);
}

}  // namespace
