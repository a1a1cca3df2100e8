// Arena: the region allocator under the Code Compressor and its containers.
//
// Memory is taken by bumping a pointer through large chunks; single blocks are never
// freed. An arena gives memory back in two ways only: everything allocated since the
// newest mark (arena_mark / arena_release, a scratch scope), or the whole arena at once
// (arena_free). Chunks given back are not returned to the system: they go onto one
// process-wide free chunk list, from which every later chunk request draws first (first
// fit), so memory one arena gives back is reused by the next.
//
// Layout. Every chunk starts with a two-word header (ArenaChunk: next-chunk link, end of
// the chunk). An arena's record lives at the very start of its first chunk, so that the
// header is its first two fields. A chunk's capacity is always counted from the end of an
// arena record placed at its start, whether or not the chunk holds one; so any free chunk
// of enough capacity can become the first chunk of a new arena.
//
// Alignment. Every block begins on a multiple of 4 bytes and every request is rounded up
// to a multiple of 4: ten 1-byte requests in a row return addresses 4 bytes apart. A block
// that will hold pointers or 64-bit values needs more on a 64-bit host; ask for it with
// arena_alloc_aligned / arena_calloc_aligned, which pad the free position first (they
// behave exactly like arena_alloc when the free position is already aligned).
//
// Host width. The header and the record are made of host pointers (2 and 7 words), so on a
// 64-bit host they take 16 and 56 bytes; capacities, the 4-byte rounding and the sizes
// reported are plain byte counts on any host. Every block obtained from the system stays
// reachable from a process-wide registry, so arenas kept until exit are not reported as
// leaks.
//
// Not thread-safe: the free chunk list is process-wide state without locking.
#pragma once

#include <cstddef>

// The two-word header at the start of every chunk.
struct ArenaChunk {
    ArenaChunk* next;  // next chunk of the same arena, or next free chunk while on the free list
    char* end;         // one past the chunk's last usable byte
};

// The arena record. Its first member is the first chunk's header.
struct Arena {
    ArenaChunk chunk;       // next-chunk link and chunk end of the first chunk
    ArenaChunk* current;    // the chunk now being filled: the last of the arena's chain
    char* free_pos;         // next free byte in the current chunk, always a multiple of 4
    char* limit;            // end of the current chunk
    ArenaChunk* mark_chunk; // current chunk when the newest mark was set; null: no mark
    void* mark_record;      // the newest mark's record (an ArenaMark, only 4-byte aligned,
                            // so copied in and out); null: no mark
};

// Standard chunk capacity, 12288 bytes.
constexpr size_t ARENA_CHUNK_CAPACITY = 0x3000;
// Bytes asked of the system beyond the record-sized prefix and the capacity.
constexpr size_t ARENA_CHUNK_SLACK = 16;

// A new, empty arena. Never returns null: out of memory ends the process (see below).
Arena* arena_new();
// An uninitialised block of `size` bytes (rounded up to a multiple of 4), 4-byte aligned.
// A request of 0 returns the free position without advancing it.
void* arena_alloc(Arena* arena, size_t size);
// arena_alloc, then the first `size` bytes cleared (the rounding bytes are not touched).
void* arena_calloc(Arena* arena, size_t size);
// As arena_alloc / arena_calloc, for a block aligned to `align` (a power of two, at most
// 16, at least 4): the free position is first moved up to the alignment, abandoning the
// gap.
void* arena_alloc_aligned(Arena* arena, size_t size, size_t align);
void* arena_calloc_aligned(Arena* arena, size_t size, size_t align);
// Sets a mark: a later arena_release gives back everything allocated from here on,
// the mark's own record included. Marks nest.
void arena_mark(Arena* arena);
// Pops the newest mark (one must be set); chunks appended since go onto the free list.
void arena_release(Arena* arena);
// Puts the arena's whole chain, first chunk to current, onto the free chunk list. The
// arena must not be used again. Nothing is returned to the system.
void arena_free(Arena* arena);

// When the system refuses a chunk, "Arena: Malloc could not allocate %d bytes of memory.\n"
// is written to stderr with the full size asked for, and the process exits with status -1.

// Introspection and test seams; the linker itself uses none of these.
// The head of the process-wide free chunk list (null when empty).
ArenaChunk* arena_free_list();
// The capacity of a chunk, counted from the end of an arena record placed at its start.
size_t arena_chunk_capacity(const ArenaChunk* chunk);
// Hands every chunk on the free list back to the system and empties the list.
void arena_discard_free_list();
// Replaces the function used to obtain chunks from the system (std::malloc by default;
// null restores it). The function must return memory that std::free can release, or null
// to refuse. Returns the previous function.
using ArenaSystemAlloc = void* (*)(size_t);
ArenaSystemAlloc arena_set_system_alloc(ArenaSystemAlloc fn);
