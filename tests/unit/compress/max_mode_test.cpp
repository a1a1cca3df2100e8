// The strong mode's rules on small hand-made texts (tail calls, shared tails, what a replaced
// copy may hold), the timed I/O sequences, the self-check that both modes run after encoding
// (a corrupted transfer makes the pass give up), and a text with the facts of the ELF link.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "linker/compress/self_check.h"
#include "linker/compress/compressor.h"
#include "linker/compress/max_mode.h"
#include "linker/compress/timed_io.h"
#include "tests/unit/compress/testmodel.h"

namespace {

constexpr uint16_t A = 0xE001, B = 0x9513, C = 0x0F20, D = 0x2732;  // LDI, INC, ADD, EOR
constexpr uint16_t SBRC = 0xFD13, RET = 0x9508, RETI = 0x9518, IJMP = 0x9409, ICALL = 0x9509;
constexpr uint16_t PUSH = 0x930F, POP = 0x910F, IN_SPL = 0xB7AD;
constexpr uint16_t SBI_EEMPE = 0x9AFA, SBI_EEPE = 0x9AF9, SBI_EERE = 0x9AF8;  // EECR 0x1F
constexpr uint16_t STS_R24 = 0x9380, STS_R1 = 0x9210, LDI_R24 = 0xE088, SPM = 0x95E8;
constexpr uint16_t OUT_SPMCSR_R24 = 0xBF87;

uint16_t rcall(int k) { return uint16_t(0xD000 | (k & 0x0FFF)); }
uint16_t rjmp(int k) { return uint16_t(0xC000 | (k & 0x0FFF)); }
uint16_t breq(int k) { return uint16_t(0xF001 | (k & 0x7F) << 3); }

class Max : public CompressorTest {
protected:
    static std::unique_ptr<CodeRegion> text_of(const std::vector<uint16_t>& words) {
        auto text = classified_text(words);
        mark_timed_sequences(*text);
        return text;
    }
};

struct KindCase {
    const char* name;
    std::vector<uint16_t> words;
    int32_t s, e;
    MaxKind kind;
};

TEST_F(Max, WhatAnOccurrenceMayBecome) {
    const KindCase cases[] = {
        {"plain sequence", {A, B, C, D, RET}, 0, 3, MaxKind::MINI},
        {"a call at the end", {A, B, C, rcall(0), RET}, 0, 3, MaxKind::TAIL},
        {"an indirect call at the end", {A, B, C, ICALL, RET}, 0, 3, MaxKind::TAIL},
        {"a call in the middle", {A, rcall(2), B, C, RET}, 0, 3, MaxKind::NONE},
        {"the final call after a skip", {A, B, SBRC, rcall(0), RET}, 0, 3, MaxKind::NONE},
        {"the final call with a push pending", {PUSH, A, B, rcall(1), POP, RET}, 0, 3, MaxKind::NONE},
        {"balanced pushes before the final call", {PUSH, A, POP, rcall(0), RET}, 0, 3, MaxKind::TAIL},
        {"the final call reached from outside", {A, B, C, rcall(0), RET, rjmp(-3)}, 0, 3, MaxKind::NONE},
        {"a stack-pointer read before the final call", {IN_SPL, A, B, rcall(0), RET}, 0, 3, MaxKind::NONE},
        {"ends in RET", {A, B, C, RET}, 0, 3, MaxKind::CROSS},
        {"ends in RETI", {A, B, C, RETI}, 0, 3, MaxKind::CROSS},
        {"ends in IJMP", {A, B, C, IJMP}, 0, 3, MaxKind::CROSS},
        {"ends in RJMP", {A, B, C, rjmp(-4)}, 0, 3, MaxKind::CROSS},
        {"RET after a skip", {A, B, SBRC, RET, D}, 0, 3, MaxKind::NONE},
        // No return address is pushed: calls, stack accesses and pushes are fine inside.
        {"a shared tail with a call", {A, rcall(3), B, RET, D}, 0, 3, MaxKind::CROSS},
        {"a shared tail reading SP", {IN_SPL, A, B, RET}, 0, 3, MaxKind::CROSS},
        {"a shared tail that pops", {POP, POP, B, RET}, 0, 3, MaxKind::CROSS},
        {"a branch inside the copy", {A, breq(1), B, C, RET}, 0, 4, MaxKind::CROSS},
        {"a branch leaving the copy", {A, breq(4), B, C, RET, D, D}, 0, 4, MaxKind::NONE},
        {"an inner word entered from outside", {A, B, C, RET, rjmp(-4)}, 0, 3, MaxKind::NONE},
        {"the first word entered from outside", {A, B, C, RET, rjmp(-5)}, 0, 3, MaxKind::CROSS},
        // Timed sequences: a boundary may not fall between the enabling write and its write.
        {"ends between EEMPE and EEPE", {A, B, SBI_EEMPE, SBI_EEPE, C, RET}, 0, 2, MaxKind::NONE},
        {"starts between EEMPE and EEPE", {A, SBI_EEMPE, SBI_EEPE, B, C, D, RET}, 2, 5, MaxKind::NONE},
        {"holds both writes", {A, SBI_EEMPE, SBI_EEPE, B, C, RET}, 0, 4, MaxKind::MINI},
        {"shared tail holding both writes", {A, SBI_EEMPE, SBI_EEPE, B, RET}, 0, 4, MaxKind::CROSS},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = text_of(c.words);
        EXPECT_EQ(int(max_fits(*text, c.s, c.e)), int(c.kind));
    }
}

// The whole choice and layout of the strong mode on a small text at word 0x100.
struct Laid {
    bool done;
    int64_t saved;
    std::vector<uint16_t> words;  // the compressed text, mini procedures included
};
Laid lay_out(const std::vector<uint16_t>& words, std::unique_ptr<CodeRegion> (*text_of)(const std::vector<uint16_t>&)) {
    CompressorContext context;
    context.model = model;
    context.text = text_of(words);
    TargetMap map;
    build_target_map(*context.text, map);
    CompressedLayout layout;
    testing::internal::CaptureStderr();
    const bool done = lay_out_max(context, map, layout);
    testing::internal::GetCapturedStderr();
    Laid laid{done, layout.saved, {}};
    if (!done) return laid;
    build_compressed_text(*context.text, *layout.mini, *layout.compressed, map, context.model);
    expect_text_transfers(layout.expected, *context.text, map);
    verify_transfers(layout.expected, *layout.compressed, context.model);
    for (uint32_t i = 0; i < layout.compressed->size; ++i) laid.words.push_back(layout.compressed->word(i));
    return laid;
}

uint16_t ldi20(int k) { return uint16_t(0xE040 | k); }

TEST_F(Max, ARepeatThatRunsIntoASkipOffersItsPrefix) {
    // ABCD SBRC three times, each followed by its own word: -O's only candidate ends in the
    // skip and is refused; the strong mode takes ABCD (3 x 3 - 5 = 4 words).
    const std::vector<uint16_t> words = {A, B, C, D, SBRC, ldi20(1), A, B, C, D, SBRC, ldi20(2),
                                         A, B, C, D, SBRC, ldi20(3), RET};
    auto text = text_of(words);
    EXPECT_TRUE(gather_and_select(*text).empty());
    const Laid laid = lay_out(words, text_of);
    ASSERT_TRUE(laid.done);
    EXPECT_EQ(laid.saved, 4);
    EXPECT_EQ(laid.words.size(), words.size() - 4);
    EXPECT_EQ(laid.words[0], rcall(9));  // the mini procedure follows the 10 words of text
    EXPECT_EQ(std::vector<uint16_t>(laid.words.end() - 5, laid.words.end()),
              (std::vector<uint16_t>{A, B, C, D, RET}));
}

TEST_F(Max, SharedTailsJumpToTheFirstCopy) {
    // Three functions ending in B C D RET: the first copy stays, the others jump to it.
    const std::vector<uint16_t> words = {A, B, C, D, RET, ldi20(1), B, C, D, RET, ldi20(2), B, C, D, RET};
    const Laid laid = lay_out(words, text_of);
    ASSERT_TRUE(laid.done);
    EXPECT_EQ(laid.saved, 6);
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{A, B, C, D, RET, ldi20(1), rjmp(-6), ldi20(2), rjmp(-8)}));
}

