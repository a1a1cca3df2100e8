// Suffix tree construction speed and memory.
//
// Builds trees over random texts and over repetitive, program-like texts (a Zipf-skewed
// vocabulary of 16-bit words with copied fragments) of 10^4, 10^5 and 10^6 tokens and
// prints, per build, the time per token and the memory taken from the system, and the
// ratio of the time per token at 10^6 to that at 10^4: a figure, never a pass or fail, as
// it grows with cache misses on large texts. It also prints the edge table searches and
// probes per token: the construction's work, independent of the machine's caches. Each
// text is built with both edge tables, the fast one and the generic one that keeps the
// statistics (suffixtree_new's `statistics`), alternately, and the time ratio is printed.
// Checks, which make the exit status 1 when they fail:
//   - the tree is whole: one edge per node but the root, and one leaf per token;
//   - memory within the fixed bounds: 2 x textLen nodes and edges, plus the edge table's
//     slot arrays (the fast table's one, all generations of the generic one), plus the
//     chunk overhead of each large block.
//
// Usage: bench_suffixtree [max_tokens]   (default 1000000)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "util/arena.h"
#include "util/suffixtree.h"

namespace {

size_t system_bytes = 0;
size_t system_blocks = 0;
void* counting_malloc(size_t n) {
    system_bytes += n;
    system_blocks++;
    return std::malloc(n);
}

constexpr int32_t kEnd = 0x10000;  // the unique end token, as the compressor uses

std::vector<int32_t> random_text(size_t n, std::mt19937& rng) {
    std::vector<int32_t> t(n);
    for (size_t i = 0; i + 1 < n; i++)
        t[i] = static_cast<int32_t>(rng() & 0xffff);
    t[n - 1] = kEnd;
    return t;
}

std::vector<int32_t> program_text(size_t n, std::mt19937& rng) {
    // A vocabulary of 3000 instruction words, drawn with Zipf-like skew.
    std::vector<int32_t> vocab(3000);
    for (auto& w : vocab)
        w = static_cast<int32_t>(rng() & 0xffff);
    std::vector<double> weights(vocab.size());
    for (size_t k = 0; k < weights.size(); k++)
        weights[k] = 1.0 / static_cast<double>(k + 1);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());

    std::vector<int32_t> t;
    t.reserve(n);
    while (t.size() + 1 < n) {
        if (t.size() > 64 && rng() % 4 == 0) {
            // A copied fragment (an inlined sequence, a prologue), now and then changed.
            const size_t len = 4 + rng() % 60;
            const size_t from = rng() % (t.size() - len > 0 ? t.size() - len : 1);
            for (size_t k = 0; k < len && t.size() + 1 < n; k++)
                t.push_back(rng() % 50 == 0 ? vocab[pick(rng)] : t[from + k]);
        } else {
            t.push_back(vocab[pick(rng)]);
        }
    }
    t.push_back(kEnd);
    return t;
}

struct Result {
    double ns_per_token;
    double accesses_per_token;  // edge table searches: the construction's work, machine-independent
    double probes_per_token;
    size_t bytes;
    size_t bound;
    bool whole;  // edges = nodes - 1 and one leaf per token
};

bool tree_is_whole(const SuffixTree* tree) {
    uint32_t leaves = 0;
    NodeIter ni;
    for (node_iter_start(&ni, tree); node_iter_more(&ni); node_iter_next(&ni)) {
        EdgeIter ei;
        edge_iter_init(&ei, tree, ni.node);
        if (!edge_iter_more(&ei))
            leaves++;
    }
    return tree->edgeCount >= 0 && uint32_t(tree->edgeCount) + 1 == tree->nodeCount &&
           leaves == tree->textLen;
}

// One build; the time goes into r->ns_per_token when it is the best so far.
void build_once(const std::vector<int32_t>& text, bool statistics, Result* r) {
    const size_t n = text.size();
    arena_discard_free_list();  // every build asks the system afresh
    system_bytes = 0;
    system_blocks = 0;
    const auto t0 = std::chrono::steady_clock::now();
    SuffixTree* tree = suffixtree_new(nullptr, text.data(), static_cast<uint32_t>(n), nullptr, statistics);
    const auto t1 = std::chrono::steady_clock::now();
    r->ns_per_token = std::min(r->ns_per_token, std::chrono::duration<double, std::nano>(t1 - t0).count() / double(n));

    // The fixed part, then the edge table's slot arrays (the generic table doubles as it
    // grows, so all its generations together are below twice the last), then per block
    // the chunk prefix and slack and the standard capacity a large block gets extra.
    const size_t fixed = 2 * n * sizeof(SuffixNode) + 2 * n * sizeof(SuffixEdge) + sizeof(SuffixTree);
    const size_t table = (statistics ? 2 : 1) * size_t{tree->edgeTable.alloc} * sizeof(SuffixEdgeSlot);
    const size_t per_block = sizeof(Arena) + ARENA_CHUNK_SLACK + 2 * ARENA_CHUNK_CAPACITY;
    r->accesses_per_token = double(tree->edgeTable.accesses) / double(n);
    r->probes_per_token = double(tree->edgeTable.probes) / double(n);
    r->bytes = system_bytes;
    r->bound = fixed + table + system_blocks * per_block;
    r->whole = tree_is_whole(tree);
    arena_free(tree->ownArena);
}

// Both tables over one text, builds alternating, the best time of each.
void measure(const std::vector<int32_t>& text, Result* fast, Result* generic) {
    const size_t n = text.size();
    const int reps = n <= 10000 ? 40 : n <= 100000 ? 6 : 2;
    fast->ns_per_token = generic->ns_per_token = 1e300;
    for (int rep = 0; rep < reps; rep++) {
        build_once(text, false, fast);
        build_once(text, true, generic);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const size_t max_tokens = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    arena_set_system_alloc(counting_malloc);
    std::mt19937 rng(1);
    bool ok = true;
    std::printf("%-8s %-7s %9s %10s %10s %10s %12s %12s\n", "text", "table", "tokens", "ns/token", "search/tok",
                "probe/tok", "bytes", "bound");
    for (const char* kind : {"random", "program"}) {
        double first = 0, last = 0;
        for (size_t n = 10000; n <= max_tokens; n *= 10) {
            const std::vector<int32_t> text = kind[0] == 'r' ? random_text(n, rng) : program_text(n, rng);
            Result fast, generic;
            measure(text, &fast, &generic);
            for (const Result* r : {&fast, &generic}) {
                std::printf("%-8s %-7s %9zu %10.1f %10.2f %10.2f %12zu %12zu%s%s\n", kind,
                            r == &fast ? "fast" : "generic", n, r->ns_per_token, r->accesses_per_token,
                            r->probes_per_token, r->bytes, r->bound, r->bytes <= r->bound ? "" : "  OVER BOUND",
                            r->whole ? "" : "  BROKEN TREE");
                ok = ok && r->bytes <= r->bound && r->whole;
            }
            std::printf("%-8s generic / fast time = %.2f\n", kind, generic.ns_per_token / fast.ns_per_token);
            if (n == 10000)
                first = fast.ns_per_token;
            last = fast.ns_per_token;
        }
        if (max_tokens >= 1000000) {
            const double ratio = last / first;
            std::printf("%-8s time per token at 10^6 / at 10^4 (fast table) = %.2f\n", kind, ratio);
        }
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident set: %ld KiB\n", ru.ru_maxrss);
    std::printf("%s\n", ok ? "all checks passed" : "CHECK FAILED");
    return ok ? 0 : 1;
}
