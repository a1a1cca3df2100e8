// The Code Compressor pass and the new layout it leaves behind: set-up, repeat search over a
// suffix tree of the text words, greedy choice of non-overlapping occurrences, the mini
// procedures and the compressed text, and the translation of old text addresses. Everything a
// pass knows comes in its input and goes out in its result; nothing outlives the call.
#include "linker/compress/compressor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "linker/common/avr_transfer.h"
#include "linker/common/far_targets.h"
#include "linker/compress/disassembler.h"
#include "linker/compress/encode.h"
#include "linker/compress/self_check.h"
#include "linker/compress/repeats.h"
#include "linker/compress/timed_io.h"
#include "linker/compress/trampolines.h"
#include "util/arena.h"
#include "util/rangeset.h"
#include "util/suffixtree.h"
#include "util/xhashtable.h"

namespace {

constexpr int32_t MAX_REPEAT_LENGTH = 255;
constexpr int32_t END_TOKEN = 0x10000;  // no program word has this value
constexpr int MAX_COLLECTED_TARGETS = 10;

// The containers are given back whichever way the pass ends.
struct ArenaHolder {
    Arena* arena = nullptr;
    ~ArenaHolder() { release(); }
    void release() {
        if (arena) arena_free(arena);
        arena = nullptr;
    }
};
struct TableHolder {
    XHashTable* table = nullptr;
    ~TableHolder() { release(); }
    void release() {
        if (table) xhashtable_free(table);
        table = nullptr;
    }
};
struct RangeSetHolder {
    RangeSet* set = nullptr;
    ~RangeSetHolder() {
        if (set) rangeset_free(set);
    }
};
// The ".mini" listing is complete once the pass ends, however it ends.
struct PassScope {
    CompressorContext& context;
    ~PassScope() {
        context.model.second_disassembly = false;
        context.mini_listing.reset();
    }
};

std::string listing_name(const std::string& base, const char* extension) {
    return changeExtension(base, extension);
}

void minimum_to_front(int32_t* starts, int32_t count) {
    for (int32_t i = 1; i < count; ++i)
        if (starts[i] < starts[0]) std::swap(starts[i], starts[0]);
}

// Both fields mixed into every bit (the finaliser of MurmurHash3): the table probes
// linearly from hash mod slots, so a hash whose low bits are the length alone would put
// every repeat of one length on one slot. The selection sorts the repeats in a total
// order, so the slot order does not reach the output.
uint32_t repeat_hash(const void* key) {
    const Repeat* r = static_cast<const Repeat*>(key);
    uint32_t h = uint32_t(r->first) * 0x9E3779B1u + uint32_t(r->length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}
int repeat_compare(const void* stored, const void* key) {
    const Repeat* a = static_cast<const Repeat*>(stored);
    const Repeat* b = static_cast<const Repeat*>(key);
    return a->first == b->first && a->length == b->length ? 0 : 1;
}

// ---- region markers ----

void mark_marker_regions(CodeRegion& text, const std::vector<uint32_t>& starts,
                         const std::vector<uint32_t>& ends) {
    // The word just past the text has nothing to mark.
    const auto mark = [&](const std::vector<uint32_t>& words, WordFlag2 flag) {
        for (uint32_t w : words)
            if (text.offset_of(w) >= 0) text.records[w - text.start_pc].flags2 |= flag;
    };
    mark(starts, WI_REGION_START);
    mark(ends, WI_REGION_END);
    for (uint32_t i = 0; i < text.size;) {
        if (!(text.records[i].flags2 & WI_REGION_START)) {
            ++i;
            continue;
        }
        uint32_t j = i;
        while (j < text.size && !(text.records[j].flags2 & WI_REGION_END)) ++j;
        if (j == i) {
            // The end marker here may close an earlier region; this region runs to the next
            // end marker if there is one, else it is empty.
            j = i + 1;
            while (j < text.size && !(text.records[j].flags2 & WI_REGION_END)) ++j;
            if (j == text.size) {
                ++i;
                continue;
            }
        }
        if (j == text.size) internalCheck("i < text->size", __FILE__, __LINE__);
        for (uint32_t k = i; k < j; ++k) {
            text.records[k].flags2 |= WI_EXCLUDED;
            text.records[k].flags3 |= WI_MARKED;
        }
        if (j - i == 2 && (text.word(i) & 0x020C) == 0x000C)
            text.records[i].flags3 |= WI_KEEP_TARGET;
        i = j;
    }
}

// The marks of the markers' regions, for ranges given as such (a linked text's transfers are
// re-encoded, so none keeps its absolute target here).
void mark_kept_whole(CodeRegion& text, const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
    for (auto [first, end] : ranges)
        for (int64_t w = first; w < int64_t(end); ++w) {
            const int64_t o = text.offset_of(w);
            if (o < 0) continue;
            text.records[size_t(o)].flags2 |= WI_EXCLUDED;
            text.records[size_t(o)].flags3 |= WI_MARKED;
        }
}

// ---- the occurrence check ----

// A direct call of a callee that sees nothing of the stack above its return address.
bool blind_call(const CodeRegion& text, uint32_t i, const std::vector<uint8_t>* blind_callees) {
    if (!blind_callees || !(text.records[i].flags1 & WI_CALL) || (text.records[i].flags3 & WI_KEEP_TARGET))
        return false;
    const int64_t t = text.targets[i];
    return t >= 0 && t < int64_t(text.size) && (*blind_callees)[size_t(t)];
}

// A mini procedure runs with its return address on the stack, so code that reads or writes
// the stack pointer would see it 2 or 3 bytes lower than at the occurrence. So would a
// callee: one that takes arguments pushed ahead of the occurrence would read the mini
// procedure's return address instead, so calls stay out of mini procedures too, but for
// those of stack-blind callees where the caller knows them.
bool depends_on_stack_depth(const CodeRegion& text, uint32_t i, const std::vector<uint8_t>* blind_callees) {
    const uint16_t w = text.word(i);
    if (blind_call(text, i, blind_callees)) return false;
    if ((text.records[i].flags1 & WI_CALL) || (w & 0xFF0F) == 0x9509) return true;  // CALL, ICALL
    if ((w & 0xF000) == 0xB000) {  // IN, OUT
        const unsigned port = ((w >> 5) & 0x30) | (w & 0x0F);
        return port == 0x3D || port == 0x3E;
    }
    if (((w & 0xFE0F) == 0x9000 || (w & 0xFE0F) == 0x9200) && i + 1 < text.size) {  // LDS, STS
        const uint16_t address = text.word(i + 1);
        return address == 0x5D || address == 0x5E;
    }
    return false;
}

// Offsets overlapping a held range are refused without the longer occurrence check.
bool overlaps_held(const RangeSet* rs, uint32_t s, uint32_t e) {
    uint32_t pos = 0;
    if (rangeset_find(rs->starts, rs->count, s, &pos)) return true;
    if (pos > 0 && rs->ends[pos - 1] >= s) return true;
    return pos < rs->count && rs->starts[pos] <= e;
}

// ---- gathering the repeats ----

struct Gathering {
    CodeRegion& text;
    XHashTable* table;
    Arena* arena;
    int32_t min_length;
};

void record_repeat(Gathering& g, int32_t length, int32_t count, int32_t* starts) {
    Repeat* r = new (arena_alloc_aligned(g.arena, sizeof(Repeat), alignof(Repeat))) Repeat;
    r->length = length;
    r->count = count;
    r->starts = starts;
    // The starts are a slice shared with enclosing repeats: the smallest is found, not moved.
    r->first = *std::min_element(starts, starts + count);
    XHashEntry* found = xhashtable_lookup(g.table, r);
    if (!found) {
        xhashtable_insert(g.table, r, starts);
        return;
    }
    Repeat* earlier = static_cast<Repeat*>(found->key);
    const int32_t total = earlier->count + count;
    int32_t* merged = static_cast<int32_t*>(arena_alloc(g.arena, sizeof(int32_t) * size_t(total)));
    std::copy(static_cast<int32_t*>(found->value), static_cast<int32_t*>(found->value) + earlier->count,
              merged);
    std::copy(starts, starts + count, merged + earlier->count);
    minimum_to_front(merged, total);
    earlier->first = merged[0];
    earlier->count = total;
    earlier->starts = merged;
    found->value = merged;
}

void gather_repeats(Gathering& g, const SuffixTree* tree, std::vector<int32_t>& leaves) {
    walk_inner_nodes(tree, leaves, [&](int32_t depth, int32_t, size_t begin, size_t count) {
        if (count > 1 && depth > g.min_length && depth <= MAX_REPEAT_LENGTH)
            record_repeat(g, depth, int32_t(count), leaves.data() + begin);
    });
}

std::vector<ChosenRepeat> select_occurrences(CodeRegion& text, XHashTable* table) {
    std::vector<ChosenRepeat> chosen;
    const uint32_t nrepeats = xhashtable_count(table);
    if (nrepeats == 0) return chosen;
    struct Candidate {
        ChosenRepeat repeat;
        const int32_t* source;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(nrepeats);
    XHashIter it{};
    XHashEntry entry{};
    uint32_t i = 0;
    for (int more = xhashtable_first(table, &it, &entry); more; more = xhashtable_next(&it, &entry)) {
        if (i >= nrepeats) internalCheck("i < nrepeats", __FILE__, __LINE__);
        const Repeat* r = static_cast<const Repeat*>(entry.key);
        Candidate c;
        c.repeat.first = r->first;
        c.repeat.length = r->length;
        c.repeat.count = r->count;
        c.repeat.weight = r->count * r->length;  // when the selection array is made
        c.source = static_cast<const int32_t*>(entry.value);
        candidates.push_back(std::move(c));
        ++i;
    }
    if (i != nrepeats) internalCheck("i == nrepeats", __FILE__, __LINE__);
    // Among equal weights the longer sequence goes first: fewer calls for the same words.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.repeat.weight != b.repeat.weight) return a.repeat.weight > b.repeat.weight;
        if (a.repeat.length != b.repeat.length) return a.repeat.length > b.repeat.length;
        return a.repeat.first < b.repeat.first;
    });

    RangeSetHolder held;
    held.set = rangeset_new(nullptr, 2 * nrepeats);
    bool any = false;
    for (Candidate& c : candidates) {
        ChosenRepeat& r = c.repeat;
        std::vector<int32_t> starts(c.source, c.source + r.count);
        minimum_to_front(starts.data(), r.count);
        size_t kept = 0;
        for (int32_t s : starts) {
            const uint32_t e = uint32_t(s + r.length - 1);
            if (overlaps_held(held.set, uint32_t(s), e)) continue;
            if (!occurrence_fits(text, s, int32_t(e))) continue;
            if (rangeset_insert(held.set, uint32_t(s), e)) starts[kept++] = s;
        }
        starts.resize(kept);
        r.count = int32_t(kept);
        minimum_to_front(starts.data(), r.count);
        if (kept) r.first = starts[0];
        r.starts = std::move(starts);
        if (r.count > 1) {
            any = true;
            chosen.push_back(std::move(r));
        }
    }
    if (!any) chosen.clear();
    return chosen;
}

// ---- the new layout ----

std::unique_ptr<CodeRegion> build_miniprocs(std::vector<ChosenRepeat>& chosen, const CodeRegion& text) {
    uint32_t size = 0;
    for (const ChosenRepeat& r : chosen) size += uint32_t(r.length) + 1;
    auto mini = region_new(size, 0, nullptr, true);
    uint32_t pc = 0;
    for (ChosenRepeat& r : chosen) {
        r.mini_offset = int32_t(pc);
        int32_t j = 0;
        for (uint32_t i = uint32_t(r.first); j < r.length;) {
            const uint32_t n = instruction_step(text.records[i]);
            if (j + int32_t(n) > r.length || pc + n > size)
                internalCheck("j == repeat->length", __FILE__, __LINE__);
            for (uint32_t k = 0; k < n; ++k) {
                mini->records[pc + k] = text.records[i + k];
                mini->set_word(pc + k, text.word(i + k));
            }
            // Calls are re-encoded from it; the self-check reads the branches' as well.
            mini->targets[pc] = text.targets[i];
            pc += n;
            i += n;
            j += int32_t(n);
        }
        if (j != r.length) internalCheck("j == repeat->length", __FILE__, __LINE__);
        if (pc >= size) internalCheck("pc == size", __FILE__, __LINE__);
        mini->set_word(pc, RET_WORD);
        mini->records[pc] = WordInfo{{}, {}, {}, 1};
        ++pc;
    }
    if (pc != size) internalCheck("pc == size", __FILE__, __LINE__);
    return mini;
}

std::vector<Occurrence> build_occurrences(const std::vector<ChosenRepeat>& chosen) {
    std::vector<Occurrence> list;
    for (const ChosenRepeat& r : chosen)
        for (int32_t s : r.starts) list.push_back({s, r.length, r.mini_offset});
    std::sort(list.begin(), list.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    return list;
}

}  // namespace

// Unless the program counter wraps (the wrap option, or a flash of at most 4 K words; a linked
// text's flash), a relative transfer beyond 2048 words would land elsewhere: give up instead.
void check_reach(const InstructionModel& model, int64_t distance, int64_t pc, int64_t target) {
    if (wrap_words(model) != 0) return;
    if (distance >= -2048 && distance <= 2047) return;
    std::fprintf(stderr, "offset too large for rcall or rjmp at pc %#x to %#x\n", unsigned(pc),
                 unsigned(target));
    throw CompressorAbort{};
}

namespace {

// The trampolines' words, in the gaps the layout left for them.
void write_trampolines(const CompressedLayout& layout, CodeRegion& compressed, const InstructionModel& model) {
    for (const CompressedLayout::Trampoline& t : layout.trampolines) {
        const int64_t own = int64_t(compressed.start_pc) + t.at;
        if (t.size == 1) {
            check_reach(model, int64_t(t.target) - own - 1, own, t.target);
            compressed.set_word(t.at, avr::relativeWord(avr::RJMP, t.target, own));
        } else {
            compressed.set_word(t.at, avr::withHighAddress(avr::JMP, t.target));
            compressed.set_word(t.at + 1, uint16_t(t.target));
        }
    }
    for (const CompressedLayout::Redirect& r : layout.redirects) {
        const int64_t own = int64_t(compressed.start_pc) + r.at;
        check_reach(model, int64_t(r.target) - own - 1, own, r.target);
        compressed.set_word(r.at, avr::relativeWord(r.call ? avr::RCALL : avr::RJMP, r.target, own));
    }
}

std::unique_ptr<CodeRegion> apply_occurrences(CompressorContext& context,
                                              const std::vector<Occurrence>& occurrences,
                                              CodeRegion& text, CodeRegion& mini, TargetMap& map) {
    const uint32_t call_size = uint32_t(context.model.call_size);
    FILE* listing = context.mini_listing.get();
    for (const Occurrence& o : occurrences) {
        if (listing) {
            std::fprintf(listing, "PC %#x length %d bytes\n", unsigned(o.start), o.length);
            for (int32_t i = o.start; i < o.start + o.length; i += int32_t(instruction_step(text.records[i])))
                std::fprintf(listing, "  %s\n",
                             text.lines.empty() ? "" : text.lines[i].c_str());
        }
        for (uint32_t k = 0; k < call_size; ++k) text.records[o.start + k] = WordInfo{};
        text.records[o.start].flags1 = WI_MINI_CALL;
        text.records[o.start].length = uint8_t(call_size);
        for (uint32_t k = 1; k < call_size; ++k) text.records[o.start + k].flags2 = WI_SECOND_WORD;
        for (uint32_t k = call_size; k < uint32_t(o.length); ++k) {
            text.records[o.start + k].flags1 |= WI_DELETED;
            text.records[o.start + k].length = 1;
        }
    }
    uint32_t p = 0;
    for (uint32_t i = 0; i < text.size;) {
        const WordInfo& info = text.records[i];
        const uint32_t n = instruction_step(info);
        const bool deleted = bool(info.flags1 & WI_DELETED);
        for (uint32_t k = 0; k < n && i + k < text.size; ++k) text.new_positions[i + k] = deleted ? p : p + k;
        if (!deleted) p += n;
        i += n;
    }
    text.extent_positions.clear();
    for (TargetEntry& e : map.entries) e.new_offset = int32_t(text.new_positions[e.old_offset]);
    mini.start_pc = p;
    for (const Occurrence& o : occurrences) {
        uint16_t out[2];
        const uint32_t pc = text.start_pc + text.new_positions[o.start];
        const uint32_t m = text.start_pc + p + uint32_t(o.mini_offset);
        const uint32_t n = encode_mini_call(out, pc, m, context.model.call_size);
        if (n == 1) check_reach(context.model, int64_t(m) - pc - 1, pc, m);
        for (uint32_t k = 0; k < n; ++k) text.set_word(uint32_t(o.start) + k, out[k]);
    }
    return region_new(p + mini.size, text.start_pc, nullptr, true);
}

}  // namespace

void build_compressed_text(CodeRegion& text, CodeRegion& mini, CodeRegion& compressed,
                           const TargetMap& map, const InstructionModel& model,
                           const std::vector<CompressedLayout::Trampoline>& trampolines) {
    uint32_t newi = 0;
    size_t next_trampoline = 0;
    for (uint32_t i = 0; i < text.size;) {
        const WordInfo& info = text.records[i];
        const uint32_t n = instruction_step(info);
        const bool deleted = bool(info.flags1 & WI_DELETED);
        if (!deleted)
            while (next_trampoline < trampolines.size() && trampolines[next_trampoline].at == newi)
                newi += trampolines[next_trampoline++].size;
        if (!deleted && (info.flags3 & WI_VIA_TRAMPOLINE)) {
            // Written with the trampolines.
        } else if (!deleted) {
            uint16_t out[2] = {text.word(i), i + 1 < text.size ? text.word(i + 1) : uint16_t(0)};
            const bool two_word = bool(info.flags2 & WI_TWO_WORD);
            if (info.flags1 & (WI_CALL | WI_JUMP)) {
                if (two_word) {
                    encode_absolute(out, text, i, map);
                } else {
                    encode_relative(out, text, i, map);
                    // A far placeholder may still be out of reach in the new layout.
                    int64_t t = text.targets[i];
                    int32_t moved = 0;
                    if (t >= 0 && t < int64_t(text.size) && map_find(map, int32_t(t), moved)) t = moved;
                    check_reach(model, t - int64_t(newi) - 1, text.start_pc + newi, t + text.start_pc);
                }
            } else if (info.flags1 & WI_BRANCH) {
                encode_branch(out, text, i, map);
            }
            for (uint32_t k = 0; k < n; ++k) compressed.set_word(newi + k, out[k]);
        }
        if (newi < compressed.size) {
            if (info.flags2 & WI_EXCLUDED) compressed.records[newi].flags2 |= WI_EXCLUDED;
            if (info.flags1 & WI_MINI_CALL) compressed.records[newi].flags1 |= WI_MINI_CALL;
        }
        if (!deleted) newi += n;
        i += n;
    }
    if (newi != mini.start_pc || next_trampoline != trampolines.size())
        internalCheck("newi == miniprocs->start_pc", __FILE__, __LINE__);
    for (uint32_t b = 0; b < mini.size;) {
        const WordInfo& info = mini.records[b];
        const uint32_t n = instruction_step(info);
        uint16_t out[2] = {mini.word(b), b + 1 < mini.size ? mini.word(b + 1) : uint16_t(0)};
        if ((info.flags1 & WI_CALL) && (info.flags2 & WI_TWO_WORD)) {
            encode_call_in_mini(out, mini, b, map, text);
        } else if (info.flags1 & WI_CALL) {
            // A stack-blind callee's RCALL (the strong mode's): from the mini procedure's word.
            const int64_t pc = int64_t(newi) + b;
            const int64_t t = lookup_target(mini.targets[b], map);
            check_reach(model, t - pc - 1, text.start_pc + pc, text.start_pc + t);
            out[0] = avr::relativeWord(avr::RCALL, t, pc);
        }
        for (uint32_t k = 0; k < n; ++k) compressed.set_word(newi + b + k, out[k]);
        b += n;
    }
}

namespace {

// Placeholders of far calls and jumps that no compression brings within reach.
void check_placeholders(const InstructionModel& model, const CodeRegion& text) {
    if (model.call_size != 1 || !model.far_targets) return;
    for (const FarTarget& f : model.far_targets->entries) {
        const int64_t pc = f.address / 2;
        const int64_t offset = text.offset_of(pc);
        if (f.address % 2 || offset < 0) continue;
        const WordInfo& info = text.records[offset];
        if (info.length != 1 || !(info.flags1 & (WI_CALL | WI_JUMP))) continue;
        check_reach(model, int64_t(f.target) - pc - 1, pc, f.target);
    }
}

}  // namespace

// ---- exposed steps ----

void build_target_map(const CodeRegion& text, TargetMap& map) {
    map.entries.clear();
    for (uint32_t i = 0; i < text.size; ++i)
        if (text.records[i].flags1 & WI_TARGET) map.entries.push_back({int32_t(i), 0});
}

bool occurrence_fits(CodeRegion& text, int32_t s, int32_t e, const std::vector<uint8_t>* blind_callees) {
    std::vector<WordInfo>& R = text.records;
    if (s < 0 || e < s || uint32_t(e) >= text.size) return false;
    if ((R[s].flags2 & WI_SECOND_WORD) || (R[s].flags1 & WI_DELETED) || (R[e].flags1 & WI_DELETED))
        return false;
    int32_t k = e;
    while (k > s && (R[k].flags2 & WI_SECOND_WORD)) --k;
    if (R[k].length != e - k + 1) return false;
    if ((R[s].flags3 & WI_AFTER_SKIP) || (R[e].flags3 & WI_SKIP) || (R[e].flags2 & WI_TWO_WORD))
        return false;
    if (cuts_timed_sequence(text, s, e) || holds_relocated(text, s, e)) return false;

    int32_t collected[MAX_COLLECTED_TARGETS];
    int ncollected = 0;
    auto restore = [&] {
        for (int c = 0; c < ncollected; ++c) R[collected[c]].flags1 |= WI_TARGET;
    };
    for (int32_t i = s; i <= e && ncollected < MAX_COLLECTED_TARGETS; i += int32_t(instruction_step(R[i]))) {
        if (!(R[i].flags1 & WI_BRANCH)) continue;
        const int32_t t = text.targets[i];
        if (t < s || t > e || text.refs[t] != 1) continue;
        if (std::find(collected, collected + ncollected, t) != collected + ncollected) continue;
        if (!(R[t].flags1 & WI_TARGET)) {
            restore();
            std::fputs("Internal Error - branch target bit not set\n", stderr);
            throw CompressorAbort{};
        }
        collected[ncollected++] = t;
        R[t].flags1 &= ~WI_TARGET;
    }

    bool fits = true;
    int depth = 0;
    for (int32_t i = s; i <= e; i += int32_t(instruction_step(R[i]))) {
        const WordInfo& info = R[i];
        if (info.flags1 & WI_BRANCH) {
            const int64_t t = text.targets[i];
            if (t < 0 || t >= int64_t(text.size) || (R[t].flags1 & WI_TARGET)) {
                fits = false;
                break;
            }
        }
        // A JMP is copied into the mini procedure as it stands: its absolute target would
        // either leave with the return address still pushed or land in the old text.
        const bool long_jump = (info.flags1 & WI_JUMP) && (info.flags2 & WI_TWO_WORD);
        // A call is excluded for its stack depth alone: a stack-blind one may go.
        const bool excluded = (info.flags2 & WI_EXCLUDED) && !blind_call(text, uint32_t(i), blind_callees);
        if ((i != s && (info.flags1 & WI_TARGET)) || excluded || (info.flags1 & WI_RETURN) || long_jump ||
            depends_on_stack_depth(text, uint32_t(i), blind_callees)) {
            fits = false;
            break;
        }
        if (info.flags2 & WI_POP) --depth;
        if (info.flags2 & WI_PUSH) ++depth;
        if (depth < 0) break;
    }
    restore();
    return fits && depth == 0;
}

std::vector<ChosenRepeat> gather_and_select(CodeRegion& text, int32_t min_length, bool statistics) {
    std::vector<int32_t> tokens(size_t(text.size) + 1);
    for (uint32_t i = 0; i < text.size; ++i) tokens[i] = text.word(i);
    tokens[text.size] = END_TOKEN;
    SuffixTree* tree = suffixtree_new(nullptr, tokens.data(), uint32_t(tokens.size()), nullptr, statistics);
    ArenaHolder tree_arena;
    tree_arena.arena = tree->ownArena;
    if (statistics) suffixtree_stats(tree, stderr);

    // A text shorter than 32 words still gets a table of the smallest size.
    TableHolder table;
    table.table = xhashtable_new(std::max<uint32_t>(1, text.size / 32), nullptr, repeat_hash,
                                 nullptr, repeat_compare);
    ArenaHolder repeat_arena;
    repeat_arena.arena = arena_new();
    Gathering g{text, table.table, repeat_arena.arena, min_length};
    std::vector<int32_t> leaves;
    gather_repeats(g, tree, leaves);
    return select_occurrences(text, table.table);
}

bool lay_out_shortening(CompressorContext& context, TargetMap& map, CompressedLayout& layout) {
    CodeRegion& text = *context.text;
    if (!context.model.linked) return false;
    int64_t shortened = 0;
    for (uint32_t i = 0; i < text.size; ++i)
        if (text.records[i].flags1 & WI_DELETED) ++shortened;
    if (shortened == 0) return false;
    layout.mini = region_new(0, 0, nullptr, true);
    layout.compressed = apply_occurrences(context, {}, text, *layout.mini, map);
    layout.saved = shortened;
    return true;
}

// -O's choice and layout: the greedy choice, the mini procedures, the calls. A linked text
// keeps its shortened transfers when no repeat is worth it.
bool lay_out_plain(CompressorContext& context, TargetMap& map, CompressedLayout& layout) {
    CodeRegion& text = *context.text;
    std::vector<ChosenRepeat> chosen = gather_and_select(text, 3, context.listings);
    if (chosen.empty()) {
        std::fputs("no worthwhile duplicate found\n", stderr);
        return lay_out_shortening(context, map, layout);
    }
    layout.mini = build_miniprocs(chosen, text);
    struct Body {
        int32_t mini_offset, first, length;
    };
    std::vector<Body> bodies;
    for (const ChosenRepeat& r : chosen) bodies.push_back({r.mini_offset, r.first, r.length});
    const std::vector<Occurrence> occurrences = build_occurrences(chosen);
    chosen.clear();
    const int call_size = context.model.call_size;
    int64_t saved = 0;
    for (const Occurrence& o : occurrences) saved += o.length - call_size;
    saved -= layout.mini->size;
    if (saved <= 0) {
        layout.mini.reset();
        if (lay_out_shortening(context, map, layout)) return true;
        std::fputs("Sorry. No code saving from using the Code Compressor\n", stderr);
        return false;
    }
    layout.saved = saved;
    CodeRegion& mini = *layout.mini;
    layout.compressed = apply_occurrences(context, occurrences, text, mini, map);
    const uint32_t mini_at = text.start_pc + mini.start_pc;
    for (const Occurrence& o : occurrences)
        layout.expected.expect(text.new_positions[o.start], mini_at + uint32_t(o.mini_offset));
    for (const Body& b : bodies)
        expect_mini_body(layout.expected, mini, uint32_t(b.mini_offset), b.first, b.length,
                         mini_at + uint32_t(b.mini_offset), text.start_pc);
    return true;
}

// ---- the pass ----

CompressorContext::CompressorContext() = default;
CompressorContext::~CompressorContext() = default;

namespace {

// The link's facts in place of the vector and code-pointer marks.
void mark_linked_facts(const CompressorInput& facts, CodeRegion& text) {
    for (uint32_t address : facts.entries) {
        const int64_t o = text.offset_of(address);
        if (o < 0) continue;
        text.records[size_t(o)].flags1 |= WI_TARGET;
        if (text.refs[size_t(o)] != UINT16_MAX) ++text.refs[size_t(o)];
    }
    for (uint32_t address : facts.relocated) {
        const int64_t o = text.offset_of(address);
        if (o >= 0) text.records[size_t(o)].flags3 |= WI_RELOCATED;
    }
}

// The model of the input's text, its regions, and the listings' state.
void set_up(CompressorContext& context, const CompressorInput& input) {
    InstructionModel& model = context.model;
    model.far_targets = input.far_targets;
    model.wrap_option = input.wrap_option;
    model.flash_above_64k = input.flash_above_64k;
    model.flash_within_4k_words = input.flash_within_4k_words;
    model.text_symbol = input.text_symbol;
    if (input.linked) set_linked(model, input.wrap_words);
    context.vectors = region_new(input.vectors.size, input.vectors.start_pc, input.vectors.bytes, true);
    context.pointers = region_new(input.pointers.size, input.pointers.start_pc, input.pointers.bytes, false);
    context.text = region_new(input.text.size, input.text.start_pc, input.text.bytes, true);
    context.listings = input.diag_level >= 1;
}

std::string listing_file(const CompressorInput& input, const char* extension) {
    return listing_name(input.listing_base, extension);
}

// The pass proper; fills result when the layout step found something worth it.
void compress_text(CompressorContext& context, const CompressorInput& input, CompressorResult& result) {
    PassScope pass_scope{context};
    InstructionModel& model = context.model;
    CodeRegion& vectors = *context.vectors;
    CodeRegion& pointers = *context.pointers;
    CodeRegion& text = *context.text;
    const bool listings = context.listings;

    if (input.linked) model.call_size = input.call_size;
    else choose_call_size(model, vectors);
    writeVectorListing(model, vectors, text, listings ? listing_file(input, ".vec").c_str() : nullptr);
    mark_entry_targets(model, vectors, pointers, text);
    if (input.linked) {
        mark_linked_facts(input, text);
        context.symbol_start.assign(text.size, 0);
        for (uint32_t address : input.symbol_starts)
            if (text.offset_of(address) >= 0) context.symbol_start[size_t(text.offset_of(address))] = 1;
    }
    mark_marker_regions(text, input.region_starts, input.region_ends);
    mark_kept_whole(text, input.kept_whole);
    model.second_disassembly = false;
    writeListing(model, text, listings ? listing_file(input, ".dis").c_str() : nullptr);
    if (listings) context.mini_listing.reset(createOutputFile(listing_file(input, ".mini").c_str(), "w"));
    shorten_long_transfers(text);
    TargetMap map;
    build_target_map(text, map);
    map.outside_expected = model.targets_explained;
    map.listings = listings;

    mark_timed_sequences(text);

    CompressedLayout layout;
    const bool laid_out = input.mode == CompressMode::MAX ? lay_out_max(context, map, layout)
                                                          : lay_out_plain(context, map, layout);
    if (!laid_out) {
        check_placeholders(model, text);
        return;
    }
    CodeRegion& mini = *layout.mini;
    std::unique_ptr<CodeRegion> compressed = std::move(layout.compressed);
    build_compressed_text(text, mini, *compressed, map, model, layout.trampolines);
    write_trampolines(layout, *compressed, model);
    expect_text_transfers(layout.expected, text, map);
    if (input.before_self_check) input.before_self_check(*compressed);
    verify_transfers(layout.expected, *compressed, model);
    retarget_entries(vectors, pointers, *compressed, map);
    if (listings) {
        std::fputs("2nd disassembly\n", stderr);
        mark_entry_targets(model, vectors, pointers, *compressed);
        model.second_disassembly = true;
        writeListing(model, *compressed, listing_file(input, ".ds2").c_str());
        writeVectorListing(model, vectors, *compressed, listing_file(input, ".vc2").c_str());
    }
    if (map.lookup_failed) throw CompressorAbort{};
    // Each replaced place and what its call or jump reaches: a flash of at most 4K words may
    // wrap, the transfer reaching round the end.
    const int64_t new_first = compressed->start_pc, new_end = new_first + compressed->size;
    for (uint32_t o = 0; o < text.size; ++o) {
        if (!(text.records[o].flags1 & WI_MINI_CALL)) continue;
        uint32_t end = o + std::max<uint32_t>(1, text.records[o].length);
        while (end < text.size && (text.records[end].flags1 & WI_DELETED)) ++end;
        const uint32_t at = text.new_positions[o];
        const bool has_next = at + 1 < compressed->size;
        int64_t target = avr::transferTarget(compressed->word(at), has_next ? compressed->word(at + 1) : 0,
                                             new_first + at, 0, has_next);
        // A place that reaches its target through a trampoline reaches what the trampoline does.
        const auto via = std::lower_bound(layout.trampolines.begin(), layout.trampolines.end(), target - new_first,
                                          [](const CompressedLayout::Trampoline& t, int64_t a) { return t.at < a; });
        if (via != layout.trampolines.end() && via->at == target - new_first) target = via->target;
        if (target < new_first) target += 4096;
        else if (target >= new_end && target - 4096 >= new_first) target -= 4096;
        result.sites.push_back({o, end - o, uint32_t(target - new_first), o, target - new_first < mini.start_pc});
    }
    result.compressed = true;
    result.extent = text.extent_positions.empty() ? text.new_positions : text.extent_positions;
    result.extent.push_back(mini.start_pc);
    result.words_saved = int32_t(layout.saved);
    result.created_procedures_address = mini.start_pc + text.start_pc;
    result.main_words = mini.start_pc;
    result.new_end = (compressed->start_pc + compressed->size) * 2;
    result.compressed_text = std::move(compressed);
    result.map = std::move(map);
}

// At most this many passes in all: each one that saves nothing ends the chain sooner.
constexpr int MAX_PASSES = 16;

// A text-module text's vectors and code pointers, which the first pass retargeted in place:
// the later passes take what they reach as entries, and they are written once the chain ends.
struct EntryTargets {
    CodeRegion* vectors = nullptr;
    CodeRegion* pointers = nullptr;
    std::vector<int64_t> now;  // word address reached, in the text the last pass left

