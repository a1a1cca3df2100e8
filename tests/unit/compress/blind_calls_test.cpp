// The strong mode's newer rewrites on small hand-made texts: which callees a mini procedure
// may call, a call inside a mini procedure (and where it must stay out), LDI immediates passed
// in from the call site, a linked text that keeps its shortened transfers when no repeat is
// worth it, and the pass run again on what the first one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linker/compress/callee_stack.h"
#include "linker/compress/compressor.h"
#include "linker/compress/max_mode.h"
#include "linker/compress/self_check.h"
#include "tests/unit/compress/testmodel.h"

namespace {

constexpr uint16_t A = 0xE001, B = 0x9513, C = 0x0F20, D = 0x2732;  // LDI, INC, ADD, EOR
constexpr uint16_t RET = 0x9508, RETI = 0x9518, ICALL = 0x9509, SBRC = 0xFD13;
constexpr uint16_t PUSH = 0x930F, POP = 0x910F, IN_SPL = 0xB7AD, OUT_SPH = 0xBFDE;
constexpr uint16_t CALL = 0x940E;

uint16_t rcall(int k) { return uint16_t(0xD000 | (k & 0x0FFF)); }
uint16_t breq(int k) { return uint16_t(0xF001 | (k & 0x7F) << 3); }
uint16_t ldi20(int k) { return uint16_t(0xE040 | k); }
uint16_t mov(int k) { return uint16_t(0x2C00 | k); }  // MOV r0, rk

std::vector<uint8_t> bytes_of(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
    return bytes;
}

using BlindCallees = CompressorTest;

TEST_F(BlindCallees, WhatACalleeMayDo) {
    // RCALL f; RET; then f at offset 2 (and what f calls after it).
    struct Case {
        const char* name;
        std::vector<uint16_t> callee;
        bool blind;
    } cases[] = {
        {"registers only", {A, B, RET}, true},
        {"balanced pushes", {PUSH, A, POP, RET}, true},
        {"a loop", {B, breq(-2), RET}, true},
        {"calls itself", {breq(1), rcall(-2), RET}, true},
        {"calls a blind callee", {rcall(1), RET, A, RET}, true},
        {"reads SPL", {IN_SPL, RET}, false},
        {"writes SPH", {OUT_SPH, RET}, false},
        {"pops the caller's byte", {POP, PUSH, RET}, false},
        {"returns with a byte pushed", {PUSH, RET}, false},
        {"paths meet with different pushes", {breq(1), PUSH, A, POP, RET}, false},
        {"a pop a skip may step over", {SBRC, POP, RET}, false},
        {"an indirect call", {ICALL, RET}, false},
        {"returns from an interrupt", {RETI}, false},
        {"runs off the text", {A, B}, false},
        {"calls one that reads SP", {rcall(1), RET, IN_SPL, RET}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> words = {rcall(1), RET};
        words.insert(words.end(), c.callee.begin(), c.callee.end());
        auto text = classified_text(words);
        EXPECT_EQ(bool(stack_blind_callees(*text)[2]), c.blind);
    }
}

// The strong mode's layout of a small text at word 0x100, self-checked.
struct Laid {
    int64_t saved = 0;
    std::vector<uint16_t> words;
};
Laid lay_out(std::unique_ptr<CodeRegion> text) {
    CompressorContext context;
    context.model = model;
    context.text = std::move(text);
    TargetMap map;
    build_target_map(*context.text, map);
    CompressedLayout layout;
    testing::internal::CaptureStderr();
    const bool done = lay_out_max(context, map, layout);
    testing::internal::GetCapturedStderr();
    Laid laid;
    if (!done) return laid;
    laid.saved = layout.saved;
    build_compressed_text(*context.text, *layout.mini, *layout.compressed, map, context.model);
    expect_text_transfers(layout.expected, *context.text, map);
    verify_transfers(layout.expected, *layout.compressed, context.model);
    for (uint32_t i = 0; i < layout.compressed->size; ++i) laid.words.push_back(layout.compressed->word(i));
    return laid;
}

class CallInMini : public CompressorTest {};

TEST_F(CallInMini, ABlindCalleeIsCalledFromTheMiniProcedure) {
    // A RCALL f B C three times, f = D RET at 15: one mini procedure A RCALL f B C RET.
    const std::vector<uint16_t> words = {A, rcall(13), B, C, mov(1), A, rcall(8), B, C, mov(2),
                                         A, rcall(3), B, C, RET, D, RET};
    const Laid laid = lay_out(classified_text(words));
    EXPECT_EQ(laid.saved, 4);  // 3 x (4 - 1) - 5
    // f now at 6, the mini procedure at 8: its RCALL at 9 reaches f.
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{rcall(7), mov(1), rcall(5), mov(2), rcall(3), RET, D, RET,
                                                 A, rcall(-4), B, C, RET}));
}

