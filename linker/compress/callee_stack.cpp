// The stack-blind callees: each call target's code is followed from its entry with the
// bytes it has pushed, without entering its callees, which are judged on their own; then
// every callee of an unsafe one's caller list is made unsafe in turn.
#include "linker/compress/callee_stack.h"

namespace {

constexpr uint16_t RET = 0x9508;
// Paths from one entry visit at most this many words per word of text, all entries together.
constexpr uint64_t WORK_PER_WORD = 64;
constexpr int32_t MAX_PUSHED = 64;

bool stack_pointer_access(const CodeRegion& text, uint32_t i) {
    const uint16_t w = text.word(i);
    if ((w & 0xF000) == 0xB000) {  // IN, OUT
        const unsigned port = ((w >> 5) & 0x30) | (w & 0x0F);
        return port == 0x3D || port == 0x3E;
    }
    if (((w & 0xFE0F) == 0x9000 || (w & 0xFE0F) == 0x9200) && i + 1 < text.size) {  // LDS, STS
        const uint16_t a = text.word(i + 1);
        return a == 0x5D || a == 0x5E || a == 0x3D || a == 0x3E;  // XMEGA's SP lies at 0x3D
    }
    return false;
}

// Flow the walk gives up on: indirect transfers, RETI, and whatever decodes to no
// instruction the model classifies as a transfer but is one (EIJMP, EICALL are covered).
bool opaque(uint16_t w) {
    return w == 0x9409 || w == 0x9419 || w == 0x9509 || w == 0x9519 || w == 0x9518;
}

struct Walk {
    const CodeRegion& text;
    std::vector<uint32_t> seen;  // entry number + 1 of the walk that reached the word last
    std::vector<int32_t> pushed;
    std::vector<std::pair<uint32_t, int32_t>> pending;
    uint64_t budget;

    bool outside(int64_t t) const { return t < 0 || t >= int64_t(text.size); }

    // Follows the code from entry; false when it does something a stack-blind callee may not.
    bool follow(uint32_t stamp, uint32_t entry, std::vector<uint32_t>& callees) {
        pending.clear();
        pending.push_back({entry, 0});
        while (!pending.empty()) {
            auto [i, depth] = pending.back();
            pending.pop_back();
            if (budget == 0 || outside(i)) return false;
            --budget;
            if (seen[i] == stamp) {
                if (pushed[i] != depth) return false;
                continue;
            }
            seen[i] = stamp;
            pushed[i] = depth;
            const WordInfo& info = text.records[i];
            if (info.flags2 & WI_SECOND_WORD) return false;
            const uint32_t next = i + instruction_step(info);
            if (info.flags1 & WI_DELETED) {  // the NOP after a shortened transfer
                pending.push_back({next, depth});
                continue;
            }
            const uint16_t w = text.word(i);
            if (opaque(w) || stack_pointer_access(text, i)) return false;
            if (w == RET) {
                if (depth != 0) return false;
                continue;
            }
            const int64_t t = text.targets[i];
            if (info.flags1 & WI_CALL) {
                if ((info.flags3 & WI_KEEP_TARGET) || outside(t)) return false;
                callees.push_back(uint32_t(t));
                pending.push_back({next, depth});
            } else if (info.flags1 & WI_JUMP) {
                if ((info.flags3 & WI_KEEP_TARGET) || outside(t)) return false;
                pending.push_back({uint32_t(t), depth});
            } else if (info.flags1 & WI_BRANCH) {
                if (outside(t)) return false;
                pending.push_back({uint32_t(t), depth});
                pending.push_back({next, depth});
            } else if (info.flags3 & WI_SKIP) {
                if (next >= text.size) return false;
                pending.push_back({next, depth});
                pending.push_back({next + instruction_step(text.records[next]), depth});
            } else if (info.flags2 & WI_PUSH) {
                if (depth >= MAX_PUSHED) return false;
                pending.push_back({next, depth + 1});
            } else if (info.flags2 & WI_POP) {
                if (depth == 0) return false;  // would read the caller's stack
                pending.push_back({next, depth - 1});
            } else {
                pending.push_back({next, depth});
            }
        }
        return true;
    }
};

}  // namespace

std::vector<uint8_t> stack_blind_callees(const CodeRegion& text) {
    std::vector<uint8_t> blind(text.size, 0);
    std::vector<int32_t> entry_of(text.size, -1);
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
        const WordInfo& info = text.records[i];
        if ((info.flags1 & WI_DELETED) || !(info.flags1 & WI_CALL) || (info.flags3 & WI_KEEP_TARGET)) continue;
        const int64_t t = text.targets[i];
        if (t < 0 || t >= int64_t(text.size) || entry_of[size_t(t)] >= 0) continue;
        entry_of[size_t(t)] = int32_t(entries.size());
        entries.push_back(uint32_t(t));
    }
    Walk walk{text, std::vector<uint32_t>(text.size, 0), std::vector<int32_t>(text.size, 0), {},
              WORK_PER_WORD * text.size};
    std::vector<uint8_t> unsafe(entries.size(), 0);
    std::vector<std::vector<uint32_t>> callers(entries.size());
    std::vector<uint32_t> callees;
    for (uint32_t n = 0; n < entries.size(); ++n) {
        callees.clear();
        unsafe[n] = !walk.follow(n + 1, entries[n], callees);
        for (uint32_t c : callees) callers[size_t(entry_of[c])].push_back(n);
    }
    // A caller of an unsafe callee is unsafe: spread from every unsafe entry once.
    std::vector<uint32_t> spread;
    for (uint32_t n = 0; n < entries.size(); ++n)
        if (unsafe[n]) spread.push_back(n);
    while (!spread.empty()) {
        const uint32_t n = spread.back();
        spread.pop_back();
        for (uint32_t caller : callers[n])
            if (!unsafe[caller]) {
                unsafe[caller] = 1;
                spread.push_back(caller);
            }
    }
    for (uint32_t n = 0; n < entries.size(); ++n)
        if (!unsafe[n]) blind[entries[n]] = 1;
    return blind;
}