TEST_F(Max, EntriesOfAReplacedCopyMoveToTheKeptOne) {
    // Both copies of A B C RET are entered at B from outside: the first stays, the second
    // becomes a jump to it, and the jump into the second now reaches the first copy's B.
    const std::vector<uint16_t> words = {A, B, C, RET, ldi20(1), A, B, C, RET, rjmp(-9), rjmp(-5)};
    const Laid laid = lay_out(words, text_of);
    ASSERT_TRUE(laid.done);
    EXPECT_EQ(laid.saved, 3);
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{A, B, C, RET, ldi20(1), rjmp(-6), rjmp(-6), rjmp(-7)}));
}

TEST_F(Max, TailCallBecomesAJump) {
    // A B C RCALL f three times: one mini procedure A B C RJMP f, called three times.
    const std::vector<uint16_t> words = {A, B, C, rcall(10), ldi20(1), A, B, C, rcall(5), ldi20(2),
                                         A, B, C, rcall(0), RET};
    const Laid laid = lay_out(words, text_of);
    ASSERT_TRUE(laid.done);
    EXPECT_EQ(laid.saved, 5);  // 3 x (4 - 1) - 4
    // text: RCALL m, LDI, RCALL m, LDI, RCALL m, RET (f at 5); m at 6: A B C RJMP f
    EXPECT_EQ(laid.words, (std::vector<uint16_t>{rcall(5), ldi20(1), rcall(3), ldi20(2), rcall(1), RET,
                                                 A, B, C, rjmp(-5)}));
}

