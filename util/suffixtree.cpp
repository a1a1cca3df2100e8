// SuffixTree: Ukkonen's online construction over a token array.
//
// The method (Ukkonen 1995, in the formulation of Nelson's "Fast String Searching With
// Suffix Trees", 1996): the text is read left to right; after prefix i every suffix of
// text[0 .. i] is in the tree. Leaf edges run to the end of the text from the moment they
// are made, so they grow by themselves. The active point (origin node, first, last) is the
// longest suffix of the prefix read so far that is already in the tree implicitly: it
// stands on the origin node itself when last < first (explicit), otherwise inside the
// edge leaving the origin with token text[first], after last - first + 1 tokens.
// Canonizing keeps the origin the deepest node above the point, so the edge is found with
// one lookup. Adding token i: while the point cannot be extended by text[i], the point
// gets a new leaf (an implicit point first splits its edge to make a node), and the point
// moves to the next shorter suffix: along the origin's suffix link, or at the root by
// dropping one token from the front. Each new internal node's suffix link is set when
// the next one is made (or when the round ends). Every step is amortised constant time.
//
// Entry point: suffixtree_new. Everything after it only reads the tree.
#include "util/suffixtree.h"

#include <algorithm>
#include <cstring>

#include "util/arena.h"
#include "util/check.h"

namespace {

// The active point of the construction.
struct SuffixPoint {
    int32_t origin;
    int32_t first;
    int32_t last;
};

bool is_explicit(const SuffixPoint* p) { return p->last < p->first; }

// ---- the edge tables ----
//
// The -D statistics report the generic hash table the tree once used (util/xhashtable),
// so with `generic` set the table keeps that table's slot count, probe sequence, load rule
// and counters, with the tree's hash functions (first token plus start node; the step
// first token XOR start node, made odd) written inline. The weak hash and the 90% load
// cost two to three times the probes, so trees whose figures nobody reads get the fast
// table: linear probing from a multiplicative hash, sized up front for every edge at most
// half full, no growth, no deletion.

constexpr int32_t kSlotEmpty = -1;
constexpr int32_t kSlotDeleted = -2;
constexpr uint32_t kNominalSlotBytes = 9;  // the generic table's statistics unit

// Fresh slots, all empty: every field -1.
SuffixEdgeSlot* new_slots(Arena* arena, uint32_t alloc) {
    auto* slots = static_cast<SuffixEdgeSlot*>(
        arena_alloc_aligned(arena, sizeof(SuffixEdgeSlot) * size_t{alloc}, alignof(SuffixEdgeSlot)));
    std::memset(slots, 0xff, sizeof(SuffixEdgeSlot) * size_t{alloc});
    return slots;
}

void set_generic_alloc(SuffixEdgeTable* tab, uint32_t alloc) {
    tab->alloc = alloc;
    // Live entries and marks may fill 90% of the slots before an insertion acts; as the
    // slot count is a power of two, no count lands on 90% exactly.
    tab->loadLimit = uint32_t(uint64_t{alloc} * 9 / 10);
}

void table_init(SuffixTree* t, bool generic) {
    SuffixEdgeTable* tab = &t->edgeTable;
    *tab = SuffixEdgeTable{};
    tab->generic = generic;
    // Sized for textLen keys (16 up to 16, else the next power of two), or for 4 x textLen.
    const uint64_t keys = generic ? uint64_t{t->textLen} : 4 * uint64_t{t->textLen};
    uint64_t alloc = 16;
    uint32_t bits = 4;
    while (alloc < keys) {
        alloc *= 2;
        bits++;
    }
    BKW_CHECK(alloc <= 0x80000000u);
    set_generic_alloc(tab, uint32_t(alloc));
    tab->shift = 64 - bits;
    tab->slots = new_slots(t->arena, tab->alloc);
}

uint32_t generic_home(int32_t node, int32_t token, uint32_t mask) { return (uint32_t(token) + uint32_t(node)) & mask; }
uint32_t generic_step(int32_t node, int32_t token, uint32_t mask) {
    return ((uint32_t(token) ^ uint32_t(node)) & mask) | 1;
}
uint32_t fast_home(const SuffixEdgeTable* tab, int32_t node, int32_t token) {
    const uint64_t key = uint64_t(uint32_t(node)) << 32 | uint32_t(token);
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> tab->shift);
}

