// SuffixTree: the shape of small trees, iteration, statistics, dumps, the checks,
// randomised comparisons with brute force over small alphabets, and with the construction
// over the generic hash table (records, nodes and edge table statistics).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "util/arena.h"
#include "util/suffixtree.h"
#include "util/xhashtable.h"

namespace {

constexpr int32_t kEnd = 65536;  // unique end token, as the compressor uses

// Owns a token vector and the tree built over it. The tree keeps the pointer to the tokens, so
// text has to live as long as t and must not be resized.
struct Tree {
    std::vector<int32_t> text;
    SuffixTree* t = nullptr;
    explicit Tree(std::vector<int32_t> tokens, SuffixPrintFunc print = nullptr, bool statistics = false)
        : text(std::move(tokens)) {
        t = suffixtree_new(nullptr, text.data(), static_cast<uint32_t>(text.size()), print, statistics);
    }
    // The constructor passes a null arena, so the tree made its own, and freeing that arena
    // releases the tree.
    ~Tree() { arena_free(t->ownArena); }
    // A copy would free the same arena a second time, and its tree would still point to the other
    // object's text.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};

// A copy of what the edge iterator reports, comparable by value. first and last are text
// positions, both included, so an edge carries last - first + 1 tokens.
struct EdgeView {
    int32_t id, end_node, first, last;
    bool operator==(const EdgeView&) const = default;
};

// Lists the edges leaving a node in sibling order, newest first. A leaf gives an empty vector, and
// the helpers below use that as their test for a leaf.
std::vector<EdgeView> edges_of(const SuffixTree* t, int32_t node) {
    std::vector<EdgeView> v;
    EdgeIter ei;
    for (edge_iter_init(&ei, t, node); edge_iter_more(&ei); edge_iter_next(&ei))
        v.push_back({ei.edge, ei.end_node, ei.first, ei.last});
    return v;
}

// Leaf starts below `node`, in walking order; `depth` is the node's label length.
void collect_starts(const SuffixTree* t, int32_t node, int32_t depth, std::vector<int32_t>* out) {
    for (const EdgeView& e : edges_of(t, node)) {
        // The length of the label from the root to the edge's end node, counting both ends of the
        // edge.
        const int32_t d = depth + (e.last - e.first + 1);
        // At a leaf the label is a whole suffix that ends at e.last, so its start follows from its
        // length. In 1 2 1 2 end, the edge [2, 4] below "1 2" gives d = 2 + 3 = 5 and the start 4
        // - 5 + 1 = 0.
        if (edges_of(t, e.end_node).empty())
            out->push_back(e.last - d + 1);
        else
            collect_starts(t, e.end_node, d, out);
    }
}

std::vector<int32_t> starts_below(const SuffixTree* t, int32_t node, int32_t depth) {
    std::vector<int32_t> v;
    collect_starts(t, node, depth, &v);
    return v;
}

// Runs a dump function against a stream in memory and returns what it wrote.
std::string capture(void (*dump)(const SuffixTree*, FILE*), const SuffixTree* t) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    dump(t, f);
    // buf and len are settled once the stream is flushed or closed, so the close has to come
    // before the string is built. The buffer then belongs to the caller, hence the free.
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// The print callback handed to the trees. Its checks also pin how the dumps call it: one token at
// a time, with a size of 31 for the buffer.
void print_number(const int32_t* text, int32_t index, int32_t count, char* buf, int32_t size) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(size, 31);
    std::snprintf(buf, static_cast<size_t>(size), "%d ", text[index]);
}

TEST(SuffixTree, RepeatedPair) {
    Tree tr({1, 2, 1, 2, kEnd});
    const SuffixTree* t = tr.t;
    // Five suffixes give five leaves; with the root and the inner nodes for "1 2" and "2" that
    // makes eight nodes, and one edge into each node but the root. Records are allocated at two
    // per token, so ten.
    EXPECT_EQ(t->nodeCount, 8u);
    EXPECT_EQ(t->edgeCount, 7);
    EXPECT_EQ(t->edgeAlloc, 10u);
    EXPECT_EQ(t->ownArena, t->arena);

    // The root's sibling list, newest first: the leaf [4, 4], then [1, 1] (2), then [0, 1] (1 2).
    const std::vector<EdgeView> root = edges_of(t, 0);
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(std::make_pair(root[0].first, root[0].last), std::make_pair(4, 4));
    EXPECT_EQ(std::make_pair(root[1].first, root[1].last), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(root[2].first, root[2].last), std::make_pair(0, 1));
    EXPECT_TRUE(edges_of(t, root[0].end_node).empty());

    EXPECT_EQ(starts_below(t, root[1].end_node, 1), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(starts_below(t, root[2].end_node, 2), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(starts_below(t, 0, 0), (std::vector<int32_t>{4, 3, 1, 2, 0}));

    // The split reused the record of the edge it removed: [0, 1] keeps id 0 (the first
    // leaf made), and each internal node's suffix link points to the node one token
    // shorter.
    EXPECT_EQ(root[2].id, 0);
    EXPECT_EQ(suffixtree_node(t, root[2].end_node)->suffix_link, root[1].end_node);
    EXPECT_EQ(suffixtree_node(t, root[1].end_node)->suffix_link, 0);
}

TEST(SuffixTree, StatisticsLine) {
    // The third argument turns on the probe counts. Lookups add to them, so the line is captured
    // before any other use of the tree.
    Tree tr({1, 2, 1, 2, kEnd}, nullptr, true);
    EXPECT_EQ(capture(suffixtree_stats, tr.t),
              " textlen=5, edges=7, nodes=8\n"
              " 7 entries (7 valid) of 16 slots (43.8% full)\n"
              " 27 probes in 24 accesses (avg 1.1 p/a)\n");
}

TEST(SuffixTree, ThreeCopiesOfAFourTokenSequence) {
    Tree tr({5, 6, 7, 8, 5, 6, 7, 8, 9, 5, 6, 7, 8, kEnd}, nullptr, true);
    const SuffixTree* t = tr.t;
    // Fourteen leaves, the root, and four inner nodes for 5 6 7 8, 6 7 8, 7 8 and 8 make 19.
    EXPECT_EQ(t->nodeCount, 19u);
    EXPECT_EQ(t->edgeCount, 18);

    // The statistics after the edge table grew once (first, as lookups count in them).
    EXPECT_EQ(capture(suffixtree_stats, t),
              " textlen=14, edges=18, nodes=19\n"
              " 18 entries (18 valid) of 32 slots (56.2% full)\n"
              " 107 probes in 65 accesses (avg 1.6 p/a)\n"
              " 288 bytes total, 144 bytes leaked\n");

    // The copies are followed by 5, by 9 and by the end token, so the common label stops after
    // four tokens and its node has three leaves below it.
    const SuffixEdge* e = suffixtree_find_edge(t, 0, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->last - e->first + 1, 4);  // the node for 5 6 7 8 has depth 4
    EXPECT_EQ(starts_below(t, e->end_node, 4), (std::vector<int32_t>{9, 4, 0}));
    EXPECT_EQ(suffixtree_edge_end(t, e->id), e->end_node);
    EXPECT_EQ(suffixtree_edge_start(t, e->id), 0);
}

TEST(SuffixTree, OneToken) {
    Tree tr({kEnd});
    EXPECT_EQ(tr.t->nodeCount, 2u);
    EXPECT_EQ(tr.t->edgeCount, 1);
    const std::vector<EdgeView> root = edges_of(tr.t, 0);
    ASSERT_EQ(root.size(), 1u);
    // Edge 0 leads to node 1 and covers position 0 alone. The root is the one node that may have a
    // single edge.
    EXPECT_EQ(root[0], (EdgeView{0, 1, 0, 0}));
}

TEST(SuffixTree, FindingAnAbsentTokenGivesNone) {
    Tree tr({1, 2, 1, 2, kEnd});
    EXPECT_EQ(suffixtree_find_edge(tr.t, 0, 3), nullptr);
    const SuffixEdge* e = suffixtree_find_edge(tr.t, 0, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(suffixtree_find_edge(tr.t, e->end_node, 2), nullptr);  // below "1 2" come 1 and the end
    EXPECT_NE(suffixtree_find_edge(tr.t, e->end_node, 1), nullptr);
}

TEST(SuffixTree, EdgesOfALeaf) {
    Tree tr({1, 2, 1, 2, kEnd});
    // The end token occurs once in the text, so the root's edge for it must lead to a leaf.
    const SuffixEdge* leaf = suffixtree_find_edge(tr.t, 0, kEnd);
    ASSERT_NE(leaf, nullptr);
    EdgeIter ei;
    edge_iter_init(&ei, tr.t, leaf->end_node);
    // Starting on a node without edges leaves the iterator finished at once, with its fields set
    // to -1, so no stale edge can be read from it.
    EXPECT_EQ(edge_iter_more(&ei), 0);
    EXPECT_EQ(ei.edge, -1);
    EXPECT_EQ(ei.end_node, -1);
    EXPECT_EQ(ei.first, -1);
    EXPECT_EQ(ei.last, -1);
}

TEST(SuffixTree, NodeIterationCoversEveryNode) {
    Tree tr({3, 1, 3, 1, 3, kEnd});
    NodeIter ni;
    std::vector<int32_t> seen;
    for (node_iter_start(&ni, tr.t); node_iter_more(&ni); node_iter_next(&ni))
        seen.push_back(ni.node);
    ASSERT_EQ(seen.size(), tr.t->nodeCount);
    // The visit is in number order from 0, the root, up to nodeCount - 1, with no node left out or
    // repeated.
    for (size_t k = 0; k < seen.size(); k++)
        EXPECT_EQ(seen[k], static_cast<int32_t>(k));
}

TEST(SuffixTree, TreeInAGivenArena) {
    Arena* a = arena_new();
    std::vector<int32_t> text{4, 4, 4, kEnd};
    // Built directly and not through Tree, whose destructor frees ownArena. Here that is null, and
    // the caller's arena is the one to free.
    SuffixTree* t = suffixtree_new(a, text.data(), 4, nullptr);
    EXPECT_EQ(t->arena, a);
    EXPECT_EQ(t->ownArena, nullptr);
    EXPECT_EQ(suffixtree_text(t), text.data());
    EXPECT_EQ(suffixtree_textlen(t), 4u);
    EXPECT_EQ(suffixtree_token(t, 3), kEnd);
    arena_free(a);
}

TEST(SuffixTree, DumpTable) {
    Tree tr({1, 2, 1, 2, kEnd}, print_number);
    // Rows are grouped by start node, unlike the sibling order of the node dump. Suf is the suffix
    // link of the node the edge leads to: E0 ends in N3, which links to N5. Leaves have no link
    // and show -1.
    EXPECT_EQ(capture(suffixtree_dump_table, tr.t),
              "  Id  Start End  Suf Nxt/Prv  1st  Last  String\n"
              "E0    N0    N3    5    -1 /1   0     1        1 2 \n"
              "E1    N0    N5    0    0  /6   1     1        2 \n"
              "E6    N0    N7    -1   1  /-1  4     4        65536 \n"
              "E2    N3    N1    -1   -1 /3   2     4        1 2 65536 \n"
              "E3    N3    N4    -1   2  /-1  4     4        65536 \n"
              "E4    N5    N2    -1   -1 /5   2     4        1 2 65536 \n"
              "E5    N5    N6    -1   4  /-1  4     4        65536 \n");
    // The sorted copy lived under a mark and went back to the arena.
    EXPECT_EQ(tr.t->arena->mark_record, nullptr);
}

TEST(SuffixTree, DumpNodesWalksTheSiblingLists) {
    Tree tr({1, 2, 1, 2, kEnd}, print_number);
    // The lambda captures nothing, so it converts to the plain function pointer that capture
    // takes. Within a node the newest edge comes first, as in E6, E1, E0, and the String column
    // stays empty although a print function is set.
    EXPECT_EQ(capture([](const SuffixTree* t, FILE* f) { suffixtree_dump_nodes(t, f); }, tr.t),
              "  Id  Start End  Suf Nxt/Prv  1st  Last  String\n"
              "E6    N0    N7    -1   1  /-1  4     4        \n"
              "E1    N0    N5    0    0  /6   1     1        \n"
              "E0    N0    N3    5    -1 /1   0     1        \n"
              "E3    N3    N4    -1   2  /-1  4     4        \n"
              "E2    N3    N1    -1   -1 /3   2     4        \n"
              "E5    N5    N6    -1   4  /-1  4     4        \n"
              "E4    N5    N2    -1   -1 /5   2     4        \n");
}

TEST(SuffixTree, DumpGraph) {
    Tree tr({1, 2, 1, 2, kEnd}, print_number);
    // A node is labelled with the tokens of the edge into it, not its full path: N1 shows 1 2
    // 65536, although its path from the root is 1 2 1 2 65536.
    EXPECT_EQ(capture(suffixtree_dump_graph, tr.t),
              "graph: {\ndisplay_edge_labels:yes\n"
              "node:{ title:\"N0\" label:\" \"}\n"
              "node:{ title:\"N3\" label:\"1 2 \"}\n"
              "edge:{sourcename:\"N0\" targetname:\"N3\"}\n"
              "node:{ title:\"N5\" label:\"2 \"}\n"
              "edge:{sourcename:\"N0\" targetname:\"N5\"}\n"
              "node:{ title:\"N7\" label:\"65536 \"}\n"
              "edge:{sourcename:\"N0\" targetname:\"N7\"}\n"
              "node:{ title:\"N1\" label:\"1 2 65536 \"}\n"
              "edge:{sourcename:\"N3\" targetname:\"N1\"}\n"
              "node:{ title:\"N4\" label:\"65536 \"}\n"
              "edge:{sourcename:\"N3\" targetname:\"N4\"}\n"
              "node:{ title:\"N2\" label:\"1 2 65536 \"}\n"
              "edge:{sourcename:\"N5\" targetname:\"N2\"}\n"
              "node:{ title:\"N6\" label:\"65536 \"}\n"
              "edge:{sourcename:\"N5\" targetname:\"N6\"}\n"
              "}\n");
}

// --- stops ---------------------------------------------------------------------------

const auto kAbort = ::testing::KilledBySignal(SIGABRT);

// Builds the pattern for an assertion message. The condition goes in as regular expression text,
// so callers must escape characters such as brackets. The comma after it keeps a short condition
// like "t" from matching a longer one that starts the same way.
std::string stop(const std::string& condition) {
    return "Assertion failed: " + condition + ", file suffixtree\\.cpp, line [0-9]+";
}

TEST(SuffixTreeDeathTest, TextPreconditions) {
    // The last token must be unique, and here it also stands at position 1. The second check
    // reuses the array, but with length 0 it has to stop on the length.
    std::vector<int32_t> repeated_end{1, kEnd, 2, kEnd};
    EXPECT_EXIT(suffixtree_new(nullptr, repeated_end.data(), 4, nullptr), kAbort, stop("text\\[ii\\] != last"));
    EXPECT_EXIT(suffixtree_new(nullptr, repeated_end.data(), 0, nullptr), kAbort, stop("textLen"));
}

TEST(SuffixTreeDeathTest, CheckedAccessors) {
    Tree tr({1, 2, 1, 2, kEnd});
    const SuffixTree* t = tr.t;
    // The bounds are those of this tree: five tokens, eight nodes and ten allocated edge records.
    // Edge numbers are checked against the allocation, not against the seven edges in use, so 10
    // is the first refused.
    EXPECT_EXIT(suffixtree_token(t, -1), kAbort, stop("ind >= 0 && ind < t->textLen"));
    EXPECT_EXIT(suffixtree_token(t, 5), kAbort, stop("ind >= 0 && ind < t->textLen"));
    EXPECT_EXIT(suffixtree_node(t, 8), kAbort, stop("n >= 0 && n < t->nodeCount"));
    EXPECT_EXIT(suffixtree_edge(t, 10), kAbort, stop("n >= 0 && n < t->edgeAlloc"));
    EXPECT_EXIT(suffixtree_edge(t, -1), kAbort, stop("n >= 0 && n < t->edgeAlloc"));
    EXPECT_EXIT(suffixtree_text(nullptr), kAbort, stop("t"));
    EXPECT_EXIT(suffixtree_textlen(nullptr), kAbort, stop("t"));
    EXPECT_EXIT(suffixtree_edge_start(t, 10), kAbort, stop("t && eid >= 0 && eid < t->edgeAlloc"));
    EXPECT_EXIT(suffixtree_edge_end(nullptr, 0), kAbort, stop("t && eid >= 0 && eid < t->edgeAlloc"));
}

TEST(SuffixTreeDeathTest, Iterators) {
    Tree tr({1, 2, 1, 2, kEnd});
    // Each EXPECT_EXIT statement runs in a child process, so what it does to the iterator does not
    // reach the next one.
    EdgeIter ei;
    EXPECT_EXIT(edge_iter_init(nullptr, tr.t, 0), kAbort, stop("ei && t"));
    EXPECT_EXIT(edge_iter_init(&ei, nullptr, 0), kAbort, stop("ei && t"));
    EXPECT_EXIT(edge_iter_more(nullptr), kAbort, stop("i"));
    EXPECT_EXIT(edge_iter_next(nullptr), kAbort, stop("ei"));
    EXPECT_EXIT(node_iter_start(nullptr, tr.t), kAbort, stop("t && ni"));
    EXPECT_EXIT(node_iter_more(nullptr), kAbort, stop("i"));
    EXPECT_EXIT(node_iter_next(nullptr), kAbort, stop("i"));
    // An iterator whose source node does not match the edge it reaches.
    EXPECT_EXIT(
        {
            edge_iter_init(&ei, tr.t, 0);
            ei.src_node = 3;
            edge_iter_next(&ei);
        },
        kAbort, stop("e->start_node == ei->src_node"));
}

// --- randomised comparisons with brute force ---------------------------------------

// Structural invariants of a finished tree.
void check_structure(const SuffixTree* t, const std::vector<int32_t>& text) {
    const int32_t n = static_cast<int32_t>(text.size());
    // The ASSERT macros return from this function alone, which is why it returns void; the calling
    // test goes on to its next statement.
    ASSERT_EQ(t->edgeCount, static_cast<int32_t>(t->nodeCount) - 1);
    // There is one leaf per suffix, and branching inner nodes are fewer than the leaves. The bound
    // is reached by a text of one token, with a root and a leaf.
    ASSERT_LE(t->nodeCount, 2u * t->textLen);
    ASSERT_LE(t->edgesUsed, static_cast<int32_t>(t->edgeAlloc));
    // An edge removed by a split must also leave the table, or this count would exceed the live
    // edges.
    ASSERT_EQ(t->edgeTable.count, static_cast<uint32_t>(t->edgeCount));

    std::vector<int> incoming(t->nodeCount, 0);
    int live = 0, leaves = 0;
    for (int32_t node = 0; node < static_cast<int32_t>(t->nodeCount); node++) {
        std::vector<int32_t> tokens;
        int32_t prev = -1;
        // Follows the records' own links rather than the edge iterator, so that both directions of
        // the sibling list are checked. The first sibling has no predecessor, hence prev starts at
        // -1.
        for (int32_t id = suffixtree_node(t, node)->first_edge; id != -1;) {
            const SuffixEdge* e = suffixtree_edge(t, id);
            ASSERT_EQ(e->id, id);
            ASSERT_EQ(e->start_node, node);
            ASSERT_EQ(e->prev_edge, prev);
            ASSERT_EQ(e->first_token, text[e->first]);
            ASSERT_LE(e->first, e->last);
            // The table must return this very record, not merely one with equal contents.
            ASSERT_EQ(suffixtree_find_edge(t, node, e->first_token), e);
            tokens.push_back(e->first_token);
            incoming[e->end_node]++;
            live++;
            prev = id;
            id = e->next_edge;
        }
        // Sorting brings equal tokens together. Two siblings with the same first token would leave
        // a lookup by node and token without a single answer.
        std::sort(tokens.begin(), tokens.end());
        ASSERT_EQ(std::adjacent_find(tokens.begin(), tokens.end()), tokens.end()) << "siblings share a token";
        if (tokens.empty()) {
            leaves++;
            ASSERT_NE(node, 0);
        } else if (node != 0) {
            // A node with one edge should have been merged into that edge. The root is exempt
            // because a text of one token gives it just one.
            ASSERT_GE(tokens.size(), 2u) << "internal node " << node << " does not branch";
        }
    }
    ASSERT_EQ(live, t->edgeCount);
    // The unique end token prevents a suffix from being the prefix of another, so each suffix ends
    // in a leaf of its own.
    ASSERT_EQ(leaves, n);
    ASSERT_EQ(incoming[0], 0);
    for (uint32_t node = 1; node < t->nodeCount; node++)
        ASSERT_EQ(incoming[node], 1) << node;
}

// Depth and one occurrence (label start) of every node; checks leaf edges and suffix links.
void check_labels_and_links(const SuffixTree* t, const std::vector<int32_t>& text) {
    const int32_t n = static_cast<int32_t>(text.size());
    std::vector<int32_t> depth(t->nodeCount, -1), label_start(t->nodeCount, -1);
    depth[0] = 0;
    label_start[0] = 0;
    // An explicit stack replaces recursion, since a text of one repeated token makes a tree almost
    // as deep as the text is long. A node is pushed after its depth is set, so its children can
    // build on it.
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const int32_t node = stack.back();
        stack.pop_back();
        for (const EdgeView& e : edges_of(t, node)) {
            depth[e.end_node] = depth[node] + (e.last - e.first + 1);
            // The tokens just before an edge's text range spell the label of its start node, so
            // counting back the full depth from e.last lands on one occurrence of the whole label.
            label_start[e.end_node] = e.last - depth[e.end_node] + 1;
            if (edges_of(t, e.end_node).empty()) {
                ASSERT_EQ(e.last, n - 1) << "a leaf edge runs to the end of the text";
            }
            stack.push_back(e.end_node);
        }
    }
    // The root is left out: it has the empty label and so no shorter one to link to.
    for (int32_t node = 1; node < static_cast<int32_t>(t->nodeCount); node++) {
        if (edges_of(t, node).empty())
            continue;
        // An internal node's suffix link reaches the node for its label without the first token.
        const int32_t link = suffixtree_node(t, node)->suffix_link;
        // Checked first because a missing link is -1 and would index outside depth in the next
        // line.
        ASSERT_GE(link, 0) << node;
        ASSERT_EQ(depth[link], depth[node] - 1) << node;
        // Compares depth - 1 tokens. For a node of depth 1 the range is empty and the link leads
        // to the root.
        ASSERT_TRUE(std::equal(text.begin() + label_start[node] + 1, text.begin() + label_start[node] + depth[node],
                               text.begin() + label_start[link]));
    }
}

// Whether `s` spells a path from the root.
bool is_path(const SuffixTree* t, const std::vector<int32_t>& s) {
    int32_t node = 0;
    size_t k = 0;
    while (k < s.size()) {
        // The first token picks the edge, and the loop below compares the tokens along it. The
        // loop also stops when s is used up, so a string may end inside an edge. The empty string
        // counts as a path.
        const SuffixEdge* e = suffixtree_find_edge(t, node, s[k]);
        if (e == nullptr)
            return false;
        for (int32_t ind = e->first; ind <= e->last && k < s.size(); ind++, k++)
            if (suffixtree_token(t, ind) != s[k])
                return false;
        node = e->end_node;
    }
    return true;
}

// The answer taken from the text alone, against which is_path is compared. It too accepts the
// empty string.
bool occurs(const std::vector<int32_t>& text, const std::vector<int32_t>& s) {
    return std::search(text.begin(), text.end(), s.begin(), s.end()) != text.end();
}

// Every string of length 4 to 255 that occurs at least twice and is followed by at least
// two different tokens, with its sorted occurrence list; keyed by (length, first start).
// Strings followed always by the same token end inside an edge and are no node's label.
using RepeatMap = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;

RepeatMap brute_force_repeats(const std::vector<int32_t>& text) {
    const int32_t n = static_cast<int32_t>(text.size());
    RepeatMap out;
    // Groups of positions whose strings of the current length are equal, refined one token
    // at a time. Strings that reach the unique end token occur once and drop out.
    std::vector<std::vector<int32_t>> groups;
    {
        std::map<std::vector<int32_t>, std::vector<int32_t>> by4;
        // p + 4 may reach n - 1 at most, so the string never includes the end token and text[p +
        // 4] still exists. Positions are added in rising order, which makes the front of a group
        // its first occurrence.
        for (int32_t p = 0; p + 4 <= n - 1; p++)
            by4[std::vector<int32_t>(text.begin() + p, text.begin() + p + 4)].push_back(p);
        for (auto& [s, ps] : by4)
            if (ps.size() >= 2)
                groups.push_back(ps);
    }
    for (int32_t len = 4; len <= 255 && !groups.empty(); len++) {
        std::vector<std::vector<int32_t>> next;
        for (const auto& g : groups) {
            // Splits the group by the token that follows. For three copies of 5 6 7 8 at 0, 4 and
            // 9 the followers are 5, 9 and the end: three parts, so {4, 0} is recorded with all
            // three starts, and no part is large enough to go on.
            std::map<int32_t, std::vector<int32_t>> by_next;
            for (int32_t p : g)
                by_next[text[p + len]].push_back(p);
            if (by_next.size() >= 2)
                out[{len, g.front()}] = g;
            for (auto& [tok, ps] : by_next)
                if (ps.size() >= 2 && ps.front() + len + 1 <= n - 1)
                    next.push_back(ps);
        }
        // The groups for the next length replace the current ones, and the outer loop ends early
        // once none is left.
        groups.swap(next);
    }
    return out;
}

void collect_tree_repeats(const SuffixTree* t, int32_t node, int32_t depth, RepeatMap* out,
                          std::vector<int32_t>* starts) {
    // starts is shared by the whole walk. Entries from this index on are the leaves below the
    // current node, added by the recursive calls.
    const size_t before = starts->size();
    const std::vector<EdgeView> edges = edges_of(t, node);
    for (const EdgeView& e : edges) {
        const int32_t d = depth + (e.last - e.first + 1);
        if (edges_of(t, e.end_node).empty())
            starts->push_back(e.last - d + 1);
        else
            collect_tree_repeats(t, e.end_node, d, out, starts);
    }
    // Leaves have no edges and are skipped, since their labels occur once. The length limits must
    // match those of brute_force_repeats, or the maps would differ in size.
    if (node != 0 && !edges.empty() && depth >= 4 && depth <= 255) {
        std::vector<int32_t> mine(starts->begin() + static_cast<ptrdiff_t>(before), starts->end());
        // The tree yields starts newest first, whereas the brute force lists them in rising order.
        // Sorting aligns the lists and puts the first occurrence in front, for the key.
        std::sort(mine.begin(), mine.end());
        (*out)[{depth, mine.front()}] = mine;
    }
}

RepeatMap tree_repeats(const SuffixTree* t) {
    RepeatMap out;
    std::vector<int32_t> starts;
    collect_tree_repeats(t, 0, 0, &out, &starts);
    return out;
}

// Random text over `alphabet` tokens; with `repetitive`, long stretches are copies of
// earlier text with a few changes, as compiled code has.
std::vector<int32_t> make_text(std::mt19937& rng, int32_t len, int32_t alphabet, bool repetitive,
                               bool negative) {
    std::vector<int32_t> text;
    auto token = [&] {
        int32_t v = static_cast<int32_t>(rng() % static_cast<uint32_t>(alphabet));
        // Odd values move up from INT32_MIN and even ones are negated: 1 becomes INT32_MIN + 1 and
        // 2 becomes -2. Different values stay different, and none can equal the end token.
        return negative ? (v % 2 ? INT32_MIN + v : -v) : v;
    };
    while (static_cast<int32_t>(text.size()) < len - 1) {
        if (repetitive && text.size() > 8 && rng() % 3 == 0) {
            // The source may overlap the end of the text. text[from + k] exists even so, because
            // the text grows by one token for each step of k.
            const size_t from = rng() % text.size();
            // From 4 to 303 tokens, so some copies are longer than the 255 tokens at which the
            // comparison of repeats stops.
            size_t count = 4 + rng() % 300;
            for (size_t k = 0; k < count && static_cast<int32_t>(text.size()) < len - 1; k++)
                text.push_back(rng() % 40 == 0 ? token() : text[from + k]);
        } else {
            text.push_back(token());
        }
    }
    // The loops stop at len - 1 to leave room for this token. It stays unique as long as the
    // alphabet has at most 65536 tokens, since the random values are then below it.
    text.push_back(kEnd);
    return text;
}

TEST(SuffixTreeRandom, SubstringsArePathsAndNothingElseIs) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; round++) {
        const int32_t alphabet = 1 + round % 4;
        // The first 200 rounds stay at 60 tokens or fewer and the rest go up to 1000.
        const int32_t len = 1 + static_cast<int32_t>(rng() % (round < 200 ? 60 : 1000));
        Tree tr(make_text(rng, len, alphabet, round % 3 == 0, round % 5 == 1));
        const std::vector<int32_t>& text = tr.text;
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(len));
        check_structure(tr.t, text);
        check_labels_and_links(tr.t, text);

        // Every substring (up to 12 tokens) is a path.
        for (int32_t p = 0; p < len; p++)
            for (int32_t l = 1; l <= 12 && p + l <= len; l++)
                ASSERT_TRUE(is_path(tr.t, std::vector<int32_t>(text.begin() + p, text.begin() + p + l)));
        // Random strings over the alphabet (and the end token) are paths exactly when they occur.
        for (int q = 0; q < 200; q++) {
            std::vector<int32_t> s(1 + rng() % 10);
            // One entry per distinct token, so that rare ones such as the end token are drawn as
            // often as the others. The random values are below 4 or negative here, so 12345 is
            // absent.
            const std::vector<int32_t> tokens = [&] {
                std::vector<int32_t> v(text.begin(), text.end());
                std::sort(v.begin(), v.end());
                v.erase(std::unique(v.begin(), v.end()), v.end());
                v.push_back(12345);  // a token not in the text
                return v;
            }();
            for (int32_t& x : s)
                x = tokens[rng() % tokens.size()];
            ASSERT_EQ(is_path(tr.t, s), occurs(text, s));
        }
    }
}