TEST_F(Max, OneWordCallsWhereTheLayoutReaches) {
    // Two-word calls: a mini procedure within reach is called by RCALL (3 x 3 - 5 = 4 saved)...
    model.call_size = 2;
    const std::vector<uint16_t> near = {A, B, C, D, ldi20(1), A, B, C, D, ldi20(2), A, B, C, D, RET};
    const Laid close = lay_out(near, text_of);
    ASSERT_TRUE(close.done);
    EXPECT_EQ(close.saved, 4);
    EXPECT_EQ(close.words[0], rcall(5));
    // ... and by CALL where the text between is too long for 12 bits (3 x 2 - 5 = 1 saved).
    std::vector<uint16_t> far = {A, B, C, D, ldi20(1), A, B, C, D, ldi20(2), A, B, C, D};
    for (uint16_t i = 0; i < 3000; ++i) far.push_back(uint16_t(0x3000 + i));  // CPI: all different
    far.push_back(RET);
    const Laid distant = lay_out(far, text_of);
    ASSERT_TRUE(distant.done);
    EXPECT_EQ(distant.saved, 1);
    const uint32_t mini = 0x100 + uint32_t(far.size()) - 3 * 2;  // text start + the new text
    EXPECT_EQ(std::vector<uint16_t>(distant.words.begin(), distant.words.begin() + 2),
              (std::vector<uint16_t>{0x940E, uint16_t(mini)}));
}