// Every slot visited without an empty one: the load rule keeps one empty, so the table's
// memory is corrupt.
[[noreturn]] void table_corrupt() { check_fail("edge table has an empty slot", __FILE__, __LINE__); }

// The generic table's search for insert and delete, counted. Returns whether the key is
// live; *slot is its slot, or where it would go: the first deletion mark on the probe
// path, else the empty slot that ended it.
bool generic_search(SuffixEdgeTable* tab, int32_t node, int32_t token, uint32_t* slot) {
    const uint32_t mask = tab->alloc - 1;
    const uint32_t step = generic_step(node, token, mask);
    uint32_t s = generic_home(node, token, mask);
    uint32_t first_deleted = UINT32_MAX;
    tab->accesses++;
    for (uint32_t n = 0; n < tab->alloc; n++, s = (s + step) & mask) {
        tab->probes++;
        const SuffixEdgeSlot& e = tab->slots[s];
        if (e.edge == kSlotDeleted) {
            if (first_deleted == UINT32_MAX)
                first_deleted = s;
        } else if (e.edge == kSlotEmpty) {
            *slot = first_deleted != UINT32_MAX ? first_deleted : s;
            return false;
        } else if (e.start_node == node && e.first_token == token) {
            *slot = s;
            return true;
        }
    }
    table_corrupt();
}

// Enters every live slot of old[0 .. old_alloc - 1], in ascending slot order, into the
// generic table's cleared slots, as insertions that are not counted. The keys are
// distinct and the table holds no marks, so each goes to the first empty slot of its
// probe path.
void reenter(SuffixEdgeTable* tab, const SuffixEdgeSlot* old, uint32_t old_alloc) {
    const uint32_t mask = tab->alloc - 1;
    tab->count = 0;
    tab->ndeleted = 0;
    for (uint32_t k = 0; k < old_alloc; k++) {
        const SuffixEdgeSlot& e = old[k];
        if (e.edge < 0)
            continue;
        const uint32_t step = generic_step(e.start_node, e.first_token, mask);
        uint32_t s = generic_home(e.start_node, e.first_token, mask);
        while (tab->slots[s].edge != kSlotEmpty)
            s = (s + step) & mask;
        tab->slots[s] = e;
        tab->count++;
    }
}

// Before every insertion into the generic table: beyond 90% of the slots in use, the
// table doubles when more than half are live, else it is rebuilt at its size without the
// marks. Growth abandons the old slots in the arena and counts them as leaked.
void check_load(SuffixTree* t) {
    SuffixEdgeTable* tab = &t->edgeTable;
    if (tab->count + tab->ndeleted <= tab->loadLimit)
        return;
    const uint32_t old_alloc = tab->alloc;
    SuffixEdgeSlot* old = tab->slots;
    if (uint64_t{tab->count} * 2 > old_alloc) {
        BKW_CHECK(old_alloc <= 0x40000000u);
        tab->bytesLeaked = int32_t(uint32_t(tab->bytesLeaked) + kNominalSlotBytes * old_alloc);
        set_generic_alloc(tab, old_alloc * 2);
        tab->slots = new_slots(t->arena, tab->alloc);
        reenter(tab, old, old_alloc);
    } else {
        arena_mark(t->arena);
        auto* scratch = static_cast<SuffixEdgeSlot*>(
            arena_alloc_aligned(t->arena, sizeof(SuffixEdgeSlot) * size_t{old_alloc}, alignof(SuffixEdgeSlot)));
        std::memcpy(scratch, old, sizeof(SuffixEdgeSlot) * size_t{old_alloc});
        std::memset(old, 0xff, sizeof(SuffixEdgeSlot) * size_t{old_alloc});
        reenter(tab, scratch, old_alloc);
        arena_release(t->arena);
    }
}

