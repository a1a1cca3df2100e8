// The compressor pass on small hand-made texts: which occurrences may become mini
// procedures, which repeats are gathered and chosen, and how old text addresses translate
// after a whole link with -O.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "linker/compress/disassembler.h"
#include "linker/driver/driver.h"
#include "linker/text/compress_adapter.h"
#include "linker/text/link.h"
#include "linker/common/diagnostics.h"
#include "linker/compress/avr_model.h"
#include "tests/unit/compress/testmodel.h"
#include "linker/compress/compressor.h"

namespace {

constexpr uint16_t A = 0xE001, B = 0x9513, C = 0x0F20, D = 0x2732;  // LDI, INC, ADD, EOR
constexpr uint16_t SBRC = 0xFD13, RET = 0x9508, RCALL = 0xD000, IJMP = 0x9409, ICALL = 0x9509;
constexpr uint16_t PUSH = 0x930F, POP = 0x910F, LDS = 0x9100, STS = 0x9300;
constexpr uint16_t IN_SPL = 0xB7AD, OUT_SPH = 0xBFAE;

class Pass : public CompressorTest {
protected:
    // A classified text at word 0x100.
    static std::unique_ptr<CodeRegion> text_of(const std::vector<uint16_t>& words) { return classified_text(words); }
};

struct FitCase {
    const char* name;
    std::vector<uint16_t> words;
    int32_t s, e;
    bool fits;
};

TEST_F(Pass, OccurrenceCheck) {
    const FitCase cases[] = {
        {"plain sequence", {A, B, C, D}, 0, 3, true},
        {"after a skip", {SBRC, A, B, C, D}, 1, 4, false},
        {"ends in a skip", {A, B, SBRC, D}, 0, 2, false},
        {"ends in the first word of LDS", {A, B, LDS, 0x0100, C}, 0, 2, false},
        {"ends after LDS", {A, B, LDS, 0x0100, C}, 0, 3, true},
        {"starts on a second word", {LDS, 0x0100, A, B, C}, 1, 4, false},
        {"RET inside", {A, B, RET, C}, 0, 3, false},
        {"RCALL inside", {A, RCALL, B, C}, 0, 3, false},
        {"IJMP inside", {A, IJMP, B, C}, 0, 3, false},
        {"balanced push and pop", {PUSH, A, B, POP}, 0, 3, true},
        {"pop only", {POP, A, B, C}, 0, 3, false},
        {"pop before push", {A, POP, PUSH, B}, 0, 3, false},
        {"unmatched push", {PUSH, A, B, C}, 0, 3, false},
        {"branch to a word reached by nothing else", {A, 0xF409, B, C, D}, 0, 3, true},
        {"that word reached from outside too", {A, 0xF409, B, C, D, 0xCFFD}, 0, 3, false},
        {"branch leaving the sequence", {A, 0xF419, B, C, D, D}, 0, 3, false},
        {"inner word reached from outside", {A, B, C, D, 0xCFFC}, 0, 3, false},
        {"first word reached from outside", {A, B, C, D, 0xCFFB}, 0, 3, true},
        // A mini procedure runs with its return address on the stack.
        {"reads the stack pointer", {A, IN_SPL, B, C}, 0, 3, false},
        {"writes the stack pointer", {A, OUT_SPH, B, C}, 0, 3, false},
        {"stores to SPH", {A, STS, 0x005E, B}, 0, 3, false},
        {"loads SPL", {A, LDS, 0x005D, B}, 0, 3, false},
        {"stores elsewhere", {A, STS, 0x0100, B}, 0, 3, true},
        {"calls through a pointer", {A, ICALL, B, C}, 0, 3, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = text_of(c.words);
        EXPECT_EQ(occurrence_fits(*text, c.s, c.e), c.fits);
        // The collected targets are restored.
        for (uint32_t i = 0; i < text->size; ++i)
            EXPECT_EQ(bool(text->records[i].flags1 & WI_TARGET), text->refs[i] > 0) << i;
    }
}

TEST_F(Pass, OccurrenceCheckRefusesLongJumps) {
    // A JMP is copied into the mini procedure unchanged, so none may be inside, whether it
    // leaves the text (keeping its target) or reaches the occurrence's own first word.
    model.call_size = 2;
    testing::internal::CaptureStderr();
    auto out = text_of({A, B, C, 0x940C, 0x3000, D});
    auto back = text_of({A, B, C, 0x940C, 0x0100, D});
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(occurrence_fits(*out, 0, 4));
    EXPECT_FALSE(occurrence_fits(*back, 0, 4));
    EXPECT_TRUE(occurrence_fits(*out, 0, 2));
}

TEST_F(Pass, OccurrenceCheckRefusesExcludedAndDeletedWords) {
    auto text = text_of({A, B, C, D, A, B});
    text->records[2].flags2 |= WI_EXCLUDED;
    EXPECT_FALSE(occurrence_fits(*text, 0, 3));
    text->records[2].flags2 = {};
    text->records[5].flags1 |= WI_DELETED;
    EXPECT_TRUE(occurrence_fits(*text, 1, 4));
    EXPECT_FALSE(occurrence_fits(*text, 2, 5));
}

TEST_F(Pass, FourWordsThreeTimes) {
    auto text = text_of({RCALL | 15, A, B, C, D, RCALL | 10, A, B, C, D, A, B, C, D, 0x94F8, 0x9588, RET});
    std::vector<ChosenRepeat> chosen = gather_and_select(*text);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].length, 4);
    EXPECT_EQ(chosen[0].count, 3);
    EXPECT_EQ(chosen[0].first, 1);
    std::vector<int32_t> starts = chosen[0].starts;
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 6, 10}));
}