    EntryTargets(CodeRegion& vector_region, CodeRegion& pointer_region)
        : vectors(&vector_region), pointers(&pointer_region) {
        each([&](int64_t t) { now.push_back(t); return t; });
    }
    // f(current target) gives the new one, for each vector and code pointer the pass retargets.
    template <class F>
    void each(F&& f) {
        for (uint32_t i = 0; i < vectors->size; i += instruction_step(vectors->records[i])) {
            const WordInfo& info = vectors->records[i];
            if ((info.flags3 & WI_KEEP_TARGET) || !(info.flags1 & WI_JUMP)) continue;
            const int64_t a = f(int64_t(vectors->targets[i]) + vectors->start_pc);
            vectors->targets[i] = int32_t(a - vectors->start_pc);
            if ((info.flags2 & WI_TWO_WORD) && i + 1 < vectors->size) {
                vectors->set_word(i, avr::withHighAddress(vectors->word(i), uint32_t(a)));
                vectors->set_word(i + 1, uint16_t(a));
            } else {
                vectors->set_word(i, avr::relativeWord(avr::RJMP, a, int64_t(vectors->start_pc) + i));
            }
        }
        for (uint32_t i = 0; i < pointers->size; ++i) {
            const WordInfo& info = pointers->records[i];
            if (info.flags3 & WI_KEEP_TARGET) continue;
            const int64_t t = int64_t(pointers->word(i)) + ((info.flags3 & WI_HIGH) ? 0x10000 : 0);
            pointers->set_word(i, uint16_t(f(t)));
        }
    }
    void write() {
        size_t k = 0;
        each([&](int64_t) { return now[k++]; });
    }
};

// The strong mode: the pass again over the words it left, with the link's facts carried to
// their new places, while a pass saves a word. The old text's new positions follow each
// pass; the compressed text is the last pass's. A text-module text's later passes read it as
// linked text (its transfers all decoded by then) of the first pass's call size and wrap.
void compress_again(const CompressorInput& input, CompressorContext& first, CompressorResult& result,
                    int64_t trampolines) {
    const InstructionModel& first_model = first.model;
    CodeRegion& text = *result.text;
    std::unique_ptr<EntryTargets> entry_targets;
    if (!input.linked) entry_targets = std::make_unique<EntryTargets>(*first.vectors, *first.pointers);
    const uint32_t wrap = input.linked ? input.wrap_words : wrap_words(first_model);
    for (int pass = 1; pass < MAX_PASSES; ++pass) {
        const CodeRegion& current = *result.compressed_text;
        CompressorResult next;
        next.words.assign(current.bytes, current.bytes + 2 * size_t(current.size));
        CompressorInput again;
        again.text = CodeWords{next.words.data(), current.start_pc, current.size};
        again.linked = true;
        again.call_size = first_model.call_size;
        again.wrap_words = wrap;
        const auto inside = [&](uint32_t w) { return text.offset_of(w) >= 0; };
        for (uint32_t w : input.entries)
            if (inside(w)) again.entries.push_back(result.translate(2 * int64_t(w)) / 2);
        if (entry_targets)
            for (int64_t t : entry_targets->now) again.entries.push_back(uint32_t(t));
        for (uint32_t w : input.relocated)
            if (inside(w)) again.relocated.push_back(current.start_pc + text.new_positions[w - text.start_pc]);
        // A symbol's share begins where its word's does.
        for (uint32_t w : input.symbol_starts)
            if (inside(w)) again.symbol_starts.push_back(current.start_pc + result.extent[w - text.start_pc]);
        // What the markers keep out of the pass stays in place, and so do they, the text's end
        // included.
        const auto marker = [&](uint32_t w) { return w >= text.start_pc && w <= text.start_pc + text.size; };
        for (uint32_t w : input.region_starts)
            if (marker(w)) again.region_starts.push_back(result.translate(2 * int64_t(w)) / 2);
        for (uint32_t w : input.region_ends)
            if (marker(w)) again.region_ends.push_back(result.translate(2 * int64_t(w)) / 2);
        // Code kept whole is the same words where it went.
        for (auto [first, end] : input.kept_whole)
            if (inside(first)) {
                const uint32_t to = result.translate(2 * int64_t(first)) / 2;
                again.kept_whole.emplace_back(to, to + (end - first));
            }
        again.mode = CompressMode::MAX;
        CompressorContext context;
        set_up(context, again);
        context.quiet = true;
        context.trampoline_reach = trampolines;
        // A later pass that gives up (after its message) leaves the result of the ones before,
        // whose words it only read.
        try {
            compress_text(context, again, next);
        } catch (const CompressorAbort&) {
            break;
        }
        next.text = std::move(context.text);
        if (!next.compressed || next.words_saved < 1) break;
        if (entry_targets)
            for (int64_t& t : entry_targets->now) t = next.translate_own(2 * t) / 2;
        const CodeRegion& moved = *next.text;
        for (uint32_t& p : text.new_positions) p = p < moved.size ? moved.new_positions[p] : next.compressed_text->size;
        // The old word at each position of this pass's main code: the last whose share begins
        // at or before it.
        const auto old_word = [&](uint32_t position) {
            return uint32_t(std::upper_bound(result.extent.begin(), result.extent.end() - 1, position) -
                            result.extent.begin()) - 1;
        };
        if (result.later_moved.empty()) result.later_moved.assign(text.size, 0);
        for (CompressorResult::Site& site : next.sites) {
            site.old_word = site.at < result.main_words ? old_word(site.at) : UINT32_MAX;
            for (uint32_t q = site.at; q < site.at + site.words; ++q) {
                if (q < result.main_words) ++result.later_moved[old_word(q)];
                else ++result.later_moved_mini;
            }
        }
        // Each pass keeps the order of what it was given, so the extents stay in the old order;
        // the earlier passes' mini procedures are code of this one, before its own.
        for (uint32_t& e : result.extent) e = next.extent[e];
        result.words_saved += next.words_saved;
        result.main_words = result.extent.back();
        result.created_procedures_address = current.start_pc + result.main_words;
        result.compressed_text = std::move(next.compressed_text);
        result.later.push_back(std::move(next));
    }
    if (entry_targets) entry_targets->write();
}

// What the later passes change in a result, kept aside while another chain is tried.
struct ChainState {
    std::vector<uint32_t> new_positions, extent;
    std::vector<uint8_t> later_moved;
    uint32_t later_moved_mini = 0, main_words = 0, created_procedures_address = 0;
    int32_t words_saved = 0;
    std::unique_ptr<CodeRegion> compressed_text;
    std::vector<CompressorResult> later;