// The live edge leaving node with first token `token`, or null. The statistics are
// counters of a const tree's table, kept as the generic table kept them.
template <bool Generic>
SuffixEdge* find_edge(const SuffixTree* t, int32_t node, int32_t token) {
    auto* tab = const_cast<SuffixEdgeTable*>(&t->edgeTable);
    const uint32_t mask = tab->alloc - 1;
    tab->accesses++;
    if constexpr (Generic) {
        const uint32_t step = generic_step(node, token, mask);
        uint32_t s = generic_home(node, token, mask);
        for (uint32_t n = 1; n <= tab->alloc; n++, s = (s + step) & mask) {
            const SuffixEdgeSlot& e = tab->slots[s];
            if (e.edge == kSlotEmpty) {
                tab->probes += n;
                return nullptr;
            }
            // A deletion mark keeps its key but never matches.
            if (e.start_node == node && e.first_token == token && e.edge >= 0) {
                tab->probes += n;
                return &t->edges[e.edge];
            }
        }
        table_corrupt();
    } else {
        // At most half full: the search always ends.
        for (uint32_t s = fast_home(tab, node, token);; s = (s + 1) & mask) {
            tab->probes++;
            const SuffixEdgeSlot& e = tab->slots[s];
            if (e.edge == kSlotEmpty)
                return nullptr;
            if (e.start_node == node && e.first_token == token)
                return &t->edges[e.edge];
        }
    }
}

// Enters edge e under its key, which must be new.
template <bool Generic>
void table_insert(SuffixTree* t, const SuffixEdge* e) {
    SuffixEdgeTable* tab = &t->edgeTable;
    uint32_t s;
    if constexpr (Generic) {
        check_load(t);
        const bool oldedge = generic_search(tab, e->start_node, e->first_token, &s);
        BKW_CHECK(!oldedge);
        if (tab->slots[s].edge == kSlotDeleted)
            tab->ndeleted--;
    } else {
        // At most half full: an empty slot is always found.
        const uint32_t mask = tab->alloc - 1;
        tab->accesses++;
        for (s = fast_home(tab, e->start_node, e->first_token);; s = (s + 1) & mask) {
            tab->probes++;
            const SuffixEdgeSlot& slot = tab->slots[s];
            if (slot.edge == kSlotEmpty)
                break;
            const bool oldedge = slot.start_node == e->start_node && slot.first_token == e->first_token;
            BKW_CHECK(!oldedge);
        }
    }
    tab->slots[s] = SuffixEdgeSlot{e->start_node, e->first_token, e->id};
    tab->count++;
}

// Takes edge e out of the generic table, leaving a deletion mark.
void generic_delete(SuffixTree* t, const SuffixEdge* e) {
    SuffixEdgeTable* tab = &t->edgeTable;
    uint32_t s;
    const bool found = generic_search(tab, e->start_node, e->first_token, &s);
    BKW_CHECK(found && tab->slots[s].edge == e->id);
    tab->slots[s].edge = kSlotDeleted;
    tab->ndeleted++;
    tab->count--;
}

// Puts edge e at the head of its start node's sibling list.
void link_at_head(SuffixTree* t, SuffixEdge* e) {
    SuffixNode* parent = suffixtree_node(t, e->start_node);
    e->prev_edge = -1;
    e->next_edge = parent->first_edge;
    if (parent->first_edge != -1) {
        SuffixEdge* first_edge = suffixtree_edge(t, parent->first_edge);
        BKW_CHECK(first_edge->prev_edge == -1);
        first_edge->prev_edge = e->id;
    }
    parent->first_edge = e->id;
}

