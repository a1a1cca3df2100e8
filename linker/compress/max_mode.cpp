// The strong mode (--compress=max): its token string, its candidates and their choice by
// benefit, the safety rules of tail calls and cross-jumping, and its iterated layout. What it
// leaves behind (records, new positions, mini procedures) is what -O's layout leaves, so the
// common end of the pass (optimize) builds, checks and writes the text the same way.
#include "linker/compress/max_mode.h"

#include <algorithm>
#include <cstdio>
#include <queue>

#include "linker/common/avr_transfer.h"
#include "linker/common/diagnostics.h"
#include "linker/compress/callee_stack.h"
#include "linker/compress/encode.h"
#include "linker/compress/repeats.h"
#include "linker/compress/timed_io.h"
#include "linker/compress/trampolines.h"
#include "util/arena.h"
#include "util/suffixtree.h"

namespace {

constexpr int32_t MIN_LENGTH = 2;  // a two-word JMP tail shared by one RJMP saves a word
constexpr int32_t MAX_LENGTH = 255;
constexpr int32_t END_TOKEN = 0x10000;
constexpr int32_t JUMP_TOKEN = 0x01000000;  // + 22-bit absolute target
constexpr int32_t CALL_TOKEN = 0x02000000;
// + the second word of a CALL or JMP: never equal to an instruction word, so that a CALL and
// an RCALL followed by a word of that value are not one repeat.
constexpr int32_t SECOND_TOKEN = 0x03000000;
// + the register of an LDI, whatever its immediate, where immediates may be passed in.
constexpr int32_t LDI_TOKEN = 0x04000000;
// Distances in the old layout that a one-word transfer surely reaches in the new one, where
// distances only shrink.
constexpr int64_t SURE_REACH = 2000;

constexpr uint16_t IJMP_WORD = 0x9409, EIJMP_WORD = 0x9419, ICALL_WORD = 0x9509, EICALL_WORD = 0x9519;

bool fits12(int64_t d) { return d >= -2048 && d <= 2047; }

bool outside(const CodeRegion& text, int64_t t) { return t < 0 || t >= int64_t(text.size); }

// Mechanism 4: calls and jumps, relative or absolute, are tokens of their kind and absolute
// target, so that two RCALLs of one function from two places repeat. Every other word is
// its own token; conditional branches stay relative, so equal tokens reach equal offsets.
bool is_ldi(uint16_t w) { return (w & 0xF000) == 0xE000; }

std::vector<int32_t> target_tokens(const CodeRegion& text, bool any_immediate) {
    std::vector<int32_t> tokens(size_t(text.size) + 1);
    for (uint32_t i = 0; i < text.size; ++i) tokens[i] = text.word(i);
    if (any_immediate)
        for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i]))
            if (is_ldi(text.word(i)) && !(text.records[i].flags1 & WI_DELETED) &&
                !(text.records[i].flags3 & WI_RELOCATED))
                tokens[i] = LDI_TOKEN + ((text.word(i) >> 4) & 0xF);
    for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
        const WordInfo& info = text.records[i];
        if ((info.flags1 & WI_DELETED) || !(info.flags1 & (WI_CALL | WI_JUMP))) continue;
        const int64_t target = (int64_t(text.targets[i]) + text.start_pc) & 0x3FFFFF;
        tokens[i] = ((info.flags1 & WI_CALL) ? CALL_TOKEN : JUMP_TOKEN) + int32_t(target);
        if ((info.flags2 & WI_TWO_WORD) && i + 1 < text.size) tokens[i + 1] = SECOND_TOKEN + text.word(i + 1);
    }
    tokens[text.size] = END_TOKEN;
    return tokens;
}

// First word of the instruction that ends at e, or -1 when no instruction ends there.
int32_t last_instruction(const CodeRegion& text, int32_t s, int32_t e) {
    int32_t k = e;
    while (k > s && (text.records[k].flags2 & WI_SECOND_WORD)) --k;
    if ((text.records[k].flags2 & WI_SECOND_WORD) || text.records[k].length != e - k + 1) return -1;
    return k;
}

bool is_call(const CodeRegion& text, int32_t k) {
    const uint16_t w = text.word(uint32_t(k));
    return (text.records[k].flags1 & WI_CALL) || w == ICALL_WORD || w == EICALL_WORD;
}
bool is_indirect_call(const CodeRegion& text, int32_t k) {
    const uint16_t w = text.word(uint32_t(k));
    return w == ICALL_WORD || w == EICALL_WORD;
}
// RET, RETI, IJMP, EIJMP, JMP, RJMP: control never falls through.
bool ends_flow(const CodeRegion& text, int32_t k) {
    const uint16_t w = text.word(uint32_t(k));
    return (text.records[k].flags1 & (WI_RETURN | WI_JUMP)) || w == IJMP_WORD || w == EIJMP_WORD;
}

// What every occurrence that changes needs: whole instructions, no skip stepping into it or
// over its end, no marked region, no timed sequence cut.
bool boundaries_fit(const CodeRegion& text, int32_t s, int32_t e, int32_t& k) {
    if (s < 0 || e < s || uint32_t(e) >= text.size) return false;
    const std::vector<WordInfo>& R = text.records;
    if ((R[s].flags2 & WI_SECOND_WORD) || (R[s].flags1 & WI_DELETED) || (R[e].flags1 & WI_DELETED))
        return false;
    k = last_instruction(text, s, e);
    if (k < 0 || (R[s].flags3 & WI_AFTER_SKIP) || (R[k].flags3 & WI_SKIP)) return false;
    for (int32_t w = s; w <= e; ++w)
        if (R[w].flags3 & WI_MARKED) return false;
    return !cuts_timed_sequence(text, s, e);
}

// Mechanism 1. The body before the final call is what -O would accept; the call becomes a
// jump at the end of the mini procedure, so the callee sees the stack it saw before.
bool tail_fits(CodeRegion& text, int32_t s, int32_t k, const std::vector<uint8_t>* blind_callees = nullptr) {
    const WordInfo& info = text.records[k];
    // A skip ahead of the final jump would step over it and fall out of the mini procedure.
    if ((info.flags3 & (WI_AFTER_SKIP | WI_KEEP_TARGET)) || (k != s && (info.flags1 & WI_TARGET)))
        return false;
    if ((info.flags1 & WI_CALL) && outside(text, text.targets[k])) return false;
    return k == s || occurrence_fits(text, s, k - 1, blind_callees);
}