TEST(SuffixTreeRandom, InternalNodesAreExactlyTheRepeats) {
    std::mt19937 rng(99);
    // Counts the repeats compared over the rounds, since two empty maps would agree and prove
    // nothing.
    int checked_repeats = 0;
    for (int round = 0; round < 300; round++) {
        const int32_t alphabet = 1 + round % 4;
        const bool repetitive = round % 2 == 0;
        const int32_t len = 1 + static_cast<int32_t>(rng() % (round % 5 == 0 ? 4000 : 800));
        Tree tr(make_text(rng, len, alphabet, repetitive, round % 7 == 3));
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(len));
        check_structure(tr.t, tr.text);
        const RepeatMap expect = brute_force_repeats(tr.text);
        const RepeatMap got = tree_repeats(tr.t);
        ASSERT_EQ(got.size(), expect.size());
        ASSERT_TRUE(got == expect);
        checked_repeats += static_cast<int>(expect.size());
    }
    EXPECT_GT(checked_repeats, 1000);  // the texts do have repeats to compare
}

// --- the edge table against the generic hash table ----------------------------------

// The construction as it was when the edges lived in an XHashTable: every edge operation
// is a call of that table with its hash functions, a split removes the edge and enters
// it anew. Its records, nodes and table statistics are what the tree must reproduce.
struct ReferenceTree {
    // A reference, not a copy: the caller's vector must outlive this object.
    const std::vector<int32_t>& text;
    std::vector<SuffixNode> nodes;
    std::vector<SuffixEdge> edges;
    uint32_t nodeCount = 1;
    int32_t edgesUsed = 0, edgeCount = 0;
    SuffixEdge* freeEdge = nullptr;
    // Holds the table, which the constructor creates after this member has been set; the node and
    // edge records live in the vectors instead.
    Arena* arena = arena_new();
    XHashTable* table;