// Takes edge e out of its start node's sibling list.
void unlink(SuffixTree* t, SuffixEdge* e) {
    const int32_t edgeId = e->id;
    if (e->prev_edge == -1) {
        SuffixNode* node = suffixtree_node(t, e->start_node);
        BKW_CHECK(node->first_edge == edgeId);
        node->first_edge = e->next_edge;
    } else {
        SuffixEdge* prev = suffixtree_edge(t, e->prev_edge);
        BKW_CHECK(prev->next_edge == edgeId);
        prev->next_edge = e->next_edge;
    }
    if (e->next_edge != -1) {
        SuffixEdge* next = suffixtree_edge(t, e->next_edge);
        BKW_CHECK(next->prev_edge == edgeId);
        next->prev_edge = e->prev_edge;
    }
}

// A new node's id.
int32_t new_node(SuffixTree* t) {
    BKW_CHECK(t->nodeCount < 2 * t->textLen);
    return static_cast<int32_t>(t->nodeCount++);
}

// A new edge text[first .. last] leaving parent_node, at the head of its sibling list;
// with make_node it enters a new node.
template <bool Generic>
SuffixEdge* new_edge(SuffixTree* t, int32_t first, int32_t last, int32_t parent_node, bool make_node) {
    BKW_CHECK(parent_node >= 0);
    SuffixEdge* e = suffixtree_edge(t, t->edgesUsed);
    t->edgesUsed++;
    e->first_token = suffixtree_token(t, first);
    e->first = first;
    e->last = last;
    e->start_node = parent_node;
    e->end_node = ST_INVALID_NODE;
    e->free_link = nullptr;
    t->edgeCount++;
    table_insert<Generic>(t, e);
    link_at_head(t, e);
    if (make_node)
        e->end_node = new_node(t);
    return e;
}

// Splits edge e where the implicit active point p stands inside it and returns the new
// node m. With k = p.last - p.first + 1 tokens of e's label text[f .. l] behind the point:
//
//   before:   origin ---------- text[f .. l] ----------> x
//                                   ^ point
//
//   after:    origin -- text[f .. f+k-1] --> m -- text[f+k .. l] --> x
//                         (e1: e's record,        (e2: a fresh
//                          same id, now head       record)
//                          of origin's list)
//
// e1 keeps e's key (origin, text[f]); the record is reshaped in place and moves to the
// head of origin's list. The generic table sees e removed and e1 entered anew, as its
// counters always did; the fast one is left as it is. The caller then hangs the new leaf
// text[i .. textLen-1] below m. m's suffix link is set to the origin here and overwritten
// once the node the link must reach is known.
template <bool Generic>
int32_t split_edge(SuffixTree* t, SuffixEdge* e, const SuffixPoint* p) {
    const int32_t f = e->first, l = e->last, x = e->end_node;
    const int32_t span = p->last - p->first;
    unlink(t, e);
    if constexpr (Generic) {
        generic_delete(t, e);
        table_insert<Generic>(t, e);
    }
    e->last = f + span;
    const int32_t m = new_node(t);
    e->end_node = m;
    link_at_head(t, e);
    suffixtree_node(t, m)->suffix_link = p->origin;
    SuffixEdge* e2 = new_edge<Generic>(t, f + span + 1, l, m, false);
    e2->end_node = x;
    return m;
}

// Moves the origin down while the point's span covers a whole edge, so that the origin
// is the deepest node at or above the point.
template <bool Generic>
void canonize(const SuffixTree* t, SuffixPoint* suf) {
    BKW_CHECK(suf);
    if (is_explicit(suf))
        return;
    SuffixEdge* edge = find_edge<Generic>(t, suf->origin, suffixtree_token(t, suf->first));
    BKW_CHECK(edge);
    for (;;) {
        const int32_t span = edge->last - edge->first;
        if (span > suf->last - suf->first)
            return;
        suf->first += span + 1;
        suf->origin = edge->end_node;
        if (suf->first > suf->last)
            return;
        edge = find_edge<Generic>(t, suf->origin, suffixtree_token(t, suf->first));
        BKW_CHECK(edge);
    }
}