TEST_F(Max, TimedSequencesFromTheInstructionStream) {
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
        std::vector<uint32_t> timed;
    } cases[] = {
        {"EEPROM write", {A, SBI_EEMPE, SBI_EEPE, B}, {2}},
        {"EEPROM write through STS", {SBI_EEMPE, LDI_R24, STS_R24, 0x003F, B}, {1, 2}},
        {"EEPROM read starts nothing", {SBI_EERE, A, B, C}, {}},
        {"watchdog change", {LDI_R24, STS_R24, 0x0060, STS_R1, 0x0060, A}, {3}},
        {"clock prescaler", {STS_R24, 0x0061, LDI_R24, STS_R24, 0x0061}, {2, 3}},
        {"self-programming", {OUT_SPMCSR_R24, SPM, A}, {1}},
        {"XMEGA configuration change", {0xBF84 /* out CCP,r24 */, A, STS_R1, 0x0040, B}, {1, 2}},
        {"an enabling write with nothing after it", {STS_R24, 0x0060, A, B, C, D, STS_R1, 0x0060}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = text_of(c.words);
        std::vector<uint32_t> timed;
        for (uint32_t i = 0; i < text->size; ++i)
            if (text->records[i].flags3 & WI_TIMED) timed.push_back(i);
        EXPECT_EQ(timed, c.timed);
    }
}

TEST_F(Max, SelfCheckDecodesEveryForm) {
    auto compressed = region_new(5, 0x200, nullptr, true);
    const uint16_t words[] = {rjmp(3), breq(-2), 0x940C, 0x0201, rcall(-4)};
    for (uint32_t i = 0; i < 5; ++i) compressed->set_word(i, words[i]);
    TransferExpectations right;
    right.expect(0, 0x204);
    right.expect(1, 0x200);
    right.expect(2, 0x201);
    right.expect(4, 0x201);
    EXPECT_NO_THROW(verify_transfers(right, *compressed, model));
    TransferExpectations wrong;
    wrong.expect(1, 0x1C0);  // 7 bits do not reach 0x1C0 from 0x201
    testing::internal::CaptureStderr();
    EXPECT_THROW(verify_transfers(wrong, *compressed, model), CompressorAbort);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Code Compressor self-check: the transfer at 0x201 reaches 0x200 instead of 0x1c0.\n");
}