// Which text instructions reach each word: offsets of referrers[first[w] .. first[w + 1]).
struct Referrers {
    std::vector<uint32_t> first;
    std::vector<int32_t> from;
    explicit Referrers(const CodeRegion& text) : first(size_t(text.size) + 1) {
        auto each = [&](auto&& f) {
            for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
                const WordInfo& info = text.records[i];
                if ((info.flags1 & WI_DELETED) || !(info.flags1 & (WI_CALL | WI_JUMP | WI_BRANCH))) continue;
                const int32_t t = text.targets[i];
                if (!outside(text, t)) f(uint32_t(t), int32_t(i));
            }
        };
        each([&](uint32_t t, int32_t) { ++first[t + 1]; });
        for (uint32_t w = 0; w < text.size; ++w) first[w + 1] += first[w];
        from.resize(first[text.size]);
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        each([&](uint32_t t, int32_t i) { from[fill[t]++] = i; });
    }
    uint32_t count(uint32_t w) const { return first[w + 1] - first[w]; }
};

// An inner word w of the copy at s, entered from outside, may move to the same word of the
// copy kept at kept when every transfer entering it still reaches that word: no vector or
// code pointer enters (those are not text instructions), no kept absolute target, and each
// relative field reaches the kept word already in the old layout, where distances are
// largest (an RJMP/RCALL reaches every word where the program counter wraps).
bool entries_move(const CodeRegion& text, const Referrers& referrers, int32_t s, int32_t e,
                  int32_t w, int32_t kept, bool wraps) {
    const std::vector<WordInfo>& R = text.records;
    if ((R[w].flags2 & WI_SECOND_WORD) || text.refs[w] == UINT16_MAX ||
        referrers.count(uint32_t(w)) != text.refs[w])
        return false;
    const int64_t moved = int64_t(kept) + (w - s);
    for (uint32_t r = referrers.first[w]; r < referrers.first[w + 1]; ++r) {
        const int32_t i = referrers.from[r];
        if (i >= s && i <= e) continue;  // goes with the copy
        const WordInfo& info = R[i];
        if (info.flags3 & WI_KEEP_TARGET) return false;
        if (info.flags2 & WI_TWO_WORD) continue;  // CALL, JMP: any address
        const int64_t d = moved - i - 1;
        if (!(info.flags1 & (WI_CALL | WI_JUMP))) {
            if (d < -64 || d > 63) return false;
        } else if (!wraps && !fits12(d)) {
            return false;
        }
    }
    return true;
}

// Mechanism 2, for a copy that is replaced by a jump to another copy: it runs there with no
// return address pushed, so stack accesses and calls are fine. A conditional branch, whose
// token is its relative offset, must stay inside. Without a kept copy (kept < 0) only the
// first word may be entered from outside; with one, an inner word may be too when every
// entry still reaches the same word of the kept copy (entries_move).
bool cross_fits(const CodeRegion& text, int32_t s, int32_t e, int32_t k, int32_t kept = -1,
                const Referrers* referrers = nullptr, bool wraps = false) {
    const std::vector<WordInfo>& R = text.records;
    if (R[k].flags3 & WI_AFTER_SKIP) return false;  // the skip would step over the final jump
    if (holds_relocated(text, s, e)) return false;
    std::vector<std::pair<int32_t, int32_t>> inner;  // target, references from inside
    for (int32_t i = s; i <= e; i += int32_t(instruction_step(R[i]))) {
        if (!(R[i].flags1 & (WI_CALL | WI_JUMP | WI_BRANCH))) continue;
        const int32_t t = text.targets[i];
        const bool conditional = !(R[i].flags1 & (WI_CALL | WI_JUMP));
        if (t < s || t > e) {
            if (conditional) return false;
            continue;
        }
        auto it = std::find_if(inner.begin(), inner.end(), [t](const auto& p) { return p.first == t; });
        if (it == inner.end())
            inner.push_back({t, 1});
        else
            ++it->second;
    }
    for (int32_t w = s + 1; w <= e; ++w) {
        if (!(R[w].flags1 & WI_TARGET)) continue;
        auto it = std::find_if(inner.begin(), inner.end(), [w](const auto& p) { return p.first == w; });
        if (it != inner.end() && text.refs[w] != UINT16_MAX && it->second == text.refs[w]) continue;
        if (kept < 0 || !referrers || !entries_move(text, *referrers, s, e, w, kept, wraps)) return false;
    }
    return true;
}

// The copy that stays in place only has to be whole instructions.
bool kept_fits(const CodeRegion& text, int32_t s, int32_t e) {
    if (s < 0 || e < s || uint32_t(e) >= text.size) return false;
    const std::vector<WordInfo>& R = text.records;
    if ((R[s].flags2 & WI_SECOND_WORD) || (R[s].flags1 & WI_DELETED) || (R[e].flags1 & WI_DELETED))
        return false;
    return last_instruction(text, s, e) >= 0;
}

// The registers an instruction reads or writes, as a mask; false when it is not one of the
// plain register, immediate and memory instructions listed here.
bool registers_of(const CodeRegion& text, uint32_t i, uint32_t& mask) {
    const uint16_t w = text.word(i);
    const uint32_t d = (w >> 4) & 0x1F, r = (w & 0x0F) | ((w >> 5) & 0x10);
    const uint32_t high = 16 + ((w >> 4) & 0x0F);
    const uint32_t pointers = 0xFC000000u;  // X, Y, Z
    if (text.records[i].flags1 & (WI_CALL | WI_JUMP | WI_BRANCH | WI_RETURN | WI_DELETED)) return false;
    if (text.records[i].flags3 & WI_SKIP) return false;
    if (w == 0x0000) mask = 0;  // NOP
    else if ((w & 0xFF00) == 0x0100) mask = 3u << (2 * ((w >> 4) & 0xF)) | 3u << (2 * (w & 0xF));  // MOVW
    else if ((w & 0xFF00) == 0x0200) mask = 1u << high | 1u << (16 + (w & 0xF)) | 3u;            // MULS
    else if ((w & 0xFF00) == 0x0300) mask = 1u << (16 + ((w >> 4) & 7)) | 1u << (16 + (w & 7)) | 3u;  // MULSU, FMUL*
    else if (w >= 0x0400 && w < 0x3000) mask = 1u << d | 1u << r;  // CPC .. MOV
    else if ((w >= 0x3000 && w < 0x8000) || is_ldi(w)) mask = 1u << high;  // CPI, SBCI, SUBI, ORI, ANDI, LDI
    else if ((w & 0xFE08) == 0x9400 && (w & 0x7) != 4) mask = 1u << d;  // COM .. ROR
    else if ((w & 0xFE0F) == 0x940A) mask = 1u << d;                     // DEC
    else if ((w & 0xFF0F) == 0x9408) mask = 0;                           // SEx, CLx
    else if ((w & 0xFE00) == 0x9600) mask = 3u << (24 + 2 * ((w >> 4) & 3));  // ADIW, SBIW
    else if ((w & 0xFC00) == 0x9000) mask = 1u << d | pointers;  // LDS, STS, LD, ST, LPM, PUSH, POP ...
    else if ((w & 0xD000) == 0x8000) mask = 1u << d | pointers;  // LDD, STD
    else if ((w & 0xF000) == 0xB000) mask = 1u << d;              // IN, OUT
    else if ((w & 0xFC00) == 0x9C00) mask = 1u << d | 1u << r | 3u;  // MUL
    else if ((w & 0xFD00) == 0x9800) mask = 0;                     // CBI, SBI
    else if ((w & 0xFC08) == 0xF800) mask = 1u << d;               // BLD, BST
    else return false;
    return true;
}