TEST_F(Pass, ThreeWordsAreNeverCandidates) {
    std::vector<uint16_t> words;
    for (uint16_t i = 0; i < 100; ++i) {
        words.insert(words.end(), {A, B, C});
        words.push_back(uint16_t(0xE040 | (i & 0xF0) << 4 | (i & 0x0F)));  // LDI r20,i
    }
    auto text = text_of(words);
    EXPECT_TRUE(gather_and_select(*text).empty());
}

TEST_F(Pass, LongestRepeatTakesItsWordsFirst) {
    std::vector<uint16_t> x;
    for (uint16_t i = 0; i < 300; ++i) x.push_back(uint16_t(0x2000 + i));  // AND, EOR: all different
    std::vector<uint16_t> words = x;
    words.push_back(0x9403);  // INC r0
    words.insert(words.end(), x.begin(), x.end());
    words.push_back(0x940A);  // DEC r0
    auto text = text_of(words);
    std::vector<ChosenRepeat> chosen = gather_and_select(*text);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].length, 255);
    EXPECT_EQ(chosen[0].starts, (std::vector<int32_t>{45, 346}));
}

TEST_F(Pass, OverlappingCandidatesHeavierWins) {
    // ABCDE three times (weight 15) against BCDE four times (weight 16): BCDE claims the
    // words, and ABCDE, left with no occurrence, is dropped.
    const uint16_t E = 0x9403;
    auto x = [](uint16_t k) { return uint16_t(0xE040 | k); };  // LDI r20,k: unique words
    auto text = text_of({A, B, C, D, E, x(1), A, B, C, D, E, x(2), A, B, C, D, E, x(3),
                         0x940A, B, C, D, E, x(4)});
    std::vector<ChosenRepeat> chosen = gather_and_select(*text);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].length, 4);
    std::vector<int32_t> starts = chosen[0].starts;
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 7, 13, 19}));
}

TEST_F(Pass, AcceptedOccurrenceKeepsItsWordsReserved) {
    // ABCDEABCDE twice, overlapping itself: its first occurrence is accepted, the second
    // refused, and the words stay claimed although the repeat is then dropped.
    const uint16_t E = 0x9403;
    auto text = text_of({A, B, C, D, E, A, B, C, D, E, A, B, C, D, E, 0x940A, B, C, D, E, 0x0000});
    std::vector<ChosenRepeat> chosen = gather_and_select(*text);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].length, 4);
    std::vector<int32_t> starts = chosen[0].starts;
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int32_t>{11, 16}));
}