    static uint32_t hash1(const void* k) {
        // The sum is taken on unsigned values, where it wraps. Tokens near INT32_MIN could
        // overflow a signed sum.
        const auto* e = static_cast<const SuffixEdge*>(k);
        return uint32_t(e->first_token) + uint32_t(e->start_node);
    }
    static uint32_t hash2(const void* k) {
        const auto* e = static_cast<const SuffixEdge*>(k);
        return uint32_t(e->first_token) ^ uint32_t(e->start_node);
    }
    static int compare(const void* a, const void* b) {
        const auto* x = static_cast<const SuffixEdge*>(a);
        const auto* y = static_cast<const SuffixEdge*>(b);
        // Zero means equal. The two fields compared are the ones both hashes use, so equal keys
        // hash alike.
        return x->first_token == y->first_token && x->start_node == y->start_node ? 0 : 1;
    }

    explicit ReferenceTree(const std::vector<int32_t>& tokens)
        : text(tokens), nodes(2 * tokens.size(), SuffixNode{-1, -1}), edges(2 * tokens.size()) {
        for (size_t k = 0; k < edges.size(); k++)
            edges[k] = SuffixEdge{0, 0, 0, -1, -1, int32_t(k), -1, -1, nullptr};
        table = xhashtable_new(uint32_t(text.size()), arena, hash1, hash2, compare);
        // The active string is text[first..last] read from the node origin. Starting with last =
        // first - 1 makes it empty, at the root.
        int32_t origin = 0, first = 0, last = -1;
        for (int32_t i = 0; i < int32_t(text.size()); i++)
            add_prefix(&origin, &first, &last, i);
    }
    ~ReferenceTree() { arena_free(arena); }

