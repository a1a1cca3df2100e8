// Trampolines of the strong mode on devices with two-word calls: the places between functions
// where one may stand, and the choice of those that serve enough far calls and jumps.
#include "linker/compress/trampolines.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint16_t IJMP_WORD = 0x9409, EIJMP_WORD = 0x9419;

// The two indirect jumps are recognised by their opcode words, so the result for them does not
// depend on the flags.
bool ends_flow(const CodeRegion& text, uint32_t k) {
    const uint16_t w = text.word(k);
    return (text.records[k].flags1 & (WI_RETURN | WI_JUMP)) || w == IJMP_WORD || w == EIJMP_WORD;
}

}  // namespace

// Walks the text by instruction and records the first word not deleted after each transfer that
// passes. The scan only moves forward, so the result is ascending without a sort.
std::vector<uint32_t> trampoline_places(const CodeRegion& text, const std::vector<uint8_t>& claimed) {
    std::vector<uint32_t> places;
    for (uint32_t k = 0; k < text.size; k += instruction_step(text.records[k])) {
        const WordInfo& info = text.records[k];
        if ((info.flags1 & WI_DELETED) || (info.flags2 & WI_SECOND_WORD) || !ends_flow(text, k)) continue;
        // A transfer that a skip can step over does not end the flow: execution would go on into
        // whatever is placed after it.
        if ((info.flags3 & (WI_AFTER_SKIP | WI_MARKED | WI_TIMED)) || claimed[k]) continue;
        uint32_t w = k + instruction_step(info);
        bool fits = true;
        // Covers both words of a two-word transfer, since a claim or mark on the second alone also
        // rules the place out.
        for (uint32_t q = k; q < w && q < text.size; ++q)
            if (claimed[q] || (text.records[q].flags3 & WI_MARKED)) fits = false;
        // The words a shortening dropped stay with the transfer before them.
        while (w < text.size && (text.records[w].flags1 & WI_DELETED)) {
            if (claimed[w] || (text.records[w].flags3 & WI_MARKED)) fits = false;
            ++w;
        }
        // A place is named by the word it precedes, so a transfer at the very end of the text
        // yields none.
        if (!fits || w >= text.size) continue;
        const WordInfo& next = text.records[w];
        if ((next.flags2 & WI_SECOND_WORD) || (next.flags3 & (WI_MARKED | WI_TIMED | WI_AFTER_SKIP))) continue;
        places.push_back(w);
    }
    return places;
}

std::vector<ChosenTrampoline> choose_trampolines(const std::vector<FarPlace>& far,
                                                 const std::vector<int64_t>& place_positions,
                                                 const std::vector<int64_t>& budgets, uint32_t worth,
                                                 int64_t reach) {
    constexpr int64_t COST = 2;
    std::vector<uint32_t> order(far.size());
    std::iota(order.begin(), order.end(), 0u);
    // Groups equal targets and orders each group by position, which lets the scans below stop at
    // the first far place beyond reach.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (far[a].target != far[b].target) return far[a].target < far[b].target;
        return far[a].position < far[b].position;
    });
    std::vector<ChosenTrampoline> chosen;
    std::vector<uint8_t> served(far.size());
    for (size_t begin = 0; begin < order.size();) {
        const uint32_t target = far[order[begin]].target;
        size_t end = begin;
        while (end < order.size() && far[order[end]].target == target) ++end;
        for (size_t i = begin; i < end; ++i) {
            if (served[order[i]]) continue;
            const int64_t first = far[order[i]].position;
            // Both ends are inclusive: with first 5000 and reach 2000, places at 3000 to 7000 are
            // tried.
            const auto lo = std::lower_bound(place_positions.begin(), place_positions.end(), first - reach);
            const auto hi = std::upper_bound(place_positions.begin(), place_positions.end(), first + reach);
            int64_t best = -1;
            size_t best_count = 0;
            for (auto c = lo; c != hi; ++c) {
                const uint32_t place = uint32_t(c - place_positions.begin());
                size_t count = 0;
                int64_t inside = 0;
                // Counting from i loses nothing: earlier far places of this target are either
                // served or were passed over, and a place that failed for one of those has no more
                // to count now.
                for (size_t j = i; j < end && far[order[j]].position <= *c + reach; ++j)
                    if (!served[order[j]] && far[order[j]].position >= *c - reach) {
                        ++count;
                        inside += far[order[j]].segment == int32_t(place);
                    }
                // With worth 2 and budget 0, three served of which two lie inside pass (0 + 2 >=
                // 2); with one inside they fail. On equal counts the later place wins.
                if (count > worth && budgets[place] + inside >= COST && count >= best_count) {
                    best = place;
                    best_count = count;
                }
            }
            // Such a far place stays unserved and appears in no served list.
            if (best < 0) continue;
            ChosenTrampoline t{uint32_t(best), target, {}};
            const int64_t at = place_positions[size_t(best)];
            for (size_t j = i; j < end && far[order[j]].position <= at + reach; ++j)
                if (!served[order[j]] && far[order[j]].position >= at - reach) {
                    served[order[j]] = 1;
                    t.served.push_back(order[j]);
                }
            chosen.push_back(std::move(t));
        }
        begin = end;
    }
    // In place order, one trampoline per place and target.
    std::sort(chosen.begin(), chosen.end(), [](const ChosenTrampoline& a, const ChosenTrampoline& b) {
        // The pair is unique: choosing a place serves everything from i on within its reach, so
        // later unserved ones of that target lie beyond it.
        return a.place != b.place ? a.place < b.place : a.target < b.target;
    });
    return chosen;
}