    void take(CompressorResult& r) {
        new_positions = r.text->new_positions;
        extent = r.extent;
        later_moved = r.later_moved;
        later_moved_mini = r.later_moved_mini;
        main_words = r.main_words;
        created_procedures_address = r.created_procedures_address;
        words_saved = r.words_saved;
        compressed_text = std::move(r.compressed_text);
        later = std::move(r.later);
    }
    void put(CompressorResult& r) {
        r.text->new_positions = std::move(new_positions);
        r.extent = std::move(extent);
        r.later_moved = std::move(later_moved);
        r.later_moved_mini = later_moved_mini;
        r.main_words = main_words;
        r.created_procedures_address = created_procedures_address;
        r.words_saved = words_saved;
        r.compressed_text = std::move(compressed_text);
        r.later = std::move(later);
    }
};

// The later passes of a linked text on a device with two-word calls twice, without and
// with trampolines, the smaller chain kept: a trampoline that pays in its own pass may take
// from a later one the repeats it would have found.
void compress_chain(const CompressorInput& input, CompressorContext& first, CompressorResult& result) {
    if (!input.linked || input.call_size != 2 || input.wrap_words != 0) {
        compress_again(input, first, result, 0);
        return;
    }
    const CodeRegion& start = *result.compressed_text;
    const auto copy_of_start = [&] {
        auto copy = region_new(start.size, start.start_pc, nullptr, true);
        std::copy(start.bytes, start.bytes + 2 * size_t(start.size), copy->bytes);
        copy->records = start.records;
        return copy;
    };
    std::vector<std::unique_ptr<CodeRegion>> copies;
    for (size_t k = 0; k < std::size(TRAMPOLINE_MARGINS); ++k) copies.push_back(copy_of_start());
    ChainState before;
    before.take(result);
    std::unique_ptr<CodeRegion> own_start = std::move(before.compressed_text);
    const auto restart = [&](std::unique_ptr<CodeRegion> text) {
        ChainState s;
        s.new_positions = before.new_positions;
        s.extent = before.extent;
        s.later_moved = before.later_moved;
        s.later_moved_mini = before.later_moved_mini;
        s.main_words = before.main_words;
        s.created_procedures_address = before.created_procedures_address;
        s.words_saved = before.words_saved;
        s.compressed_text = std::move(text);
        s.put(result);
    };
    restart(std::move(own_start));
    compress_again(input, first, result, 0);
    ChainState best;
    best.take(result);
    for (size_t k = 0; k < copies.size(); ++k) {
        restart(std::move(copies[k]));
        compress_again(input, first, result, TRAMPOLINE_MARGINS[k]);
        if (result.compressed_text->size < best.compressed_text->size) best.take(result);
    }
    best.put(result);
}

}  // namespace

CompressorResult run_compressor(const CompressorInput& input) {
    CompressorContext context;
    set_up(context, input);
    CompressorResult result;
    compress_text(context, input, result);
    result.text = std::move(context.text);
    // A text-module text above 64K words keeps code pointers whose target lies 64K words
    // above their value, which a later pass would not know.
    if (result.compressed && input.repeat && input.mode == CompressMode::MAX &&
        (input.linked || !input.flash_above_64k))
        compress_chain(input, context, result);
    return result;
}

// ---- after the pass ----

uint32_t CompressorResult::translate(int64_t address) const {
    uint32_t r = translate_own(address);
    for (const CompressorResult& pass : later) r = pass.translate_own(r);
    return r;
}

uint32_t CompressorResult::translate_own(int64_t address) const {
    if (!compressed) return uint32_t(address);
    const CodeRegion& text = *this->text;
    if (address == -1) return new_end;
    const uint32_t w = uint32_t(address) / 2;
    if (w < text.start_pc || w > uint64_t(text.start_pc) + text.size) {
        std::fputs("Internal Error - lookup target out of range.\n", stderr);
        throw CompressorAbort{};
    }
    uint32_t o = w - text.start_pc;
    // Whatever ends the old text ends the new one, after the mini procedures.
    if (o == text.size) return new_end;
    uint32_t r;
    int32_t moved = 0;
    if (map_find(map, int32_t(o), moved)) {
        r = uint32_t(moved);
    } else {
        // Past this occurrence's own call only: an adjacent occurrence's call is the first
        // word after it.
        if (text.records[o].flags1 & WI_MINI_CALL) ++o;
        while (o < text.size && ((text.records[o].flags1 & WI_DELETED) ||
                                 (text.records[o].flags2 & WI_SECOND_WORD)))
            ++o;
        r = o < text.size ? text.new_positions[o] : main_words;
    }
    return (r + text.start_pc) * 2;
}
