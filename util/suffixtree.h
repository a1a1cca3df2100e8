// SuffixTree: every suffix of a sequence of 32-bit tokens, built online in linear time
// (Ukkonen's construction with suffix links and a canonized active point).
//
// Every token string that occurs more than once is spelled by the path from the root to
// an internal node or into one of its edges; the leaves below an internal node are the
// occurrences of its path label. The compressor builds one tree over the words of the
// text area (one token per program word plus a unique end token) and walks it for
// repeated instruction sequences.
//
// Storage is fixed from the text length: 2 x textLen nodes and 2 x textLen edge records,
// plus the edge table, all in one Arena. Edges are found through a dedicated
// open-addressing table keyed by (first token, start node); each node's outgoing edges
// also form a doubly linked sibling list for walking, newest edge first.
//
// The tree does not copy the text: the caller keeps the token array alive. The last token
// must occur nowhere else, so that every suffix ends in a leaf. A tree is complete when
// suffixtree_new returns and is never changed afterwards; it lives as long as its arena
// (arena_free(tree->ownArena) frees a tree that made its own).
//
// Checks (util/check.h) stop the program on broken preconditions and invariants.
#pragma once

#include <cstdint>
#include <cstdio>

struct Arena;

constexpr int32_t ST_INVALID_NODE = -1;

struct SuffixNode {
    int32_t suffix_link;  // node id, or -1
    int32_t first_edge;   // id of the first edge leaving the node (head of the sibling list), or -1
};

struct SuffixEdge {
    int32_t first_token;  // text[first]; with start_node the edge table's key
    int32_t first;        // index of the label's first token
    int32_t last;         // index of the label's last token (inclusive); textLen - 1 for a leaf edge
    int32_t start_node;   // the node the edge leaves, or -1 while the record is free
    int32_t end_node;     // the node the edge enters
    int32_t id;           // own index in the edges array, fixed when the tree is made
    int32_t next_edge;    // next edge leaving the same node, or -1
    int32_t prev_edge;    // previous one, or -1
    SuffixEdge* free_link;  // next record of the free list (always null: no record is ever freed)
};

// One slot of the edge table: the key (start node, first token) and the edge it finds.
struct SuffixEdgeSlot {
    int32_t start_node;
    int32_t first_token;
    int32_t edge;  // edge id; -1: empty; -2: deleted (a mark that a later insertion reuses)
};

// The edge table: open addressing over a power of two of slots, in one of two ways.
//
// Generic (for the statistics): the probing, growth and counters of the generic hash table
// (util/xhashtable.h) with the tree's hash functions: 16 slots up to 16 keys, else the
// smallest power of two at least textLen; double hashing with first slot (first token +
// start node) and odd step (first token XOR start node); a split deletes its edge,
// leaving a mark, and enters it again; before each insertion, beyond 90% of the slots in
// use, the table doubles when more than half are live, else it is rebuilt at its size.
//
// Fast: linear probing from the high bits of (start node, first token) times a 64-bit odd
// constant, at least 16 and 4 x textLen slots, so it is at most half full with every edge
// and never grows; entries are never removed, as a split keeps the key of the edge it
// shortens.
struct SuffixEdgeTable {
    SuffixEdgeSlot* slots;  // alloc slots
    uint32_t alloc;         // a power of two, at least 16
    uint32_t shift;         // fast: 64 - log2(alloc)
    uint32_t loadLimit;     // generic: 90% of alloc, rounded down: the entries and marks an insertion leaves alone
    uint32_t count;         // live entries
    uint32_t ndeleted;      // generic: slots with a deletion mark
    uint32_t accesses;      // searches: lookups, insertions and deletions
    uint32_t probes;        // slots examined by them
    int32_t bytesLeaked;    // generic: slot storage abandoned by growth, 9 bytes per slot
    bool generic;
};