// Where the program counter wraps, the self-check compares relative transfers modulo the
// flash: a linked text's (which may also decode below word 0), or 4K words under the
// text-module link's rule, which compares only what decodes at or above 0, as it always has.
TEST_F(Max, SelfCheckWrapsWhereThePcWraps) {
    auto compressed = region_new(4, 0x10, nullptr, true);
    const uint16_t words[] = {rcall(0x7FF), rjmp(-0x20), breq(-2), rcall(0x7FF)};
    for (uint32_t i = 0; i < 4; ++i) compressed->set_word(i, words[i]);
    // At 0x10 an RCALL to 0x810, at 0x11 an RJMP to -0xE, at 0x12 a BREQ to 0x11, at 0x13
    // an RCALL to 0x813.
    struct {
        const char* name;
        bool linked;
        uint32_t wrap;   // linked: the flash; text module: the wrap option's 8192 bytes or 0
        uint32_t offset;
        int64_t target;
        bool passes;
    } cases[] = {
        {"plain target", true, 4096, 0, 0x810, true},
        {"across word 0, linked", true, 4096, 1, 0xFF2, true},
        {"across word 0, 1K-word flash", true, 1024, 1, 0x3F2, true},
        {"across word 0, no wrap", true, 0, 1, 0xFF2, false},
        {"across word 0, text module", false, 8192, 1, 0xFF2, false},
        {"off by 2K words, 4K-word flash", true, 4096, 3, 0x13, false},
        {"off by 2K words, 2K-word flash", true, 2048, 3, 0x13, true},
        {"a branch across the top", true, 4096, 2, 0x1011, true},
        {"a branch off by 1K words", true, 4096, 2, 0x411, false},
        {"text module across the top", false, 8192, 0, 0x1810, true},
        {"text module without the option", false, 0, 0, 0x1810, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstructionModel m;
        m.linked = c.linked;
        m.linked_wrap = c.linked ? c.wrap : 0;
        m.wrap_option = !c.linked && c.wrap != 0;
        TransferExpectations expected;
        expected.expect(c.offset, c.target);
        testing::internal::CaptureStderr();
        if (c.passes)
            EXPECT_NO_THROW(verify_transfers(expected, *compressed, m));
        else
            EXPECT_THROW(verify_transfers(expected, *compressed, m), CompressorAbort);
        testing::internal::GetCapturedStderr();
    }
}

// A text from a relocating link on a device without CALL whose 4K-word flash wraps: three
// copies of A B C D near its start, 3000 words that repeat nothing, and an RJMP that reaches
// the third copy by wrapping around the top of the flash. The mini procedure after the text
// is 3000 words from the copies: an RCALL reaches it only by wrapping, which the pass does
// in both modes; without the wrap it gives up (an RCALL does not reach that far).
class WrappedLinkedPass : public Max, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr uint32_t start = 0x13, length = 3000;
    std::vector<uint16_t> words;
    std::vector<uint8_t> bytes;
    CompressorInput facts;
    CompressorResult result;
    uint32_t jump = 0;  // offset of the wrapping RJMP
    void SetUp() override {
        Max::SetUp();
        words = {0x6040};  // ORI r20, 0
        for (int k = 0; k < 3; ++k) words.insert(words.end(), {A, B, C, D, uint16_t(0x6050 | k)});
        // LDI r17 to r28 with every immediate (A is an LDI of r16): no word twice.
        for (uint32_t k = 0x100; words.size() < length; ++k)
            words.push_back(uint16_t(0xE000 | (k & 0xF0) << 4 | (k >> 8) << 4 | (k & 0xF)));
        jump = uint32_t(words.size());
        words.push_back(rjmp(11 - int(jump) - 1 + 4096));  // to offset 11 across the top
        words.push_back(RET);
        for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
        facts.text = CodeWords{bytes.data(), start, uint32_t(words.size())};
        facts.linked = true;
        facts.call_size = 1;
        facts.entries = {start};
        facts.mode = GetParam() ? CompressMode::MAX : CompressMode::PLAIN;
        facts.listing_base = "wrapped";
    }
    bool compress(std::string& err) {
        testing::internal::CaptureStderr();
        try {
            result = run_compressor(facts);
            err = testing::internal::GetCapturedStderr();
            return result.compressed;
        } catch (const CompressorAbort&) {
            err = testing::internal::GetCapturedStderr();
            throw;
        }
    }
    // Where the RJMP or RCALL at offset o of the compressed text leads: plainly, and on the
    // device (modulo 4K words).
    int64_t plain_target(uint32_t o) const {
        const int32_t k = result.compressed_text->word(o) & 0x0FFF;
        return int64_t(start) + o + 1 + (k & 0x800 ? k - 0x1000 : k);
    }
};

TEST_P(WrappedLinkedPass, MiniProceduresReachedByWrapping) {
    facts.wrap_words = 4096;
    std::string err;
    ASSERT_TRUE(compress(err)) << err;
    const CodeRegion& text = *result.text;
    const CodeRegion& compressed = *result.compressed_text;
    EXPECT_LT(compressed.size, text.size);
    const uint32_t mini = result.created_procedures_address;
    for (uint32_t copy : {1u, 6u, 11u}) {
        SCOPED_TRACE(copy);
        const uint32_t o = text.new_positions[copy];
        ASSERT_EQ(compressed.word(o) & 0xF000, 0xD000);  // RCALL
        // Back across word 0, out of the flash: on the device it wraps to the mini procedure.
        EXPECT_LT(plain_target(o), 0);
        EXPECT_EQ(plain_target(o) & 0xFFF, mini);
    }
    const std::vector<uint16_t> body = {A, B, C, D, RET};
    for (uint32_t i = 0; i < body.size(); ++i) EXPECT_EQ(compressed.word(mini - start + i), body[i]);
    // The RJMP still wraps to the third copy, now the third call, 6 words further down.
    const uint32_t o = text.new_positions[jump];
    ASSERT_EQ(compressed.word(o) & 0xF000, 0xC000);
    EXPECT_EQ(text.new_positions[11], 5u);
    EXPECT_EQ(plain_target(o) & 0xFFF, start + 5);
}

