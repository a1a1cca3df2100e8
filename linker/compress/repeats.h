// The walk of the suffix tree that both choices of repeats share: every inner node with the
// leaves below it, which are the starts of the repeat the node spells.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/common/diagnostics.h"
#include "util/suffixtree.h"

// Depth-first without recursion: the text may be one long repeat. The leaves below a node
// are a contiguous run of `leaves` (one per suffix, reserved up front, so a run never moves).
// visit(depth, parent_depth, begin, count) is called for every inner node but the root,
// after its subtree.
template <class Visit>
void walk_inner_nodes(const SuffixTree* tree, std::vector<int32_t>& leaves, Visit&& visit) {
    struct Frame {
        int32_t node;
        int32_t depth;
        EdgeIter edges;
        size_t begin;
    };
    leaves.clear();
    leaves.reserve(tree->textLen);
    std::vector<Frame> stack;
    Frame root{0, 0, {}, 0};
    edge_iter_init(&root.edges, tree, 0);
    stack.push_back(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (edge_iter_more(&f.edges)) {
            const int32_t child = f.edges.end_node;
            const int32_t last = f.edges.last;
            const int32_t d = f.depth + (f.edges.last - f.edges.first + 1);
            edge_iter_next(&f.edges);
            if (child == ST_INVALID_NODE) internalCheck("node_id != ST_INVALID_NODE", __FILE__, __LINE__);
            Frame next{child, d, {}, leaves.size()};
            edge_iter_init(&next.edges, tree, child);
            if (!edge_iter_more(&next.edges))
                leaves.push_back(last - d + 1);
            else
                stack.push_back(next);  // f is not used after this
            continue;
        }
        const Frame done = f;
        stack.pop_back();
        if (stack.empty()) break;
        visit(done.depth, stack.back().depth, done.begin, leaves.size() - done.begin);
    }
}
