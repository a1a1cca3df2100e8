// Arena allocator: chunk management, bump allocation, marks, the process-wide free list.
//
// Entry points: arena_new, arena_alloc, arena_calloc, arena_mark, arena_release,
// arena_free. Chunks are never returned to the system while the process runs (only the
// test seam arena_discard_free_list does that).
#include "util/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "util/check.h"

// A mark record: the mark chunk and mark record in force before this mark. It is written
// into arena memory that is only 4-byte aligned, so it is always copied in and out with
// memcpy rather than accessed in place.
struct ArenaMark {
    ArenaChunk* prev_chunk;
    void* prev_record;
};

namespace {

// The record-sized prefix from which every chunk's capacity is counted.
constexpr size_t kPrefix = sizeof(Arena);
static_assert(kPrefix % 4 == 0);
static_assert(offsetof(Arena, chunk) == 0, "the chunk header must be the arena's first field");

ArenaChunk* free_list_head = nullptr;
ArenaSystemAlloc system_alloc = std::malloc;

// Every block obtained from the system, so that memory kept to the end of the run stays
// reachable (leak checkers do not report arenas that live until exit). Never destroyed.
std::vector<void*>& system_blocks() {
    static auto* blocks = new std::vector<void*>;
    return *blocks;
}

char* round_up(char* p, size_t align) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((v + (align - 1)) & ~static_cast<uintptr_t>(align - 1));
}

// A chunk of at least n bytes of capacity: first fit from the free list, else fresh.
ArenaChunk* get_chunk(size_t n) {
    for (ArenaChunk** link = &free_list_head; *link != nullptr; link = &(*link)->next) {
        ArenaChunk* c = *link;
        if (arena_chunk_capacity(c) >= n) {
            *link = c->next;
            c->next = nullptr;
            return c;  // it keeps its size
        }
    }
    // A large request gets room for ordinary allocations after it.
    size_t capacity = n > ARENA_CHUNK_CAPACITY ? n + ARENA_CHUNK_CAPACITY : n;
    size_t total = kPrefix + capacity + ARENA_CHUNK_SLACK;
    void* mem = system_alloc(total);
    if (mem == nullptr) {
        std::fprintf(stderr, "Arena: Malloc could not allocate %zu bytes of memory.\n", total);
        std::fflush(stderr);
        std::exit(-1);
    }
    system_blocks().push_back(mem);
    char* base = static_cast<char*>(mem);
    return new (mem) ArenaChunk{nullptr, base + kPrefix + capacity};
}

}  // namespace

size_t arena_chunk_capacity(const ArenaChunk* chunk) {
    return static_cast<size_t>(chunk->end - (reinterpret_cast<const char*>(chunk) + kPrefix));
}

Arena* arena_new() {
    ArenaChunk* c = get_chunk(ARENA_CHUNK_CAPACITY);
    char* end = c->end;
    Arena* a = new (c) Arena{{nullptr, end}, nullptr, nullptr, nullptr, nullptr, nullptr};
    a->current = &a->chunk;
    a->free_pos = round_up(reinterpret_cast<char*>(a) + kPrefix, 4);
    a->limit = end;
    return a;
}

namespace {

// The bump: the block starts at the free position moved up to `align` (4 for every
// ordinary request, so nothing moves). When the rest of the current chunk is too small a
// chunk is appended; what was left in the previous chunk is abandoned until the arena is
// freed or released past it.
void* bump(Arena* a, size_t size, size_t align) {
    BKW_CHECK(a);
    size_t b = (size + 3) & ~static_cast<size_t>(3);
    char* p = round_up(a->free_pos, align);
    if (p > a->limit || static_cast<size_t>(a->limit - p) < b) {
        ArenaChunk* c = get_chunk(b > ARENA_CHUNK_CAPACITY ? b : ARENA_CHUNK_CAPACITY);
        a->current->next = c;
        a->current = c;
        a->free_pos = round_up(reinterpret_cast<char*>(c) + sizeof(ArenaChunk), 4);
        a->limit = c->end;
        // The payload begins right after the header, 16-byte aligned (malloc's alignment
        // plus two words): no request of at most 16-byte alignment pads here.
        p = round_up(a->free_pos, align);
    }
    a->free_pos = p + b;
    return p;
}

}  // namespace

void* arena_alloc(Arena* a, size_t size) { return bump(a, size, 4); }

void* arena_calloc(Arena* a, size_t size) {
    void* p = arena_alloc(a, size);
    std::memset(p, 0, size);
    return p;
}

void* arena_alloc_aligned(Arena* a, size_t size, size_t align) {
    BKW_CHECK(align >= 4 && align <= 16 && (align & (align - 1)) == 0);
    return bump(a, size, align);
}

void* arena_calloc_aligned(Arena* a, size_t size, size_t align) {
    void* p = arena_alloc_aligned(a, size, align);
    std::memset(p, 0, size);
    return p;
}

void arena_mark(Arena* a) {
    void* rec = arena_alloc(a, sizeof(ArenaMark));
    ArenaMark m{a->mark_chunk, a->mark_record};
    std::memcpy(rec, &m, sizeof m);
    a->mark_chunk = a->current;
    a->mark_record = rec;
}

void arena_release(Arena* a) {
    BKW_CHECK(a && a->mark_record);
    ArenaChunk* remembered = a->current;
    ArenaChunk* mark_chunk = a->mark_chunk;
    ArenaMark m;
    std::memcpy(&m, a->mark_record, sizeof m);

    // The mark record is freed along with everything after it.
    a->current = mark_chunk;
    a->free_pos = static_cast<char*>(a->mark_record);
    a->limit = mark_chunk->end;
    a->mark_chunk = m.prev_chunk;
    a->mark_record = m.prev_record;

    // Chunks appended after the mark go, in chain order, onto the front of the free list.
    // The mark chunk's own link is left as it was; the next append overwrites it.
    if (remembered != mark_chunk) {
        remembered->next = free_list_head;
        free_list_head = mark_chunk->next;
    }
}

void arena_free(Arena* a) {
    BKW_CHECK(a);
    a->current->next = free_list_head;
    free_list_head = &a->chunk;
}

ArenaChunk* arena_free_list() { return free_list_head; }

void arena_discard_free_list() {
    while (free_list_head != nullptr) {
        ArenaChunk* c = free_list_head;
        free_list_head = c->next;
        auto& blocks = system_blocks();
        blocks.erase(std::find(blocks.begin(), blocks.end(), static_cast<void*>(c)));
        std::free(c);
    }
}

ArenaSystemAlloc arena_set_system_alloc(ArenaSystemAlloc fn) {
    ArenaSystemAlloc old = system_alloc;
    system_alloc = fn ? fn : std::malloc;
    return old;
}