// ---- candidates and their choice (mechanism 3) ----

struct Candidate {
    uint32_t begin;  // slice of the leaves: the starts
    uint32_t count;
    int32_t length;
};

struct Group {
    MaxKind kind = MaxKind::NONE;
    int32_t length = 0;
    std::vector<int32_t> starts;  // the places that change, ascending
    int32_t kept = -1;            // CROSS: the copy that stays
    // MINI and TAIL: the body comes from starts[0].
    int32_t body = 0;             // words before the tail call (TAIL), or length (MINI)
    uint32_t tail_size = 0;       // TAIL: words of the final jump
    uint32_t mini_offset = 0;
    // Body offsets of the LDIs whose immediates differ between the places: each place runs
    // its own before the call, and the mini procedure leaves them out.
    std::vector<int32_t> hoisted;
    uint32_t kept_body() const { return uint32_t(body) - uint32_t(hoisted.size()); }
    uint32_t mini_size() const { return kind == MaxKind::MINI ? kept_body() + 1 : kept_body() + tail_size; }
};

struct Chooser {
    CodeRegion& text;
    int call_size;
    bool wraps;  // the program counter wraps: an RJMP/RCALL reaches every word
    std::vector<uint8_t> claimed;
    std::vector<int32_t> leaves;
    Referrers referrers;
    const std::vector<uint8_t>* blind_callees;  // calls a mini procedure may make
    bool any_immediate;       // the tokens leave LDI immediates open
    uint64_t mini_words = 0;  // mini procedures accepted so far

    bool same_immediates(int32_t a, int32_t b, int32_t length) const {
        for (int32_t d = 0; d < length; d += int32_t(instruction_step(text.records[a + d])))
            if (is_ldi(text.word(uint32_t(a + d))) && text.word(uint32_t(a + d)) != text.word(uint32_t(b + d)))
                return false;
        return true;
    }

    // Where the places' LDI immediates differ: each such LDI is passed in from the place when
    // hoist allows it and nothing before it in the body touches its register (and the body
    // has no transfer or skip, so it runs straight through, once); otherwise only the places
    // with its most common immediate stay.
    void settle_immediates(Group& g, bool hoist) const {
        bool straight = true;
        for (int32_t d = 0; d < g.body; d += int32_t(instruction_step(text.records[g.starts[0] + d]))) {
            const WordInfo& info = text.records[g.starts[0] + d];
            if ((info.flags1 & (WI_CALL | WI_JUMP | WI_BRANCH)) || (info.flags3 & WI_SKIP)) straight = false;
        }
        uint32_t touched = 0;
        bool known = true;
        for (int32_t d = 0; d < g.body && g.starts.size() >= 2;) {
            const uint32_t i = uint32_t(g.starts[0] + d);
            const uint16_t w = text.word(i);
            if (is_ldi(w)) {
                bool agree = true;
                for (int32_t s : g.starts) agree = agree && text.word(uint32_t(s + d)) == w;
                const uint32_t reg = 16 + ((w >> 4) & 0xF);
                if (!agree && hoist && straight && known && !(touched & (1u << reg))) {
                    g.hoisted.push_back(d);
                } else if (!agree) {
                    std::vector<uint16_t> values;
                    for (int32_t s : g.starts) values.push_back(text.word(uint32_t(s + d)));
                    std::sort(values.begin(), values.end());
                    uint16_t best = values[0];
                    size_t best_run = 0;
                    for (size_t a = 0, b = 0; a < values.size(); a = b) {
                        while (b < values.size() && values[b] == values[a]) ++b;
                        if (b - a > best_run) best_run = b - a, best = values[a];
                    }
                    std::vector<int32_t> kept;
                    for (int32_t s : g.starts)
                        if (text.word(uint32_t(s + d)) == best) kept.push_back(s);
                    g.starts = std::move(kept);
                    continue;  // the same offset again, now of the new first place
                }
            }
            uint32_t mask = 0;
            if (registers_of(text, i, mask)) touched |= mask;
            else known = false;
            d += int32_t(instruction_step(text.records[i]));
        }
    }

    bool free(int32_t s, int32_t e) const {
        for (int32_t w = s; w <= e; ++w)
            if (claimed[w]) return false;
        return true;
    }
    // Words a one-word call or jump costs where the old layout shows it will reach, else the
    // call size.
    int64_t transfer_cost(int64_t distance) const {
        return call_size == 1 || distance <= SURE_REACH ? 1 : call_size;
    }