TEST_P(WrappedLinkedPass, WithoutTheWrapTheCallsDoNotReach) {
    std::string err;
    EXPECT_THROW(compress(err), CompressorAbort);
    EXPECT_NE(err.find("offset too large for rcall or rjmp"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(BothModes, WrappedLinkedPass, ::testing::Values(false, true));

// A whole link of the three-occurrence fixture with one encoded call corrupted after
// encoding: the pass gives up instead of writing the image.
class SelfCheckLink : public Max, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        Max::SetUp();
        dir = std::filesystem::temp_directory_path() / ("bkwmax" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        text_compression.before_self_check = nullptr;
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        resetLinkState();
        Max::TearDown();
    }
    int link(std::string& err) {
        const std::string object =
            std::string(BKW_SOURCE_DIR) + "/tests/e2e/cases/text/opt_three_rcalls/three.o";
        std::vector<std::string> args = {"bkwlink", "-R", "-fintelhex", GetParam(), "-o", "out", object};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        const int status = linkMain(int(argv.size()), argv.data());
        err = testing::internal::GetCapturedStderr();
        return status;
    }
    std::filesystem::path dir, old;
};

TEST_P(SelfCheckLink, UntouchedTextPasses) {
    std::string err;
    EXPECT_EQ(link(err), 0) << err;
    EXPECT_TRUE(text_compression.applied);
}

TEST_P(SelfCheckLink, CorruptedCallGivesUp) {
    text_compression.before_self_check = [](CodeRegion& compressed) {
        for (uint32_t i = 0; i < compressed.size; ++i)
            if ((compressed.word(i) & 0xF000) == 0xD000) {
                compressed.set_word(i, uint16_t(compressed.word(i) + 1));
                return;
            }
    };
    std::string err;
    EXPECT_EQ(link(err), 1);
    EXPECT_FALSE(text_compression.applied);
    EXPECT_NE(err.find("Code Compressor self-check: the transfer at"), std::string::npos) << err;
    EXPECT_NE(err.find("Code Compressor optimizer not run.\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(BothModes, SelfCheckLink, ::testing::Values("-O", "--compress=max"));

}  // namespace

// A text from a relocating link (the ELF link): a word a relocation rewrites after the pass
// stays where it was in both modes, and a word a code pointer reaches keeps its code. Six
// copies of A B C D B; copy 1's C is rewritten, copy 2's D is entered through a pointer.
class LinkedPass : public Max, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkedPass, RelocatedWordsAndEntriesStay) {
    std::vector<uint16_t> words;
    // MOVs apart: an LDI that differs between the copies might be passed in instead.
    for (int k = 0; k < 6; ++k) words.insert(words.end(), {uint16_t(0x2C00 | k), A, B, C, D, B});
    words.push_back(RET);
    const uint32_t start = 0x100, relocated = start + 6 + 3, entry = start + 12 + 4;
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
    CompressorInput facts;
    facts.text = CodeWords{bytes.data(), start, uint32_t(words.size())};
    facts.linked = true;
    facts.call_size = 1;
    facts.entries = {entry};
    facts.relocated = {relocated};
    facts.mode = GetParam() ? CompressMode::MAX : CompressMode::PLAIN;
    testing::internal::CaptureStderr();
    const CompressorResult result = run_compressor(facts);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.compressed) << err;
    EXPECT_GT(result.words_saved, 0);
    const CodeRegion& text = *result.text;
    const CodeRegion& compressed = *result.compressed_text;
    EXPECT_LT(compressed.size, text.size);
    EXPECT_FALSE(text.records[relocated - start].flags1 & WI_DELETED);
    EXPECT_EQ(compressed.word(text.new_positions[relocated - start]), C);
    // The pointer's new address runs D B, wherever that copy now is.
    const uint32_t moved = result.translate(2 * entry) / 2 - start;
    ASSERT_LT(moved + 1, compressed.size);
    EXPECT_EQ(compressed.word(moved), D);
    EXPECT_EQ(compressed.word(moved + 1), B);
}

INSTANTIATE_TEST_SUITE_P(BothModes, LinkedPass, ::testing::Values(false, true));