// One round of the construction: token i joins every suffix.
template <bool Generic>
void add_prefix(SuffixTree* t, SuffixPoint* active, int32_t i) {
    const int32_t token = suffixtree_token(t, i);
    int32_t last_parent = -1;
    int32_t parent;
    for (;;) {
        parent = active->origin;
        if (is_explicit(active)) {
            if (find_edge<Generic>(t, active->origin, token) != nullptr)
                break;  // the suffix is already there
        } else {
            SuffixEdge* edge = find_edge<Generic>(t, active->origin, suffixtree_token(t, active->first));
            BKW_CHECK(edge);
            if (suffixtree_token(t, edge->first + (active->last - active->first) + 1) == token)
                break;  // the suffix is already there
            parent = split_edge<Generic>(t, edge, active);
        }
        new_edge<Generic>(t, i, static_cast<int32_t>(t->textLen) - 1, parent, true);
        if (last_parent > 0)
            suffixtree_node(t, last_parent)->suffix_link = parent;
        last_parent = parent;
        // The next shorter suffix.
        if (active->origin == 0)
            active->first++;
        else
            active->origin = suffixtree_node(t, active->origin)->suffix_link;
        canonize<Generic>(t, active);
    }
    if (last_parent > 0)
        suffixtree_node(t, last_parent)->suffix_link = parent;
    active->last++;
    canonize<Generic>(t, active);
}

template <bool Generic>
void build(SuffixTree* t) {
    SuffixPoint active{0, 0, -1};
    for (uint32_t i = 0; i < t->textLen; i++)
        add_prefix<Generic>(t, &active, static_cast<int32_t>(i));
}

void load_edge(EdgeIter* ei) {
    if (ei->edge == -1) {
        ei->end_node = -1;
        ei->first = -1;
        ei->last = -1;
        return;
    }
    const SuffixEdge* e = suffixtree_edge(ei->tree, ei->edge);
    BKW_CHECK(e);
    BKW_CHECK(e->start_node == ei->src_node);
    ei->end_node = e->end_node;
    ei->first = e->first;
    ei->last = e->last;
}

// The edge label text[first .. min(last, textLen - 1)] through the print callback.
void print_label(const SuffixTree* t, const SuffixEdge* e, FILE* out) {
    if (t->print == nullptr)
        return;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(e->last, int64_t{suffixtree_textlen(t)} - 1));
    for (int32_t ind = e->first; ind <= end; ind++) {
        char buf[32] = {0};
        t->print(suffixtree_text(t), ind, 1, buf, 31);
        buf[31] = '\0';
        std::fprintf(out, "%s", buf);
    }
}

void print_edge_line(const SuffixTree* t, const SuffixEdge* e, FILE* out) {
    std::fprintf(out, "E%-4d N%-4d N%-4d %-4d %-3d/%-3d %-5d %-4d     ", e->id, e->start_node, e->end_node,
                 suffixtree_node(t, e->end_node)->suffix_link, e->next_edge, e->prev_edge, e->first, e->last);
}

const char kTableHeader[] = "  Id  Start End  Suf Nxt/Prv  1st  Last  String\n";

// A copy of all edge records sorted by start node, then end node, in scratch space under
// an arena mark (the caller releases it).
SuffixEdge* sorted_edges(const SuffixTree* t) {
    arena_mark(t->arena);
    auto* copy = static_cast<SuffixEdge*>(
        arena_alloc_aligned(t->arena, sizeof(SuffixEdge) * size_t{t->edgeAlloc}, alignof(SuffixEdge)));
    std::memcpy(copy, t->edges, sizeof(SuffixEdge) * size_t{t->edgeAlloc});
    std::sort(copy, copy + t->edgeAlloc, [](const SuffixEdge& a, const SuffixEdge& b) {
        return a.start_node != b.start_node ? a.start_node < b.start_node : a.end_node < b.end_node;
    });
    return copy;
}

}  // namespace