    // What the candidate saves now, and how.
    int64_t evaluate(const Candidate& c, Group& plan) {
        const int32_t L = c.length;
        std::vector<int32_t> starts(leaves.begin() + c.begin, leaves.begin() + c.begin + c.count);
        std::sort(starts.begin(), starts.end());
        plan = Group{};
        plan.length = L;
        // The shape is the tokens': the same for every start that ends on an instruction.
        MaxKind shape = MaxKind::NONE;
        for (int32_t s : starts) {
            const int32_t k = last_instruction(text, s, s + L - 1);
            if (k < 0 || (text.records[s].flags2 & WI_SECOND_WORD)) continue;
            shape = ends_flow(text, k) ? MaxKind::CROSS : is_call(text, k) ? MaxKind::TAIL : MaxKind::MINI;
            break;
        }
        if (shape == MaxKind::NONE) return 0;
        plan.kind = shape;
        int64_t value = 0;
        int32_t last_end = -1;
        if (shape == MaxKind::CROSS) {
            // The copy to keep: one that could not be replaced (entered in the middle, say)
            // if there is one, so that the others can all go.
            std::vector<int32_t> usable;
            std::vector<bool> replaceable, shaped;
            int32_t usable_end = -1;  // usable copies do not overlap one another
            for (int32_t s : starts) {
                const int32_t e = s + L - 1;
                if (s <= usable_end || !free(s, e) || !kept_fits(text, s, e)) continue;
                usable_end = e;
                int32_t k = 0;
                usable.push_back(s);
                shaped.push_back(boundaries_fit(text, s, e, k) && ends_flow(text, k));
                replaceable.push_back(shaped.back() && cross_fits(text, s, e, k));
            }
            if (usable.size() < 2) return 0;
            size_t keep = 0;
            for (size_t i = 0; i < usable.size(); ++i)
                if (!replaceable[i]) {
                    keep = i;
                    break;
                }
            plan.kept = usable[keep];
            for (size_t i = 0; i < usable.size(); ++i) {
                const int32_t s = usable[i];
                if (i == keep || !shaped[i]) continue;
                if (!replaceable[i] &&
                    !cross_fits(text, s, s + L - 1, last_instruction(text, s, s + L - 1), plan.kept, &referrers,
                                wraps))
                    continue;
                const int64_t distance = std::abs(int64_t(s) - plan.kept);
                if (call_size == 1 && !wraps && distance > SURE_REACH) continue;
                if (any_immediate && !same_immediates(s, plan.kept, L)) continue;
                plan.starts.push_back(s);
                value += L - transfer_cost(distance);
            }
            return value;
        }
        bool indirect = false;
        int32_t tail_target = 0;
        for (int32_t s : starts) {
            const int32_t e = s + L - 1;
            if (s <= last_end || !free(s, e)) continue;
            int32_t k = 0;
            if (!boundaries_fit(text, s, e, k)) continue;
            if (shape == MaxKind::TAIL) {
                if (!is_call(text, k) || !tail_fits(text, s, k, blind_callees)) continue;
                if (plan.starts.empty()) {
                    plan.body = k - s;
                    indirect = is_indirect_call(text, k);
                    tail_target = text.targets[k];
                }
            } else if (!occurrence_fits(text, s, e, blind_callees)) {
                continue;
            }
            plan.starts.push_back(s);
            last_end = e;
        }
        if (plan.starts.size() < 2) return 0;
        const int64_t end_distance = int64_t(text.size) + int64_t(mini_words);
        if (shape == MaxKind::MINI) plan.body = L;
        if (!inner_calls_reach(plan.starts[0], plan.body, end_distance)) return 0;
        if (shape == MaxKind::TAIL)
            plan.tail_size = indirect ? 1 : uint32_t(transfer_cost(end_distance + L - tail_target));
        const auto value_of = [&](const Group& g) -> int64_t {
            if (g.starts.size() < 2) return 0;
            const int64_t h = int64_t(g.hoisted.size());
            int64_t v = -int64_t(g.mini_size());
            for (int32_t s : g.starts) v += L - h - transfer_cost(end_distance - s);
            return v;
        };
        if (any_immediate) choose_immediates(plan, value_of);
        return value_of(plan);
    }

    // Passing the differing immediates in against keeping the places that agree. Out of line:
    // GCC 12 inlined into choose() warns about the vectors' release (-Wfree-nonheap-object).
    template <class Value>
    [[gnu::noinline]] void choose_immediates(Group& plan, const Value& value_of) const {
        Group passed = plan;
        settle_immediates(plan, false);
        settle_immediates(passed, true);
        if (value_of(passed) > value_of(plan)) std::swap(plan, passed);
    }

    // The RCALLs a body copied from s keeps reach their callees from the mini procedure:
    // it lies at most end_distance words past s's place in the old layout, where distances
    // are largest. CALLs reach anything, and so does an RCALL where the program counter wraps.
    bool inner_calls_reach(int32_t s, int32_t body, int64_t end_distance) const {
        if (wraps) return true;
        for (int32_t i = s; i < s + body; i += int32_t(instruction_step(text.records[i]))) {
            const WordInfo& info = text.records[i];
            if (!(info.flags1 & WI_CALL) || (info.flags2 & WI_TWO_WORD)) continue;
            if (end_distance + (i - s) - text.targets[i] > SURE_REACH) return false;
        }
        return true;
    }

    void claim(const Group& g) {
        auto take = [&](int32_t s) { std::fill(claimed.begin() + s, claimed.begin() + s + g.length, 1); };
        for (int32_t s : g.starts) take(s);
        if (g.kept >= 0) take(g.kept);
        if (g.kind != MaxKind::CROSS) mini_words += g.mini_size();
    }
};

// Every length along every edge below a node with two or more leaves is a candidate, so a
// repeat that runs into a word no occurrence may hold still offers its legal prefix.
std::vector<Candidate> gather_candidates(const SuffixTree* tree, std::vector<int32_t>& leaves) {
    std::vector<Candidate> candidates;
    walk_inner_nodes(tree, leaves, [&](int32_t depth, int32_t parent_depth, size_t begin, size_t count) {
        if (count < 2) return;
        for (int32_t L = std::min(depth, MAX_LENGTH); L > parent_depth && L >= MIN_LENGTH; --L)
            candidates.push_back({uint32_t(begin), uint32_t(count), L});
    });
    return candidates;
}

std::vector<Group> choose(CodeRegion& text, int call_size, bool wraps, bool statistics,
                          const std::vector<uint8_t>* blind_callees, bool any_immediate) {
    std::vector<int32_t> tokens = target_tokens(text, any_immediate);
    SuffixTree* tree = suffixtree_new(nullptr, tokens.data(), uint32_t(tokens.size()), nullptr, statistics);
    struct TreeArena {
        Arena* arena;
        ~TreeArena() { arena_free(arena); }
    } tree_arena{tree->ownArena};
    if (statistics) suffixtree_stats(tree, stderr);

    Chooser chooser{text, call_size, wraps, std::vector<uint8_t>(text.size), {}, Referrers(text), blind_callees, any_immediate, 0};
    const std::vector<Candidate> candidates = gather_candidates(tree, chooser.leaves);
    struct Entry {
        int64_t key;
        uint32_t candidate;
        bool operator<(const Entry& o) const {
            if (key != o.key) return key < o.key;
            return candidate > o.candidate;  // a fixed order among equal keys
        }
    };
    std::vector<Entry> initial;
    initial.reserve(candidates.size());
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        // No candidate saves more than this: every copy but one shrinks to at least a word.
        initial.push_back({int64_t(c.count - 1) * (c.length - 1), i});
    }
    std::priority_queue<Entry> queue(std::less<Entry>(), std::move(initial));
    std::vector<Group> chosen;
    while (!queue.empty() && queue.top().key > 0) {
        const Entry top = queue.top();
        queue.pop();
        Group plan;
        const int64_t value = chooser.evaluate(candidates[top.candidate], plan);
        if (value <= 0 || plan.starts.empty()) continue;  // claims nothing
        if (!queue.empty() && value < queue.top().key) {
            queue.push({value, top.candidate});
            continue;
        }
        chooser.claim(plan);
        chosen.push_back(std::move(plan));
    }
    return chosen;
}