// A whole link of the three-occurrence fixture, then the address queries of the result the
// text link keeps.
class Translation : public Pass {
protected:
    void SetUp() override {
        Pass::SetUp();
        dir = std::filesystem::temp_directory_path() / ("bkwopt" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        const std::string object =
            std::string(BKW_SOURCE_DIR) + "/tests/e2e/cases/text/opt_three_rcalls/three.o";
        std::vector<std::string> args = {"bkwlink", "-R", "-fintelhex", "-O", "-o", "out", object};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        status = linkMain(int(argv.size()), argv.data());
        err = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        resetLinkState();
        Pass::TearDown();
    }
    std::filesystem::path dir, old;
    int status = -1;
    std::string err;
};

TEST_F(Translation, AddressesOfTheOldText) {
    ASSERT_EQ(status, 0) << err;
    ASSERT_TRUE(text_compression.applied);
    const CompressorResult& result = text_compression.result;
    EXPECT_EQ(result.created_procedures_address, 10u);
    // Text at word 2, 17 words; compressed to 13, the mini procedure at new offset 8.
    struct Case {
        int64_t old_word;
        uint32_t new_word;
    } cases[] = {
        {2, 2},    // the reset target stays first
        {18, 9},   // f: a call target moves with its word
        {8, 6},    // the first word of the second occurrence: after its own call
        {4, 4},    // inside the first occurrence: the instruction after the call
        {15, 7},   // the last word of the third occurrence
        {19, 15},  // just past the old text: the new end
    };
    for (const Case& c : cases)
        EXPECT_EQ(result.translate(2 * c.old_word), 2 * c.new_word) << c.old_word;
    EXPECT_EQ(result.translate(-1), 30u);
    testing::internal::CaptureStderr();
    EXPECT_THROW(result.translate(2), CompressorAbort);
    EXPECT_THROW(result.translate(40), CompressorAbort);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Internal Error - lookup target out of range.\n"
              "Internal Error - lookup target out of range.\n");
}

// Each pass keeps what it made in its own result: a second pass, over other words at another
// address, leaves the first one's translation as it was, and a result translates on its own,
// without a link around it.
TEST(Results, TwoPassesShareNothing) {
    struct Pass {
        uint32_t start;
        std::vector<uint8_t> bytes;
        CompressorResult result;
    };
    auto words_at = [](uint16_t salt) {
        std::vector<uint16_t> words;
        for (uint16_t k = 0; k < 4; ++k) words.insert(words.end(), {uint16_t(0xE040 | k), A, B, C, D, salt});
        words.push_back(RET);
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
        return bytes;
    };
    Pass passes[] = {{0x100, words_at(0x9403), {}}, {0x2000, words_at(0x940A), {}}};
    testing::internal::CaptureStderr();
    for (Pass& p : passes) {
        CompressorInput input;
        input.text = CodeWords{p.bytes.data(), p.start, uint32_t(p.bytes.size() / 2)};
        input.linked = true;
        input.entries = {p.start};
        p.result = run_compressor(input);
    }
    testing::internal::GetCapturedStderr();
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.start);
        ASSERT_TRUE(p.result.compressed);
        EXPECT_EQ(p.result.text->start_pc, p.start);
        EXPECT_EQ(p.result.translate(2 * p.start), 2 * p.start);  // the entry stays first
        EXPECT_EQ(p.result.translate(-1), 2 * (p.start + p.result.compressed_text->size));
        EXPECT_GT(p.result.created_procedures_address, p.start);
        EXPECT_LT(p.result.created_procedures_address, p.start + p.result.compressed_text->size);
    }
    // Nothing compressed: every address stays.
    EXPECT_EQ(CompressorResult{}.translate(0x1234), 0x1234u);
}

}  // namespace