    SuffixEdge* find(int32_t node, int32_t token) {
        // A key on the stack is enough, as hashing and comparing read just these two fields.
        SuffixEdge key{};
        key.first_token = token;
        key.start_node = node;
        XHashEntry* entry = xhashtable_lookup(table, &key);
        return entry ? static_cast<SuffixEdge*>(entry->value) : nullptr;
    }
    SuffixEdge* new_edge(int32_t first, int32_t last, int32_t parent, bool make_node) {
        // A record freed by a split is used before a fresh one. One slot suffices because the
        // first new_edge after remove_edge takes it. The record keeps its id, which is its index
        // in edges.
        SuffixEdge* e = freeEdge ? freeEdge : &edges[size_t(edgesUsed++)];
        freeEdge = nullptr;
        *e = SuffixEdge{text[size_t(first)], first, last, parent, -1, e->id, nodes[size_t(parent)].first_edge, -1,
                        nullptr};
        edgeCount++;
        // The record serves as both key and value, so it must be filled in first. A null result
        // says that no edge with this node and token was there.
        EXPECT_EQ(xhashtable_insert(table, e, e), nullptr);
        // The new edge becomes the first sibling, so the former first one has to point back to it.
        if (e->next_edge != -1)
            edges[size_t(e->next_edge)].prev_edge = e->id;
        nodes[size_t(parent)].first_edge = e->id;
        // Without a new node, end_node stays -1 and the caller has to set it.
        if (make_node)
            e->end_node = int32_t(nodeCount++);
        return e;
    }
    void remove_edge(SuffixEdge* e) {
        if (e->prev_edge == -1)
            nodes[size_t(e->start_node)].first_edge = e->next_edge;
        else
            edges[size_t(e->prev_edge)].next_edge = e->next_edge;
        if (e->next_edge != -1)
            edges[size_t(e->next_edge)].prev_edge = e->prev_edge;
        // The deletion finds the edge by its token and start node, so start_node may be set to -1,
        // the mark of a free record, only afterwards.
        EXPECT_EQ(xhashtable_delete(table, e), e);
        e->start_node = -1;
        freeEdge = e;
        edgeCount--;
    }
    // Moves origin down as long as the active string covers a whole edge, and shortens the string
    // by that edge. It stops when the rest ends inside an edge or is empty. With [0, 1] below the
    // root and the string at 2..3, first becomes 4 and origin the node for "1 2".
    void canonize(int32_t* origin, int32_t* first, int32_t last) {
        while (*first <= last) {
            const SuffixEdge* e = find(*origin, text[size_t(*first)]);
            if (e->last - e->first > last - *first)
                return;
            *first += e->last - e->first + 1;
            *origin = e->end_node;
        }
    }
    void add_prefix(int32_t* origin, int32_t* first, int32_t* last, int32_t i) {
        int32_t last_parent = -1, parent;
        for (;;) {
            parent = *origin;
            // An empty active string means that the position is the node itself. If it already has
            // an edge for the new token, this suffix and the shorter ones are present, and the
            // step ends.
            if (*last < *first) {
                if (find(*origin, text[size_t(i)]) != nullptr)
                    break;
            } else {
                SuffixEdge* e = find(*origin, text[size_t(*first)]);
                // One less than the active string's length, so the token after that string on the
                // edge is at e->first + span + 1.
                const int32_t span = *last - *first;
                if (text[size_t(e->first + span + 1)] == text[size_t(i)])
                    break;
                // Copied out first, because removing the edge frees its record and the next
                // new_edge overwrites it.
                const int32_t f = e->first, l = e->last, x = e->end_node;
                remove_edge(e);
                // The upper part takes over the freed record and ends in a new node. The lower
                // part keeps the old end node x, so the subtree below it is untouched.
                parent = new_edge(f, f + span, *origin, true)->end_node;
                // A provisional link, replaced in the next pass or after the loop. In 1 2 1 2 end,
                // the node for "1 2" first links to the root and then to the node for "2".
                nodes[size_t(parent)].suffix_link = *origin;
                new_edge(f + span + 1, l, parent, false)->end_node = x;
            }
            // A leaf edge runs to the end of the text from the start, so later tokens need not
            // extend it.
            new_edge(i, int32_t(text.size()) - 1, parent, true);
            // Nodes on which consecutive passes work differ by one leading token, so the previous
            // one links to this one. The test skips the first pass and the root, which has no
            // link.
            if (last_parent > 0)
                nodes[size_t(last_parent)].suffix_link = parent;
            last_parent = parent;
            // Going to the next shorter suffix means dropping the first token at the root, and
            // following the link elsewhere. The shorter string may cover whole edges from there,
            // hence the canonize below.
            if (*origin == 0)
                (*first)++;
            else
                *origin = nodes[size_t(*origin)].suffix_link;
            canonize(origin, first, *last);
        }
        // Leaving the loop by a break skips the linking above, so the last node still needs its
        // link to the node where the search stopped.
        if (last_parent > 0)
            nodes[size_t(last_parent)].suffix_link = parent;
        (*last)++;
        canonize(origin, first, *last);
    }