TEST_F(CallInMini, ACalleeThatReadsTheStackStaysOut) {
    // The same with f reading SP: only A RCALL f may go, as a tail jump (3 x 1 - 2).
    const std::vector<uint16_t> words = {A, rcall(13), B, C, mov(1), A, rcall(8), B, C, mov(2),
                                         A, rcall(3), B, C, RET, IN_SPL, RET};
    const Laid laid = lay_out(classified_text(words));
    EXPECT_EQ(laid.saved, 1);
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{rcall(13), B, C, mov(1), rcall(9), B, C, mov(2), rcall(5), B,
                                                 C, RET, IN_SPL, RET, A, uint16_t(0xC000 | (-4 & 0xFFF))}));
}

TEST_F(CallInMini, DifferingImmediatesArePassedIn) {
    // A X LDI r20,k C D three times: with nothing before the LDI touching r20, each place sets
    // its own r20 and calls A X C D (3 x (5 - 1 - 1) - 5); otherwise nothing is worth it.
    struct Case {
        const char* name;
        uint16_t x;
        int64_t saved;
    } cases[] = {
        {"nothing before it touches r20", B, 4},
        {"an INC of r20 before it", 0x9543, 0},
        {"a MOVW into r20:r21 before it", 0x01A0, 0},
        {"an instruction the model does not list (LPM)", 0x95C8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> words = {A, c.x, ldi20(1), C, D, mov(1), A, c.x, ldi20(2), C, D, mov(2),
                                             A, c.x, ldi20(3), C, D, RET};
        const Laid laid = lay_out(classified_text(words));
        EXPECT_EQ(laid.saved, c.saved);
        if (c.saved) {
            EXPECT_EQ(laid.words, (std::vector<uint16_t>{ldi20(1), rcall(7), mov(1), ldi20(2), rcall(4), mov(2),
                                                         ldi20(3), rcall(1), RET, A, c.x, C, D, RET}));
        }
    }
}

TEST_F(CallInMini, ASharedTailKeepsItsImmediates) {
    // LDI r20,k B C RET twice with k differing: only B C RET is shared.
    const std::vector<uint16_t> words = {A, ldi20(1), B, C, RET, D, ldi20(2), B, C, RET};
    const Laid laid = lay_out(classified_text(words));
    EXPECT_EQ(laid.saved, 2);
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{A, ldi20(1), B, C, RET, D, ldi20(2), uint16_t(0xC000 | (-6 & 0xFFF))}));
}

// A linked text of start, the words, facts: one pass (and its later ones) of either mode.
struct LinkedRun {
    std::vector<uint8_t> bytes;
    CompressorInput facts;
    CompressorResult result;
    std::string err;
    LinkedRun(const std::vector<uint16_t>& words, uint32_t start, CompressMode mode) : bytes(bytes_of(words)) {
        facts.text = CodeWords{bytes.data(), start, uint32_t(words.size())};
        facts.linked = true;
        facts.call_size = 2;
        facts.entries = {start};
        facts.mode = mode;
    }
    void run() {
        testing::internal::CaptureStderr();
        result = run_compressor(facts);
        err = testing::internal::GetCapturedStderr();
    }
};

class LinkedShortening : public CompressorTest, public ::testing::WithParamInterface<CompressMode> {};

TEST_P(LinkedShortening, KeptWhenNoRepeatIsWorthIt) {
    // CALL f A B RET, f = C RET: nothing repeats, the CALL becomes an RCALL all the same.
    LinkedRun run({CALL, 0x105, A, B, RET, C, RET}, 0x100, GetParam());
    run.run();
    ASSERT_TRUE(run.result.compressed) << run.err;
    EXPECT_EQ(run.err, "no worthwhile duplicate found\n");
    EXPECT_EQ(run.result.words_saved, 1);
    const CodeRegion& compressed = *run.result.compressed_text;
    EXPECT_EQ(std::vector<uint16_t>(compressed.size ? 1 : 0, compressed.word(0)), std::vector<uint16_t>{rcall(3)});
    EXPECT_EQ(compressed.size, 6u);
    EXPECT_EQ(run.result.translate(2 * 0x105), 2u * 0x104);
}

