// Trampolines of the strong mode on devices with two-word calls: the places between functions
// where one may stand, and the choice of those that serve enough far calls and jumps.
#include "linker/compress/trampolines.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint16_t IJMP_WORD = 0x9409, EIJMP_WORD = 0x9419;

bool ends_flow(const CodeRegion& text, uint32_t k) {
    const uint16_t w = text.word(k);
    return (text.records[k].flags1 & (WI_RETURN | WI_JUMP)) || w == IJMP_WORD || w == EIJMP_WORD;
}

}  // namespace

std::vector<uint32_t> trampoline_places(const CodeRegion& text, const std::vector<uint8_t>& claimed) {
    std::vector<uint32_t> places;
    for (uint32_t k = 0; k < text.size; k += instruction_step(text.records[k])) {
        const WordInfo& info = text.records[k];
        if ((info.flags1 & WI_DELETED) || (info.flags2 & WI_SECOND_WORD) || !ends_flow(text, k)) continue;
        if ((info.flags3 & (WI_AFTER_SKIP | WI_MARKED | WI_TIMED)) || claimed[k]) continue;
        uint32_t w = k + instruction_step(info);
        bool fits = true;
        for (uint32_t q = k; q < w && q < text.size; ++q)
            if (claimed[q] || (text.records[q].flags3 & WI_MARKED)) fits = false;
        // The words a shortening dropped stay with the transfer before them.
        while (w < text.size && (text.records[w].flags1 & WI_DELETED)) {
            if (claimed[w] || (text.records[w].flags3 & WI_MARKED)) fits = false;
            ++w;
        }
        if (!fits || w >= text.size) continue;
        const WordInfo& next = text.records[w];
        if ((next.flags2 & WI_SECOND_WORD) || (next.flags3 & (WI_MARKED | WI_TIMED | WI_AFTER_SKIP))) continue;
        places.push_back(w);
    }
    return places;
}

std::vector<ChosenTrampoline> choose_trampolines(const std::vector<FarPlace>& far,
                                                 const std::vector<int64_t>& place_positions,
                                                 uint32_t worth, int64_t reach) {
    std::vector<uint32_t> order(far.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (far[a].target != far[b].target) return far[a].target < far[b].target;
        return far[a].position < far[b].position;
    });
    std::vector<ChosenTrampoline> chosen;
    for (size_t i = 0; i < order.size();) {
        const uint32_t target = far[order[i]].target;
        const int64_t first = far[order[i]].position;
        // The last place within reach after the first far place not yet served.
        const auto after = std::upper_bound(place_positions.begin(), place_positions.end(), first + reach);
        if (after == place_positions.begin() || *(after - 1) < first - reach) {
            ++i;
            continue;
        }
        const uint32_t place = uint32_t(after - 1 - place_positions.begin());
        const int64_t at = place_positions[place];
        ChosenTrampoline t{place, target, {}};
        size_t j = i;
        while (j < order.size() && far[order[j]].target == target && far[order[j]].position - at <= reach)
            t.served.push_back(order[j++]);
        if (t.served.size() > worth) {
            chosen.push_back(std::move(t));
            i = j;
        } else {
            ++i;
        }
    }
    // In place order, one trampoline per place and target.
    std::sort(chosen.begin(), chosen.end(), [](const ChosenTrampoline& a, const ChosenTrampoline& b) {
        return a.place != b.place ? a.place < b.place : a.target < b.target;
    });
    return chosen;
}