// ---- the layout (mechanism 5) ----

struct Site {
    int32_t start;
    int32_t length;
    uint32_t size;     // of the call or jump
    uint32_t group;
    uint32_t hoisted;  // LDIs ahead of the call
    int32_t trampoline = -1;  // the one it may reach its target through
    uint32_t words() const { return hoisted + size; }
};

// A JMP (RJMP once in reach) to a group's target or a text word, laid before an old text word
// that nothing falls into, for the places too far from the target for a one-word transfer.
// Its key: a group's index, or the number of groups plus the text word's offset.
struct Trampoline {
    uint32_t before;  // old text word
    uint32_t key;
    uint32_t size = 2;
    uint32_t position = 0;  // in the new text
};

// A CALL or JMP of a linked text to a word of the text that the shortening left long: one
// word where the layout reaches its target, directly or through a trampoline.
struct LongTransfer {
    uint32_t at;
    int32_t trampoline = -1;
    bool shrunk = false;
};

// The long transfers the layout may shrink: not in a place that changes, nothing kept as it
// is, no word the link rewrites, no timed sequence.
std::vector<LongTransfer> long_transfers(const CodeRegion& text, const std::vector<Site>& sites) {
    std::vector<uint8_t> replaced(text.size);
    for (const Site& site : sites) std::fill(replaced.begin() + site.start, replaced.begin() + site.start + site.length, 1);
    std::vector<LongTransfer> longs;
    for (uint32_t i = 0; i + 1 < text.size; i += instruction_step(text.records[i])) {
        const WordInfo& info = text.records[i];
        if (!(info.flags1 & (WI_CALL | WI_JUMP)) || !(info.flags2 & WI_TWO_WORD) || (info.flags1 & WI_DELETED)) continue;
        if ((info.flags3 & (WI_KEEP_TARGET | WI_MARKED | WI_TIMED | WI_RELOCATED)) || replaced[i] || replaced[i + 1]) continue;
        const WordInfo& second = text.records[i + 1];
        if (second.flags3 & (WI_MARKED | WI_TIMED | WI_RELOCATED)) continue;
        if (outside(text, text.targets[i])) continue;
        longs.push_back({i});
    }
    return longs;
}

// New positions of every text word with the sites at their current sizes; the position at
// which the mini procedures begin. A word of a replaced copy that something enters takes
// the position of the same word of the kept copy.
uint32_t lay_out_positions(CodeRegion& text, const std::vector<Site>& sites, const std::vector<Group>& groups,
                           std::vector<Trampoline>& trampolines, const std::vector<LongTransfer>& longs) {
    uint32_t p = 0;
    size_t next = 0, next_trampoline = 0, next_long = 0;
    for (uint32_t i = 0; i < text.size;) {
        while (next_trampoline < trampolines.size() && trampolines[next_trampoline].before == i) {
            trampolines[next_trampoline].position = p;
            p += trampolines[next_trampoline++].size;
        }
        if (next < sites.size() && uint32_t(sites[next].start) == i) {
            const Site& site = sites[next++];
            for (uint32_t k = 0; k < uint32_t(site.length); ++k)
                text.new_positions[i + k] = p + std::min(k, site.words());
            p += site.words();
            i += uint32_t(site.length);
            continue;
        }
        if (next_long < longs.size() && longs[next_long].at == i && longs[next_long++].shrunk) {
            text.new_positions[i] = p;
            text.new_positions[i + 1] = p + 1;  // dropped: where the next word goes
            p += 1;
            i += 2;
            continue;
        }
        const WordInfo& info = text.records[i];
        const uint32_t n = instruction_step(info);
        const bool deleted = bool(info.flags1 & WI_DELETED);
        for (uint32_t k = 0; k < n && i + k < text.size; ++k) text.new_positions[i + k] = deleted ? p : p + k;
        if (!deleted) p += n;
        i += n;
    }
    if (next_trampoline != trampolines.size() || next_long != longs.size()) internalCheck("every trampoline laid out", __FILE__, __LINE__);
    text.extent_positions = text.new_positions;
        for (const Group& g : groups) {
        if (g.kind != MaxKind::CROSS) continue;
        for (int32_t s : g.starts)
            for (int32_t d = 1; d < g.length; ++d)
                if (text.records[s + d].flags1 & WI_TARGET) text.new_positions[s + d] = text.new_positions[g.kept + d];
    }
    return p;
}

void assign_mini_offsets(std::vector<Group>& groups) {
    uint32_t offset = 0;
    for (Group& g : groups) {
        if (g.kind == MaxKind::CROSS) continue;
        g.mini_offset = offset;
        offset += g.mini_size();
    }
}

uint32_t tail_target(const CodeRegion& text, const Group& g) {
    return uint32_t(text.targets[g.starts[0] + g.body]);
}

uint32_t mini_words_of(const std::vector<Group>& groups) {
    uint32_t n = 0;
    for (const Group& g : groups)
        if (g.kind != MaxKind::CROSS) n += g.mini_size();
    return n;
}