    // Writes the first line in the form suffixtree_stats uses and lets the table add its own, so
    // the two outputs can be compared as text.
    std::string stats() {
        char* buf = nullptr;
        size_t len = 0;
        FILE* f = open_memstream(&buf, &len);
        std::fprintf(f, " textlen=%d, edges=%d, nodes=%d\n", int(text.size()), edgeCount, int(nodeCount));
        xhashtable_stats(table, f);
        std::fclose(f);
        std::string out(buf, len);
        std::free(buf);
        return out;
    }
};

// The tree's records and nodes are the reference's.
void expect_same_tree(const SuffixTree* t, const ReferenceTree& ref) {
    ASSERT_EQ(t->nodeCount, ref.nodeCount);
    ASSERT_EQ(t->edgesUsed, ref.edgesUsed);
    // Covers the unused records too: the trees must agree on which are free, and a free record's
    // other fields are not compared.
    for (uint32_t k = 0; k < t->edgeAlloc; k++) {
        const SuffixEdge& a = t->edges[k];
        const SuffixEdge& b = ref.edges[k];
        ASSERT_EQ(a.start_node, b.start_node) << "edge " << k;
        if (a.start_node == -1)
            continue;
        ASSERT_TRUE(a.first == b.first && a.last == b.last && a.end_node == b.end_node &&
                    a.next_edge == b.next_edge && a.prev_edge == b.prev_edge)
            << "edge " << k;
    }
    for (uint32_t n = 0; n < t->nodeCount; n++)
        ASSERT_TRUE(t->nodes[n].suffix_link == ref.nodes[n].suffix_link &&
                    t->nodes[n].first_edge == ref.nodes[n].first_edge)
            << "node " << n;
}