TEST_P(LinkedShortening, NothingToShortenLeavesTheText) {
    LinkedRun run({A, B, RET, C, RET}, 0x100, GetParam());
    run.run();
    EXPECT_FALSE(run.result.compressed);
}

INSTANTIATE_TEST_SUITE_P(BothModes, LinkedShortening, ::testing::Values(CompressMode::PLAIN, CompressMode::MAX));

TEST_F(CallInMini, APassAgainShortensWhatTheFirstBroughtInReach) {
    // CALL t at the start, t 2121 words on: out of reach. Four copies of a 40-word block shrink
    // the text by over 100 words, so the next pass finds the CALL in reach. A word between
    // is rewritten by the link afterwards and must stay, entries and all.
    std::vector<uint16_t> words = {CALL, 0};
    for (int k = 0; k < 4; ++k) {
        for (uint16_t i = 0; i < 40; ++i) words.push_back(uint16_t(0x2000 + i));  // AND: all different
        words.push_back(uint16_t(0x2400 + k));                                  // EOR
    }
    for (uint16_t i = 0; i < 2000 - 4; ++i) words.push_back(uint16_t(0x3000 + i));  // CPI
    words.push_back(RET);
    const uint32_t start = 0x100, target = uint32_t(words.size()) - 1, relocated = 500;
    words[1] = uint16_t(start + target);
    ASSERT_GT(target - 1, 2047u);
    LinkedRun run(words, start, CompressMode::MAX);
    run.facts.relocated = {start + relocated};
    run.facts.repeat = true;
    run.run();
    ASSERT_TRUE(run.result.compressed) << run.err;
    EXPECT_FALSE(run.result.later.empty());
    const CodeRegion& text = *run.result.text;
    const CodeRegion& compressed = *run.result.compressed_text;
    const uint32_t t = run.result.translate(2 * (start + target)) / 2 - start;
    EXPECT_EQ(t, text.new_positions[target]);
    ASSERT_LT(t, compressed.size);
    EXPECT_EQ(compressed.word(t), RET);
    const uint16_t first = compressed.word(0);
    ASSERT_EQ(first & 0xF000, 0xD000);  // RCALL
    EXPECT_EQ(int64_t(first & 0x7FF) + 1, int64_t(t));
    EXPECT_EQ(compressed.word(text.new_positions[relocated]), words[relocated]);
    EXPECT_EQ(run.result.translate(2 * start), 2 * start);
    EXPECT_EQ(run.result.translate(-1), 2 * (start + compressed.size));
    // The old words' shares of the new code, in the old order over every pass, end where the
    // mini procedures of all passes begin.
    const std::vector<uint32_t>& extent = run.result.extent;
    ASSERT_EQ(extent.size(), size_t(text.size) + 1);
    EXPECT_TRUE(std::is_sorted(extent.begin(), extent.end()));
    EXPECT_EQ(extent.back(), run.result.main_words);
    EXPECT_EQ(run.result.created_procedures_address, start + run.result.main_words);
    EXPECT_LT(run.result.main_words, compressed.size);
    EXPECT_EQ(extent[target], t);
}

TEST_F(CallInMini, MarkedCodeStaysOutOfEveryPass) {
    // Three copies of a block before a marked region holding three copies of another: the
    // first pass takes the first block; the region's copies stay in every pass after it.
    std::vector<uint16_t> words;
    for (int k = 0; k < 3; ++k) {
        for (uint16_t i = 0; i < 6; ++i) words.push_back(uint16_t(0x2000 + i));
        words.push_back(mov(k));
    }
    const uint32_t start = 0x100, region = uint32_t(words.size());
    for (int k = 0; k < 3; ++k) {
        for (uint16_t i = 0; i < 6; ++i) words.push_back(uint16_t(0x2800 + i));  // OR
        words.push_back(mov(8 + k));
    }
    const uint32_t region_end = uint32_t(words.size());
    words.push_back(RET);
    LinkedRun run(words, start, CompressMode::MAX);
    run.facts.region_starts = {start + region};
    run.facts.region_ends = {start + region_end};
    run.run();
    ASSERT_TRUE(run.result.compressed) << run.err;
    const CodeRegion& compressed = *run.result.compressed_text;
    const uint32_t moved = run.result.translate(2 * (start + region)) / 2 - start;
    ASSERT_LE(moved + (region_end - region), compressed.size);
    for (uint32_t i = 0; i < region_end - region; ++i) EXPECT_EQ(compressed.word(moved + i), words[region + i]) << i;
}

}  // namespace
