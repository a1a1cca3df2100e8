// Trampolines of the strong mode: the places between functions where one may stand, and the
// choice of those that serve enough far places within reach, at the reach's very edge; and
// the one-word call of a mini procedure at the edge of its field.
#include <gtest/gtest.h>

#include <vector>

#include "linker/compress/trampolines.h"
#include "tests/unit/compress/testmodel.h"

namespace {

constexpr uint16_t A = 0xE001, B = 0x9513, C = 0x0F20, D = 0x2732;  // LDI, INC, ADD, EOR
constexpr uint16_t RET = 0x9508, NOP_ADD = 0x0C00, RJMP_BACK = 0xCFFF;  // ADD r0,r0; RJMP .-2
constexpr uint16_t SBRC = 0xFC00;  // SBRC r0,0

class Trampolines : public CompressorTest {};

TEST_F(Trampolines, PlacesFollowTheEndOfFlowOnly) {
    // ADD RET | ADD SBRC RET ADD RJMP | ADD RET: after the first RET and the RJMP; not after
    // the RET a skip may step over, nor past the text's end.
    auto text = classified_text({NOP_ADD, RET, NOP_ADD, SBRC, RET, NOP_ADD, RJMP_BACK, NOP_ADD, RET});
    std::vector<uint8_t> claimed(text->size);
    EXPECT_EQ(trampoline_places(*text, claimed), (std::vector<uint32_t>{2, 7}));
    // A place that changes, or a marked range, holds none.
    claimed[6] = 1;
    EXPECT_EQ(trampoline_places(*text, claimed), (std::vector<uint32_t>{2}));
    text->records[2].flags3 |= WI_MARKED;
    EXPECT_EQ(trampoline_places(*text, claimed), (std::vector<uint32_t>{}));
}

TEST_F(Trampolines, ServedWithinReachWhereTheyPay) {
    // Places at 0, 5000 and 9000, their functions shrunk by 2, 0 and 0 words; far calls of
    // target 1 around 5000, of target 2 near 9000 (in the function before that place).
    const std::vector<int64_t> places = {0, 5000, 9000}, budgets = {2, 0, 0};
    const int64_t r = TRAMPOLINE_REACH;
    const std::vector<FarPlace> far = {
        {5000 - r, 1}, {5000 - r + 10, 1}, {5000 + r, 1},  // all three exactly in reach of 5000
        {5000 + r + 1, 1},                                 // one word beyond
        {8990, 2, 2}, {8995, 2, 2}, {9001, 2},             // two of three in the function before 9000
    };
    // Place 1 serves target 1's first three but its function, which did not shrink, cannot
    // bear the JMP; place 0 is out of reach of the first one. Place 2 serves target 2's three,
    // and the two in its own function pay for the JMP.
    const std::vector<ChosenTrampoline> chosen = choose_trampolines(far, places, budgets, 2);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].place, 2u);
    EXPECT_EQ(chosen[0].target, 2u);
    EXPECT_EQ(chosen[0].served, (std::vector<uint32_t>{4, 5, 6}));
    // With a function that shrank by 2 words at 5000: target 1's three within reach of it get
    // one there; the one a word beyond that reach and alone, none.
    const std::vector<ChosenTrampoline> paid = choose_trampolines(far, places, {2, 2, 0}, 2);
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0].place, 1u);
    EXPECT_EQ(paid[0].served, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(paid[1].place, 2u);
}

// A linked text of one pass of the strong mode on a device with two-word calls: an occurrence
// of A B C D at the start, filler words all different, three more occurrences, RET; the mini
// procedure follows the code, the first occurrence's call `filler` words and more from it.
struct FarCall {
    std::vector<uint8_t> bytes;
    CompressorResult result;
    explicit FarCall(uint16_t filler) {
        std::vector<uint16_t> words = {A, B, C, D, 0x2400};
        for (uint16_t i = 0; i < filler; ++i) words.push_back(uint16_t(0x5000 | (i & 0xF00) | (i & 0xFF)));  // SUBI
        for (uint16_t k = 1; k <= 3; ++k) words.insert(words.end(), {A, B, C, D, uint16_t(0x2400 + k)});
        words.push_back(RET_WORD);
        for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
        CompressorInput facts;
        facts.text = CodeWords{bytes.data(), 0x100, uint32_t(words.size())};
        facts.linked = true;
        facts.call_size = 2;
        facts.entries = {0x100};
        facts.mode = CompressMode::MAX;
        testing::internal::CaptureStderr();
        result = run_compressor(facts);
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(Trampolines, AOneWordCallWhereItsFieldReachesAsLaidOutLong) {
    // The layout shrinks a call where a one-word field reaches its target with the call still
    // two words long (shrinking only brings the target closer). The filler at which the first
    // call stops being an RCALL: below it the target lies 2048 words on as laid out long, so
    // the RCALL reaches 2046 on; from it a CALL of a target 2049 words on, where an RCALL
    // could not reach with the call laid out long.
    uint16_t filler = 2000;
    for (; filler < 2100; ++filler) {
        FarCall run(filler);
        ASSERT_TRUE(run.result.compressed);
        if ((run.result.compressed_text->word(0) & 0xF000) != 0xD000) break;
    }
    ASSERT_LT(filler, 2100);
    FarCall reaching(uint16_t(filler - 1)), beyond(filler);
    const CodeRegion& near = *reaching.result.compressed_text;
    EXPECT_EQ(near.word(0) & 0x0FFF, 2046u);
    EXPECT_EQ(near.word(2047), A);  // the mini procedure
    const CodeRegion& far = *beyond.result.compressed_text;
    ASSERT_EQ(far.word(0), 0x940E);  // CALL
    EXPECT_EQ(far.word(1), 0x100 + 2049u);
    EXPECT_EQ(far.word(2049), A);
}

}  // namespace