TEST(SuffixTreeRandom, EdgeTableCountsAsTheGenericTable) {
    std::mt19937 rng(7);
    int grown = 0;
    for (int round = 0; round < 120; round++) {
        // Small and large alphabets (large ones make wide nodes), negative tokens, and
        // lengths that cross several growths of the table.
        const int32_t alphabet = round % 3 == 0 ? 2 + round % 5 : round % 3 == 1 ? 300 : 65536;
        const int32_t len = 1 + static_cast<int32_t>(rng() % (round % 4 == 0 ? 20000 : 700));
        const std::vector<int32_t> text = make_text(rng, len, alphabet, round % 2 == 0, round % 5 == 2);
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(len));
        ReferenceTree ref(text);
        // The same tree is built with and without statistics, because keeping the counts must not
        // change its records.
        Tree counted(text, nullptr, true);
        Tree fast(text);
        expect_same_tree(counted.t, ref);
        expect_same_tree(fast.t, ref);
        ASSERT_EQ(capture(suffixtree_stats, counted.t), ref.stats());

        // Lookups after the build count too, found or not.
        for (int q = 0; q < 50; q++) {
            const int32_t node = static_cast<int32_t>(rng() % ref.nodeCount);
            // Odd q adds one to a token of the text, which makes failed lookups more likely.
            const int32_t token = text[rng() % text.size()] + (q % 2);
            // The reference and the counted tree each look the key up once, so their probe counts
            // stay in step. An extra lookup on one side would break the comparison after the loop.
            const SuffixEdge* want = ref.find(node, token);
            for (const SuffixTree* t : {counted.t, fast.t}) {
                const SuffixEdge* got = suffixtree_find_edge(t, node, token);
                // The records live in separate arrays, so ids are compared instead of pointers,
                // with -1 for not found.
                ASSERT_EQ(got ? got->id : -1, want ? want->id : -1);
            }
        }
        ASSERT_EQ(capture(suffixtree_stats, counted.t), ref.stats());
        // The table leaves its old storage behind when it grows, so a count of leaked bytes other
        // than zero shows that it did.
        grown += ref.table->bytesLeaked != 0;
    }
    EXPECT_GT(grown, 60);  // most trees outgrew the table's first size
}

}  // namespace