// Without trampolines every distance only shrinks, so the fields the layout does not size
// reach as they did; with them a distance may grow, so each is measured: the text's own
// RJMP, RCALL and branches and the RCALLs the mini procedures keep, in the layout of p.
bool relative_fields_reach(const CodeRegion& text, const std::vector<Site>& sites,
                           const std::vector<Group>& groups, uint32_t p) {
    std::vector<uint8_t> replaced(text.size);
    for (const Site& site : sites) std::fill(replaced.begin() + site.start, replaced.begin() + site.start + site.length, 1);
    const auto new_target = [&](int32_t t) { return outside(text, t) ? int64_t(t) : int64_t(text.new_positions[t]); };
    for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
        const WordInfo& info = text.records[i];
        if (replaced[i] || (info.flags1 & WI_DELETED) || (info.flags2 & WI_TWO_WORD)) continue;
        if (!(info.flags1 & (WI_CALL | WI_JUMP | WI_BRANCH))) continue;
        const int64_t d = new_target(text.targets[i]) - int64_t(text.new_positions[i]) - 1;
        if (!(info.flags1 & (WI_CALL | WI_JUMP)) ? (d < -64 || d > 63) : !fits12(d)) return false;
    }
    for (const Group& g : groups) {
        if (g.kind == MaxKind::CROSS) continue;
        for (int32_t d = 0, b = 0, h = 0; d < g.body; ++d) {
            if (h < int32_t(g.hoisted.size()) && g.hoisted[size_t(h)] == d) {
                ++h;
                continue;
            }
            const int32_t k = g.starts[0] + d;
            const WordInfo& info = text.records[k];
            if ((info.flags1 & WI_CALL) && !(info.flags2 & (WI_TWO_WORD | WI_SECOND_WORD)) &&
                !fits12(new_target(text.targets[k]) - (int64_t(p) + g.mini_offset + b) - 1))
                return false;
            ++b;
        }
    }
    return true;
}

// Trampolines for the places and long transfers left with two words, where they pay: laid,
// the layout settles again, and they stay when it is smaller and every field still reaches.
template <class Settle>
void place_trampolines(const CodeRegion& text, const std::vector<uint8_t>& symbol_starts, const std::vector<Group>& groups,
                       std::vector<Site>& sites, std::vector<LongTransfer>& longs, std::vector<Trampoline>& trampolines,
                       const uint32_t& p, int64_t reach, Settle&& settle) {
    const uint32_t without = p + mini_words_of(groups);
    std::vector<uint32_t> short_sizes;
    for (const Site& site : sites) short_sizes.push_back(site.size);
    std::vector<uint8_t> claimed(text.size);
    for (const Group& g : groups) {
        for (int32_t s : g.starts) std::fill(claimed.begin() + s, claimed.begin() + s + g.length, 1);
        if (g.kept >= 0) std::fill(claimed.begin() + g.kept, claimed.begin() + g.kept + g.length, 1);
    }
    const std::vector<uint32_t> places = trampoline_places(text, claimed);
    // Each trampoline is code of the instruction before it, so of the symbol whose share holds
    // that: where the code since the last symbol's start (or any code kept as it is) has not
    // shrunk by as much, it goes, and the layout settles again without it.
    std::vector<uint8_t> begins = symbol_starts;
    begins.resize(text.size);
    for (uint32_t w = 0; w < text.size; ++w)
        if (text.records[w].flags3 & WI_MARKED) begins[w] = 1;
    // What the code before each place has shrunk by, in the layout without trampolines.
    std::vector<int64_t> budgets(places.size());
    std::vector<uint32_t> begin_of(places.size());
    {
        uint32_t entered = 0;
        size_t k = 0;
        for (uint32_t w = 0; w < text.size && k < places.size(); ++w) {
            for (; k < places.size() && places[k] == w; ++k) {
                begin_of[k] = entered;
                budgets[k] = std::max<int64_t>(0, int64_t(w - entered) - (int64_t(text.new_positions[w]) -
                                                                           text.extent_positions[entered]));
            }
            if (begins[w]) entered = w;
        }
    }
    const auto segment_of = [&](uint32_t at) {
        const size_t k = size_t(std::upper_bound(places.begin(), places.end(), at) - places.begin());
        return k < places.size() && begin_of[k] <= at ? int32_t(k) : -1;
    };
    std::vector<FarPlace> far;
    std::vector<int32_t*> served_by;  // where each far place keeps its trampoline
    for (Site& site : sites)
        if (site.size == 2) {
            far.push_back({int64_t(text.new_positions[site.start]) + site.hoisted, site.group,
                           segment_of(uint32_t(site.start))});
            served_by.push_back(&site.trampoline);
        }
    for (LongTransfer& l : longs)
        if (!l.shrunk) {
            far.push_back({int64_t(text.new_positions[l.at]), uint32_t(groups.size()) + uint32_t(text.targets[l.at]),
                           segment_of(l.at)});
            served_by.push_back(&l.trampoline);
        }
    if (far.empty() || places.empty()) return;
    std::vector<int64_t> positions;
    for (uint32_t w : places) positions.push_back(text.new_positions[w]);
    // A JMP of two words pays from the third place it serves.
    const std::vector<ChosenTrampoline> chosen = choose_trampolines(far, positions, budgets, 2, reach);
    if (chosen.empty()) return;
    for (const ChosenTrampoline& c : chosen) {
        for (uint32_t f : c.served) *served_by[f] = int32_t(trampolines.size());
        trampolines.push_back({places[c.place], c.target});
    }
    for (bool dropped = true; dropped && !trampolines.empty();) {
        settle();
        std::vector<uint8_t> keep(trampolines.size(), 1);
        dropped = false;
        int64_t entered = 0;  // the last word something enters, before the place looked at
        size_t t = 0;
        for (uint32_t w = 0; w < text.size && t < trampolines.size(); ++w) {
            if (trampolines[t].before == w) {
                size_t u = t;
                uint32_t words = 0;
                while (u < trampolines.size() && trampolines[u].before == w) words += trampolines[u++].size;
                const int64_t now = int64_t(trampolines[t].position) + words - text.extent_positions[size_t(entered)];
                if (now > int64_t(w) - entered) {
                    std::fill(keep.begin() + int64_t(t), keep.begin() + int64_t(u), 0);
                    dropped = true;
                }
                t = u;
            }
            if (begins[w]) entered = w;
        }
        if (!dropped) break;
        std::vector<int32_t> renumbered(trampolines.size(), -1);
        size_t kept = 0;
        for (size_t k = 0; k < trampolines.size(); ++k)
            if (keep[k]) {
                renumbered[k] = int32_t(kept);
                trampolines[kept++] = trampolines[k];
            }
        trampolines.resize(kept);
        for (Site& site : sites)
            if (site.trampoline >= 0) site.trampoline = renumbered[size_t(site.trampoline)];
        for (LongTransfer& l : longs)
            if (l.trampoline >= 0) l.trampoline = renumbered[size_t(l.trampoline)];
    }
    // A place that reached its target in one word without them must still (its function
    // would grow).
    bool kept_short = true;
    for (size_t k = 0; k < sites.size(); ++k) kept_short &= sites[k].size <= short_sizes[k];
    if (!trampolines.empty() && kept_short && p + mini_words_of(groups) < without &&
        relative_fields_reach(text, sites, groups, p))
        return;
    trampolines.clear();
    for (Site& site : sites) site.trampoline = -1;
    for (LongTransfer& l : longs) l.trampoline = -1;
    settle();
}

}  // namespace