SuffixTree* suffixtree_new(Arena* arena, const int32_t* text, uint32_t textLen, SuffixPrintFunc print,
                           bool statistics) {
    BKW_CHECK(textLen);
    BKW_CHECK(textLen <= 0x3fffffffu);  // node and edge ids are signed 32-bit
    Arena* own = nullptr;
    if (arena == nullptr) {
        arena = arena_new();
        own = arena;
    }
    auto* t = static_cast<SuffixTree*>(arena_alloc_aligned(arena, sizeof(SuffixTree), alignof(SuffixTree)));
    t->arena = arena;
    t->ownArena = own;
    t->nodes = static_cast<SuffixNode*>(
        arena_alloc_aligned(arena, sizeof(SuffixNode) * 2 * size_t{textLen}, alignof(SuffixNode)));
    t->nodeCount = 1;
    t->edgeAlloc = 2 * textLen;
    t->edges = static_cast<SuffixEdge*>(
        arena_alloc_aligned(arena, sizeof(SuffixEdge) * size_t{t->edgeAlloc}, alignof(SuffixEdge)));
    t->freeEdge = nullptr;
    t->edgeCount = 0;
    t->edgesUsed = 0;
    for (uint32_t n = 0; n < 2 * textLen; n++)
        t->nodes[n] = SuffixNode{-1, -1};
    for (uint32_t n = 0; n < t->edgeAlloc; n++) {
        // Only start_node, the links, id and free_link are meaningful until a record is
        // taken; the rest is cleared so that the dumps never read undefined bytes.
        t->edges[n] = SuffixEdge{0, 0, 0, -1, -1, static_cast<int32_t>(n), -1, -1, nullptr};
    }
    t->text = text;
    t->textLen = textLen;
    t->print = print;

    const int32_t last = text[textLen - 1];
    for (uint32_t ii = 0; ii + 1 < textLen; ii++)
        BKW_CHECK(text[ii] != last);

    table_init(t, statistics);

    if (statistics)
        build<true>(t);
    else
        build<false>(t);
    return t;
}

SuffixEdge* suffixtree_find_edge(const SuffixTree* t, int32_t node, int32_t token) {
    BKW_CHECK(t);
    return t->edgeTable.generic ? find_edge<true>(t, node, token) : find_edge<false>(t, node, token);
}

int32_t suffixtree_edge_start(const SuffixTree* t, int64_t eid) {
    BKW_CHECK(t && eid >= 0 && eid < t->edgeAlloc);
    return t->edges[eid].start_node;
}

int32_t suffixtree_edge_end(const SuffixTree* t, int64_t eid) {
    BKW_CHECK(t && eid >= 0 && eid < t->edgeAlloc);
    return t->edges[eid].end_node;
}

int32_t suffixtree_token(const SuffixTree* t, int64_t ind) {
    BKW_CHECK(ind >= 0 && ind < t->textLen);
    return t->text[ind];
}

SuffixNode* suffixtree_node(const SuffixTree* t, int64_t n) {
    BKW_CHECK(n >= 0 && n < t->nodeCount);
    return &t->nodes[n];
}

SuffixEdge* suffixtree_edge(const SuffixTree* t, int64_t n) {
    BKW_CHECK(n >= 0 && n < t->edgeAlloc);
    return &t->edges[n];
}

const int32_t* suffixtree_text(const SuffixTree* t) {
    BKW_CHECK(t);
    return t->text;
}

uint32_t suffixtree_textlen(const SuffixTree* t) {
    BKW_CHECK(t);
    return t->textLen;
}

void edge_iter_init(EdgeIter* ei, const SuffixTree* t, int32_t node) {
    BKW_CHECK(ei && t);
    ei->tree = t;
    ei->src_node = node;
    ei->edge = suffixtree_node(t, node)->first_edge;
    load_edge(ei);
}