// Renders tokens of the text as characters for the dumps: text, token index, count (1),
// output buffer and its size in characters (31; the buffer has room for the terminator).
using SuffixPrintFunc = void (*)(const int32_t* text, int32_t index, int32_t count, char* buf, int32_t size);

struct SuffixTree {
    Arena* arena;            // holds the record and all its arrays
    Arena* ownArena;         // the same arena when the tree made it, else null
    SuffixEdgeTable edgeTable;  // (start_node, first token) -> edge id
    SuffixNode* nodes;       // 2 x textLen
    uint32_t nodeCount;      // nodes in use; node 0 is the root
    SuffixEdge* edges;       // edgeAlloc records
    SuffixEdge* freeEdge;    // always null: a split reshapes its edge in place
    int32_t edgeCount;       // live edges
    uint32_t edgeAlloc;      // 2 x textLen
    int32_t edgesUsed;       // records taken from the edges array so far
    const int32_t* text;
    uint32_t textLen;        // > 0
    SuffixPrintFunc print;   // or null
};

// Iterates the edges leaving one node, in sibling-list order (newest first). At the end
// edge, end_node, first and last are -1.
struct EdgeIter {
    const SuffixTree* tree;
    int32_t edge;
    int32_t src_node;
    int32_t end_node;
    int32_t first;
    int32_t last;
};

// Iterates the node ids 0 .. nodeCount - 1.
struct NodeIter {
    const SuffixTree* tree;
    int32_t node;
};

// Builds the tree of text[0 .. textLen - 1]. With a null arena the tree makes its own.
// With `statistics` the edge table is the generic one, whose figures suffixtree_stats
// prints as the -D lines have always read; the build takes about 1.5 times as long. The
// tree itself (shape, ids, sibling order) is the same either way.
SuffixTree* suffixtree_new(Arena* arena, const int32_t* text, uint32_t textLen, SuffixPrintFunc print,
                           bool statistics = false);

// The live edge leaving `node` whose first token is `token`, or null.
SuffixEdge* suffixtree_find_edge(const SuffixTree* t, int32_t node, int32_t token);
int32_t suffixtree_edge_start(const SuffixTree* t, int64_t eid);
int32_t suffixtree_edge_end(const SuffixTree* t, int64_t eid);

// Checked accessors.
int32_t suffixtree_token(const SuffixTree* t, int64_t ind);
SuffixNode* suffixtree_node(const SuffixTree* t, int64_t n);
SuffixEdge* suffixtree_edge(const SuffixTree* t, int64_t n);
const int32_t* suffixtree_text(const SuffixTree* t);
uint32_t suffixtree_textlen(const SuffixTree* t);

void edge_iter_init(EdgeIter* ei, const SuffixTree* t, int32_t node);
int edge_iter_more(const EdgeIter* i);
void edge_iter_next(EdgeIter* ei);

void node_iter_start(NodeIter* ni, const SuffixTree* t);
int node_iter_more(const NodeIter* i);
void node_iter_next(NodeIter* i);

// " textlen=%d, edges=%d, nodes=%d\n", then the edge table's statistics in the lines of
// xhashtable_stats: " %u entries (%u valid) of %u slots (%2.1f%% full)\n",
// " %u probes in %u accesses (avg %2.1f p/a)\n" and, once the table has grown,
// " %d bytes total, %d bytes leaked\n". Only a tree built with `statistics` gives the
// generic table's figures; the fast table's are in the same lines.
void suffixtree_stats(const SuffixTree* t, FILE* out);

// Debugging dumps; labels are rendered by the print callback (left out without one).
// The edge table, sorted by start node then end node, with labels.
void suffixtree_dump_table(const SuffixTree* t, FILE* out);
// Node by node, the edges of each in walking order, without labels.
void suffixtree_dump_nodes(const SuffixTree* t, FILE* out = stdout);
// The tree in the VCG graph format.
void suffixtree_dump_graph(const SuffixTree* t, FILE* out);