MaxKind max_fits(CodeRegion& text, int32_t s, int32_t e) {
    int32_t k = 0;
    if (!boundaries_fit(text, s, e, k)) return MaxKind::NONE;
    if (ends_flow(text, k)) return cross_fits(text, s, e, k) ? MaxKind::CROSS : MaxKind::NONE;
    if (is_call(text, k)) return tail_fits(text, s, k) ? MaxKind::TAIL : MaxKind::NONE;
    return occurrence_fits(text, s, e) ? MaxKind::MINI : MaxKind::NONE;
}

bool lay_out_max(CompressorContext& context, TargetMap& map, CompressedLayout& layout) {
    CodeRegion& text = *context.text;
    const int call_size = context.model.call_size;
    uint32_t shortened = 0;  // NOP words the shortening left, dropped from the new text
    for (uint32_t i = 0; i < text.size; ++i)
        if (text.records[i].flags1 & WI_DELETED) ++shortened;

    const std::vector<uint8_t> blind_callees = stack_blind_callees(text);
    std::vector<Group> groups =
        choose(text, call_size, wrap_words(context.model) != 0, context.listings, &blind_callees, true);
    // With trampolines, a linked text's long transfers shrink where the new layout reaches,
    // directly or through one (the shortening saw only the old layout): also where no repeat
    // is worth it.
    const bool far_reach = call_size == 2 && context.model.linked && wrap_words(context.model) == 0 && context.trampoline_reach > 0;
    if (groups.empty() && !far_reach) {
        if (!context.quiet) std::fputs("no worthwhile duplicate found\n", stderr);
        return lay_out_shortening(context, map, layout);
    }
    std::vector<Site> sites;
    for (uint32_t g = 0; g < groups.size(); ++g)
        for (int32_t s : groups[g].starts)
            sites.push_back({s, groups[g].length, uint32_t(call_size), g, uint32_t(groups[g].hoisted.size())});
    std::sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) { return a.start < b.start; });
    std::vector<Trampoline> trampolines;
    std::vector<LongTransfer> longs;
    if (far_reach) longs = long_transfers(text, sites);
    uint32_t p = 0;
    const auto key_target = [&](uint32_t key) {
        if (key >= groups.size()) return int64_t(text.new_positions[key - groups.size()]);
        const Group& g = groups[key];
        return g.kind == MaxKind::CROSS ? int64_t(text.new_positions[g.kept]) : int64_t(p) + g.mini_offset;
    };
    const auto reaches = [&](int32_t trampoline, int64_t own) {
        return trampoline >= 0 && fits12(int64_t(trampolines[size_t(trampoline)].position) - own - 1);
    };
    // Everything starts long and shrinks where it reaches, directly or through its trampoline.
    // Each shrinking only brings the others closer, so what reached once still reaches.
    const auto settle = [&] {
        for (Site& site : sites) site.size = uint32_t(call_size);
        for (Group& g : groups)
            if (g.kind == MaxKind::TAIL)
                g.tail_size = is_indirect_call(text, g.starts[0] + g.body) ? 1 : uint32_t(call_size);
        for (Trampoline& t : trampolines) t.size = 2;
        for (LongTransfer& l : longs) l.shrunk = false;
        for (bool changed = true; changed;) {
            changed = false;
            assign_mini_offsets(groups);
            p = lay_out_positions(text, sites, groups, trampolines, longs);
            if (call_size == 1) break;
            for (Site& site : sites) {
                if (site.size == 1) continue;
                const int64_t own = int64_t(text.new_positions[site.start]) + site.hoisted;
                if (fits12(key_target(site.group) - own - 1) || reaches(site.trampoline, own)) {
                    site.size = 1;
                    changed = true;
                }
            }
            for (Group& g : groups) {
                if (g.kind != MaxKind::TAIL || g.tail_size == 1) continue;
                const int64_t own = int64_t(p) + g.mini_offset + g.kept_body();
                const int64_t target = text.new_positions[tail_target(text, g)];
                if (fits12(target - own - 1)) {
                    g.tail_size = 1;
                    changed = true;
                }
            }
            for (Trampoline& t : trampolines)
                if (t.size == 2 && fits12(key_target(t.key) - t.position - 1)) {
                    t.size = 1;
                    changed = true;
                }
            for (LongTransfer& l : longs) {
                if (l.shrunk) continue;
                const int64_t own = text.new_positions[l.at];
                if (fits12(key_target(uint32_t(groups.size()) + uint32_t(text.targets[l.at])) - own - 1) ||
                    reaches(l.trampoline, own)) {
                    l.shrunk = true;
                    changed = true;
                }
            }
        }
    };
    settle();
    if (far_reach)
        place_trampolines(text, context.symbol_start, groups, sites, longs, trampolines, p, context.trampoline_reach, settle);
    // The mini procedures, from the first start of each group, before its words change.
    uint32_t mini_size = 0;
    for (const Group& g : groups)
        if (g.kind != MaxKind::CROSS) mini_size += g.mini_size();
    const int64_t saved = int64_t(text.size - shortened) - int64_t(p + mini_size);
    if (saved <= 0) {
        if (lay_out_shortening(context, map, layout)) return true;
        if (!context.quiet) std::fputs("Sorry. No code saving from using the Code Compressor\n", stderr);
        return false;
    }
    layout.saved = saved;
    if (context.listings)
        std::fprintf(stderr, "%u words saved by shortening, %d by abstraction\n", shortened, int(saved));
    layout.mini = region_new(mini_size, 0, nullptr, true);
    CodeRegion& mini = *layout.mini;
    mini.start_pc = p;
    const uint32_t mini_at = text.start_pc + p;
    for (const Group& g : groups) {
        if (g.kind == MaxKind::CROSS) continue;
        const uint32_t b0 = g.mini_offset;
        // A body with hoisted LDIs has no branch (settle_immediates), so nothing in it moves
        // relative to another word of it.
        for (int32_t d = 0, b = 0, h = 0; d < g.body; ++d) {
            if (h < int32_t(g.hoisted.size()) && g.hoisted[size_t(h)] == d) {
                ++h;
                continue;
            }
            mini.records[b0 + b] = text.records[g.starts[0] + d];
            mini.targets[b0 + b] = text.targets[g.starts[0] + d];
            mini.set_word(b0 + b, text.word(uint32_t(g.starts[0] + d)));
            ++b;
        }
        if (g.hoisted.empty())
            expect_mini_body(layout.expected, mini, b0, g.starts[0], g.body, mini_at + b0, text.start_pc);
        const uint32_t end = b0 + g.kept_body();
        if (g.kind == MaxKind::MINI) {
            mini.set_word(end, RET_WORD);
            mini.records[end] = WordInfo{{}, {}, {}, 1};
            continue;
        }
        const int32_t k = g.starts[0] + g.body;
        const uint16_t w = text.word(uint32_t(k));
        mini.records[end] = WordInfo{{}, {}, {}, uint8_t(g.tail_size)};
        if (is_indirect_call(text, k)) {
            mini.set_word(end, w == ICALL_WORD ? IJMP_WORD : EIJMP_WORD);
            continue;
        }
        const int64_t own = int64_t(mini_at) + end;
        const int64_t target = int64_t(text.new_positions[tail_target(text, g)]) + text.start_pc;
        if (g.tail_size == 1) {
            check_reach(context.model, target - own - 1, own, target);
            mini.set_word(end, avr::relativeWord(avr::RJMP, target, own));
        } else {
            mini.set_word(end, avr::withHighAddress(avr::JMP, uint32_t(target)));
            mini.set_word(end + 1, uint16_t(target));
            mini.records[end + 1].flags2 = WI_SECOND_WORD;
        }
        layout.expected.expect(uint32_t(own - text.start_pc), target);
    }

    FILE* listing = context.mini_listing.get();
    for (const Site& site : sites) {
        if (!listing) break;
        std::fprintf(listing, "PC %#x length %d bytes%s\n", unsigned(site.start), site.length,
                     groups[site.group].kind == MaxKind::CROSS ? " (shared tail)" : "");
        for (int32_t i = site.start; i < site.start + site.length;
             i += int32_t(instruction_step(text.records[i])))
            std::fprintf(listing, "  %s\n", text.lines.empty() ? "" : text.lines[i].c_str());
    }

    // The sites: a call of the mini procedure (after the site's own hoisted LDIs), or a jump
    // to the kept copy.
    for (const Site& site : sites) {
        const Group& g = groups[site.group];
        const uint32_t s = uint32_t(site.start);
        for (uint32_t k = 0; k < site.hoisted; ++k) {
            const uint16_t w = text.word(s + uint32_t(g.hoisted[k]));  // at or past s + k: not yet written
            text.records[s + k] = WordInfo{{}, {}, {}, 1};
            text.set_word(s + k, w);
        }
        const uint32_t at = s + site.hoisted;
        const uint32_t own = text.start_pc + text.new_positions[site.start] + site.hoisted;
        uint32_t target = g.kind == MaxKind::CROSS ? text.start_pc + text.new_positions[g.kept]
                                                   : mini_at + g.mini_offset;
        // Through its trampoline where the target itself is out of reach.
        if (site.size == 1 && site.trampoline >= 0 && !fits12(int64_t(target) - own - 1))
            target = text.start_pc + trampolines[size_t(site.trampoline)].position;
        for (uint32_t k = 0; k < site.size; ++k) text.records[at + k] = WordInfo{};
        text.records[at].flags1 = WI_MINI_CALL;
        text.records[at].length = uint8_t(site.size);
        for (uint32_t k = 1; k < site.size; ++k) text.records[at + k].flags2 = WI_SECOND_WORD;
        for (uint32_t k = site.words(); k < uint32_t(site.length); ++k) {
            text.records[s + k].flags1 |= WI_DELETED;
            text.records[s + k].length = 1;
        }
        uint16_t out[2];
        if (site.size == 1) {
            check_reach(context.model, int64_t(target) - own - 1, own, target);
            out[0] = avr::relativeWord(g.kind == MaxKind::CROSS ? avr::RJMP : avr::RCALL, target, own);
        } else {
            out[0] = avr::withHighAddress(g.kind == MaxKind::CROSS ? avr::JMP : avr::CALL, target);
            out[1] = uint16_t(target);
        }
        for (uint32_t k = 0; k < site.size; ++k) text.set_word(at + k, out[k]);
        layout.expected.expect(own - text.start_pc, target);
    }
    for (const Trampoline& t : trampolines) {
        const uint32_t target = text.start_pc + uint32_t(key_target(t.key));
        layout.trampolines.push_back({t.position, target, t.size});
        layout.expected.expect(t.position, target);
    }
    // The long transfers that shrank, as the shortening leaves them; one sent through its
    // trampoline is written with the trampolines.
    for (const LongTransfer& l : longs) {
        if (!l.shrunk) continue;
        WordInfo& info = text.records[l.at];
        const bool is_call = bool(info.flags1 & WI_CALL);
        const uint32_t own = text.new_positions[l.at];
        const int64_t target = key_target(uint32_t(groups.size()) + uint32_t(text.targets[l.at]));
        info = WordInfo{info.flags1 & WI_TARGET, {}, info.flags3 & WI_AFTER_SKIP, 1};
        if (is_call) {
            info.flags1 |= WI_CALL;
            info.flags2 |= WI_EXCLUDED;
        } else {
            info.flags1 |= WI_JUMP | WI_BRANCH;
        }
        text.records[l.at + 1] = WordInfo{WI_DELETED, {}, {}, 1};
        if (fits12(target - own - 1)) continue;
        info.flags3 |= WI_VIA_TRAMPOLINE;
        const uint32_t via = text.start_pc + trampolines[size_t(l.trampoline)].position;
        layout.redirects.push_back({own, via, is_call});
        layout.expected.expect(own, via);
    }
    for (TargetEntry& e : map.entries) e.new_offset = int32_t(text.new_positions[e.old_offset]);
    // The calls the mini procedures make reach their callees' new places.
    for (const Group& g : groups) {
        if (g.kind == MaxKind::CROSS) continue;
        for (int32_t d = 0; d < int32_t(g.kept_body()); d += int32_t(instruction_step(mini.records[g.mini_offset + d]))) {
            if (!(mini.records[g.mini_offset + d].flags1 & WI_CALL)) continue;
            int32_t moved = 0;
            if (!map_find(map, mini.targets[g.mini_offset + d], moved)) internalCheck("callee in the map", __FILE__, __LINE__);
            layout.expected.expect(p + g.mini_offset + uint32_t(d), int64_t(moved) + text.start_pc);
        }
    }

    layout.compressed = region_new(p + mini.size, text.start_pc, nullptr, true);
    return true;
}