int edge_iter_more(const EdgeIter* i) {
    BKW_CHECK(i);
    return i->edge != -1 ? 1 : 0;
}

void edge_iter_next(EdgeIter* ei) {
    BKW_CHECK(ei);
    ei->edge = suffixtree_edge(ei->tree, ei->edge)->next_edge;
    load_edge(ei);
}

void node_iter_start(NodeIter* ni, const SuffixTree* t) {
    BKW_CHECK(t && ni);
    ni->tree = t;
    ni->node = 0;
}

int node_iter_more(const NodeIter* i) {
    BKW_CHECK(i);
    return i->node >= 0 && static_cast<uint32_t>(i->node) < i->tree->nodeCount ? 1 : 0;
}

void node_iter_next(NodeIter* i) {
    BKW_CHECK(i);
    i->node++;
}

void suffixtree_stats(const SuffixTree* t, FILE* out) {
    BKW_CHECK(t);
    std::fprintf(out, " textlen=%d, edges=%d, nodes=%d\n", static_cast<int>(t->textLen), t->edgeCount,
                 static_cast<int>(t->nodeCount));
    const SuffixEdgeTable& tab = t->edgeTable;
    std::fprintf(out, " %u entries (%u valid) of %u slots (%2.1f%% full)\n", tab.count + tab.ndeleted, tab.count,
                 tab.alloc, tab.count * 100.0 / tab.alloc);
    std::fprintf(out, " %u probes in %u accesses (avg %2.1f p/a)\n", tab.probes, tab.accesses,
                 tab.accesses ? double(tab.probes) / tab.accesses : 0.0);
    if (tab.bytesLeaked != 0)
        std::fprintf(out, " %d bytes total, %d bytes leaked\n", static_cast<int>(tab.alloc * kNominalSlotBytes),
                     tab.bytesLeaked);
}

void suffixtree_dump_table(const SuffixTree* t, FILE* out) {
    BKW_CHECK(t);
    const SuffixEdge* copy = sorted_edges(t);
    std::fputs(kTableHeader, out);
    for (uint32_t k = 0; k < t->edgeAlloc; k++) {
        const SuffixEdge* e = &copy[k];
        if (e->start_node == -1)
            continue;
        print_edge_line(t, e, out);
        print_label(t, e, out);
        std::fputs("\n", out);
    }
    arena_release(t->arena);
}

void suffixtree_dump_nodes(const SuffixTree* t, FILE* out) {
    BKW_CHECK(t);
    std::fputs(kTableHeader, out);
    NodeIter ni;
    for (node_iter_start(&ni, t); node_iter_more(&ni); node_iter_next(&ni)) {
        EdgeIter ei;
        for (edge_iter_init(&ei, t, ni.node); edge_iter_more(&ei); edge_iter_next(&ei)) {
            print_edge_line(t, suffixtree_edge(t, ei.edge), out);
            std::fputs("\n", out);
        }
    }
}

void suffixtree_dump_graph(const SuffixTree* t, FILE* out) {
    BKW_CHECK(t);
    const SuffixEdge* copy = sorted_edges(t);
    std::fputs("graph: {\ndisplay_edge_labels:yes\n", out);
    std::fputs("node:{ title:\"N0\" label:\" \"}\n", out);
    for (uint32_t k = 0; k < t->edgeAlloc; k++) {
        const SuffixEdge* e = &copy[k];
        if (e->start_node == -1)
            continue;
        std::fprintf(out, "node:{ title:\"N%d\" label:\"", e->end_node);
        print_label(t, e, out);
        std::fputs("\"}\n", out);
        std::fprintf(out, "edge:{sourcename:\"N%d\" targetname:\"N%d\"}\n", e->start_node, e->end_node);
    }
    std::fputs("}\n", out);
    arena_release(t->arena);
}
