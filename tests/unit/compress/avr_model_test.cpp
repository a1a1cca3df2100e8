// The Code Compressor's instruction model: classification flags, targets and reference
// counts, call size, placeholders and long transfers, the wrap rules, entry marks and
// the shortening of long calls and jumps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/compress/avr_model.h"
#include "linker/compress/disassembler.h"
#include "tests/unit/compress/testmodel.h"

namespace {

class Model : public ::testing::Test {
protected:
    void SetUp() override {
        resetModel();
        model.call_size = 2;
        answer_symbol_queries();
    }
    void TearDown() override { resetModel(); }

    // The text symbols of the wrap rules, as a text link answers for them: by word address,
    // the first symbol there deciding whether it is a library's.
    void answer_symbol_queries() {
        model.text_symbol = [this](uint32_t word_address, bool* library) {
            if (library) *library = false;
            auto it = symbols.find(word_address);
            if (it == symbols.end()) return false;
            if (library) *library = it->second;
            return true;
        };
    }

    static std::unique_ptr<CodeRegion> region_of(uint32_t start_pc, std::vector<uint16_t> words,
                                                 uint32_t size = 0) {
        if (size < words.size()) size = uint32_t(words.size());
        auto region = region_new(size, start_pc, nullptr, true);
        for (uint32_t i = 0; i < words.size(); ++i) region->set_word(i, words[i]);
        return region;
    }

    void text_symbol(const char* /*name*/, uint32_t word_address, bool library) {
        symbols.emplace(word_address, library);
    }

    static void listing(CodeRegion& region) { writeListing(model, region, nullptr); }

    std::unordered_map<uint32_t, bool> symbols;
};

struct FlagCase {
    const char* name;
    std::vector<uint16_t> words;
    WordInfo first, second;  // expected records of words 0 and 1 (length on word 0)
};

TEST_F(Model, ClassificationFlags) {
    const FlagCase cases[] = {
        {"NOP", {0x0000}, {{}, {}, {}, 1}, {{}, {}, {}, 1}},
        {"RJMP", {0xC001}, {WI_JUMP | WI_BRANCH, {}, {}, 1}, {{}, {}, {}, 1}},
        {"RCALL", {0xD001}, {WI_CALL, WI_EXCLUDED, {}, 1}, {{}, {}, {}, 1}},
        {"BRNE", {0xF409}, {WI_BRANCH, {}, {}, 1}, {{}, {}, {}, 1}},
        {"CPSE", {0x1012}, {{}, {}, WI_SKIP, 1}, {{}, {}, WI_AFTER_SKIP, 1}},
        {"SBRC", {0xFD07}, {{}, {}, WI_SKIP, 1}, {{}, {}, WI_AFTER_SKIP, 1}},
        {"SBRS", {0xFF07}, {{}, {}, WI_SKIP, 1}, {{}, {}, WI_AFTER_SKIP, 1}},
        {"SBRC with bit 3 set", {0xFD0F}, {{}, {}, {}, 1}, {{}, {}, {}, 1}},
        {"SBIC", {0x99B3}, {{}, {}, WI_SKIP, 1}, {{}, {}, WI_AFTER_SKIP, 1}},
        {"SBIS", {0x9BB3}, {{}, {}, WI_SKIP, 1}, {{}, {}, WI_AFTER_SKIP, 1}},
        {"PUSH", {0x93EF}, {{}, WI_PUSH, {}, 1}, {{}, {}, {}, 1}},
        {"POP", {0x91EF}, {{}, WI_POP, {}, 1}, {{}, {}, {}, 1}},
        {"LDS", {0x91E0, 0x0000}, {{}, WI_TWO_WORD, {}, 2}, {{}, WI_SECOND_WORD, {}, 0}},
        {"STS", {0x9210, 0x0000}, {{}, WI_TWO_WORD, {}, 2}, {{}, WI_SECOND_WORD, {}, 0}},
        {"CALL", {0x940E, 0x0102}, {WI_CALL, WI_TWO_WORD, {}, 2}, {{}, WI_SECOND_WORD, {}, 0}},
        {"JMP", {0x940C, 0x0102}, {WI_JUMP, WI_TWO_WORD, {}, 2}, {{}, WI_SECOND_WORD, {}, 0}},
        {"IJMP", {0x9409}, {{}, WI_EXCLUDED, {}, 1}, {{}, {}, {}, 1}},
        {"EIJMP", {0x9419}, {{}, WI_EXCLUDED, {}, 1}, {{}, {}, {}, 1}},
        {"ICALL", {0x9509}, {{}, {}, {}, 1}, {{}, {}, {}, 1}},
        {"RET", {0x9508}, {WI_RETURN, WI_EXCLUDED, {}, 1}, {{}, {}, {}, 1}},
        {"RETI", {0x9518}, {WI_RETURN, WI_EXCLUDED, {}, 1}, {{}, {}, {}, 1}},
        {"ADD", {0x0F01}, {{}, {}, {}, 1}, {{}, {}, {}, 1}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two words more: the transfers above reach word 2 and mark it, not the words checked.
        auto region = region_of(0x100, c.words, 4);
        listing(*region);
        const WordInfo got[2] = {region->records[0], region->records[1]};
        const WordInfo want[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].flags1, want[i].flags1) << "word " << i;
            EXPECT_EQ(got[i].flags2, want[i].flags2) << "word " << i;
            EXPECT_EQ(got[i].flags3, want[i].flags3) << "word " << i;
            if (i == 0 || c.words.size() > 1) {
                EXPECT_EQ(got[i].length, want[i].length) << "word " << i;
            }
        }
    }
}

struct TargetCase {
    uint16_t w;
    uint32_t pc;
    int64_t target;
};

TEST_F(Model, RelativeTargets) {
    const TargetCase cases[] = {
        {0xCFFF, 0x100, 0x100},  // k = -1: the RJMP itself
        {0xC000, 0x100, 0x101},
        {0xD7FF, 0x100, 0x900},  // largest forward RCALL
        {0xD800, 0x900, 0x101},  // largest backward RCALL
        {0xF7F1, 0x200, 0x1FF},  // BRNE, k = -2
        {0xF1FB, 0x200, 0x240},  // BRMI, largest forward branch
    };
    for (const TargetCase& c : cases) {
        auto region = region_of(0x100, {}, 0x900);
        region->set_word(c.pc - 0x100, c.w);
        char text[DISASSEMBLY_TEXT_SIZE];
        disassemble(model, c.pc, *region, text);
        EXPECT_EQ(region->targets[c.pc - 0x100] + 0x100, c.target) << std::hex << c.w;
        if (c.target < 0x100 + 0x900) {
            EXPECT_TRUE(region->records[c.target - 0x100].flags1 & WI_TARGET);
            EXPECT_EQ(region->refs[c.target - 0x100], 1);
        }
    }
}

TEST_F(Model, CallTargetAndReferenceCounts) {
    // Text from 0x30 to 0x2000; CALL 0x1234 at 0x50 and an RJMP to the same word.
    auto text = region_of(0x30, {}, 0x2000 - 0x30);
    text->set_word(0x50 - 0x30, 0x940E);
    text->set_word(0x51 - 0x30, 0x1234);
    text->set_word(0x1233 - 0x30, 0xC000);  // RJMP .+0 reaches 0x1234 as well
    listing(*text);
    EXPECT_EQ(text->targets[0x50 - 0x30], 0x1234 - 0x30);
    EXPECT_TRUE(text->records[0x50 - 0x30].flags2 & WI_TWO_WORD);
    EXPECT_TRUE(text->records[0x51 - 0x30].flags2 & WI_SECOND_WORD);
    EXPECT_TRUE(text->records[0x1234 - 0x30].flags1 & WI_TARGET);
    EXPECT_EQ(text->refs[0x1234 - 0x30], 2);
    // A target outside the region is recorded but marks nothing.
    auto small = region_of(0x30, {0xC7FF, 0});
    listing(*small);
    EXPECT_EQ(small->targets[0], 0x800);
    EXPECT_EQ(small->refs[1], 0);
}

TEST_F(Model, ReferenceCountSaturates) {
    auto region = region_of(0, {0x0000}, 1);
    region->refs[0] = UINT16_MAX;
    set_target(*region, 0, 0);
    EXPECT_EQ(region->refs[0], UINT16_MAX);
}

TEST_F(Model, CallSizeChoice) {
    struct {
        uint16_t first;
        uint32_t wrap;
        int size;
    } cases[] = {{0x940C, 0, 2}, {0xC0FF, 0, 1}, {0x940C, 8192, 1}, {0xC0FF, 8192, 1}};
    for (const auto& c : cases) {
        model.wrap_option = c.wrap != 0;
        auto vectors = region_of(0, {c.first, 0x0000});
        choose_call_size(model, *vectors);
        EXPECT_EQ(model.call_size, c.size) << std::hex << c.first << " wrap " << c.wrap;
    }
    model.wrap_option = false;
    auto none = region_new(0, 0, nullptr, true);
    choose_call_size(model, *none);
    EXPECT_EQ(model.call_size, 1);
    // The table is sorted for the searches of the pass.
    far_targets.append(0x200, 7);
    far_targets.append(0x100, 5);
    choose_call_size(model, *none);
    EXPECT_EQ(far_targets.find(0x100), 5);
    EXPECT_EQ(far_targets.find(0x200), 7);
}

// A placeholder has no second word on any device: two-word calls must not read the next
// instruction as its address.
TEST_F(Model, PlaceholdersBecomeOneWordWhateverTheCallSize) {
  for (int call_size : {1, 2}) {
    SCOPED_TRACE(call_size);
    far_targets.entries.clear();
    model.call_size = call_size;
    // CALL placeholder at 0x100 to 0x120, JMP placeholder at 0x101 to 0x0F0 (backwards).
    far_targets.append(2 * 0x101, 0x0F0);
    far_targets.append(2 * 0x100, 0x120);
    far_targets.sort();
    auto text = region_of(0xF0, {}, 0x40);
    text->set_word(0x10, 0x940E);
    text->set_word(0x11, 0x940C);
    listing(*text);
    EXPECT_EQ(text->word(0x10), 0xD000 | ((0x120 - 0x100 - 1) & 0x0FFF));
    EXPECT_EQ(text->word(0x11), 0xC000 | ((0x0F0 - 0x101 - 1) & 0x0FFF));
    EXPECT_EQ(text->records[0x10].flags1, WI_CALL);
    EXPECT_EQ(text->records[0x10].flags2, WI_EXCLUDED);
    EXPECT_EQ(text->records[0x11].flags1, WI_JUMP | WI_BRANCH);
    EXPECT_EQ(text->records[0x10].length, 1);
    EXPECT_EQ(text->records[0x11].length, 1);
    EXPECT_EQ(text->targets[0x10], 0x120 - 0xF0);
    EXPECT_EQ(text->refs[0x120 - 0xF0], 1);
    EXPECT_EQ(text->refs[0], 1);
  }
}

TEST_F(Model, UnexpectedLongTransferUnderCallSizeOne) {
    model.call_size = 1;
    far_targets.sort();
    for (uint16_t w : {uint16_t(0x940C), uint16_t(0x940E)}) {
        auto text = region_of(0, {w, 0x0010}, 0x20);
        testing::internal::CaptureStderr();
        EXPECT_THROW(listing(*text), LinkExit);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(std::string("!Internal Error: unexpected ") +
                                (w == 0x940C ? "JMP" : "CALL") + " instruction\n!X ",
                            0),
                  0u)
            << err;
        EXPECT_NE(err.find("  0 at "), std::string::npos);
    }
    // Inside an excluded (marked) region the JMP stays a two-word instruction.
    auto text = region_of(0, {0x940C, 0x0010}, 0x20);
    text->records[0].flags2 |= WI_EXCLUDED;
    listing(*text);
    EXPECT_EQ(text->records[0].length, 2);
    EXPECT_EQ(text->targets[0], 0x10);
}

TEST_F(Model, HighFlashTargetsComeFromTheTable) {
    model.flash_above_64k = true;
    far_targets.append(2 * 0x11, 0x11234);
    far_targets.sort();
    auto text = region_of(0x10, {0x940E, 0x1234}, 0x11300 - 0x10);
    listing(*text);
    EXPECT_EQ(text->targets[0] + 0x10, 0x11234);
    EXPECT_EQ(text->refs[0x11234 - 0x10], 1);
    // The second disassembly decodes the word as it stands.
    auto again = region_of(0x10, {0x940E, 0x1234}, 0x11300 - 0x10);
    model.second_disassembly = true;
    listing(*again);
    EXPECT_EQ(again->targets[0] + 0x10, 0x1234);

    model.second_disassembly = false;
    auto wrong = region_of(0x10, {0x940E, 0x1235}, 0x20);
    testing::internal::CaptureStderr();
    EXPECT_THROW(listing(*wrong), LinkExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("target == k + 0x10000"),
              std::string::npos);
}

TEST_F(Model, LongTransferOutsideTextWarnsAndKeepsTarget) {
    auto text = region_of(0x30, {0x940C, 0x2000}, 0x100);
    testing::internal::CaptureStderr();
    listing(*text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: JMP outside of text area detected. Target is 0x2000 (Byte address 0x4000).\n"
              "  If this is intentional, please ignore this message.\n"
              "  Otherwise, this may indicate an internal error.\n"
              "  Please contact " + support_address() + "\n"
              "  pc 30 k is 2000 start 30 size is 100\n");
    EXPECT_TRUE(text->records[0].flags3 & WI_KEEP_TARGET);
    EXPECT_EQ(text->targets[0] + 0x30, 0x2000);
    // The word just past the text is outside too.
    auto edge = region_of(0x30, {0x940E, 0x0130}, 0x100);
    testing::internal::CaptureStderr();
    listing(*edge);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CALL outside"), std::string::npos);
}

// ---- wrap rules (4096-word program space) ----

class Wrap : public Model {
protected:
    void SetUp() override {
        Model::SetUp();
        model.wrap_option = true;
        region = region_of(0, {}, 0x1100);
    }
    std::unique_ptr<CodeRegion> region;
};

TEST_F(Wrap, PlainRules) {
    model.wrap_option = false;
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1080, *region), 0x1080);  // no wrap size
    model.wrap_option = true;
    EXPECT_EQ(wrap_target(model, 0xCFFE, 0, -1, *region), 4095);       // below 0 wraps to the top
    EXPECT_EQ(wrap_target(model, 0xD000, 0x1090, 0x1080, *region), 0x1080);  // behind pc
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x0FFF, *region), 0x0FFF);    // below 4096
    auto high = region_of(0x100, {}, 0x1000);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x110, 0x1080, *high), 0x1080);      // r below start_pc
}

TEST_F(Wrap, SymbolsDecide) {
    text_symbol("below", 0x80, false);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1080, *region), 0x80);  // only r has a symbol
    text_symbol("lib_at_t", 0x1080, true);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1080, *region), 0x1080);  // library symbol at t
    text_symbol("own_at_t", 0x1090, false);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1090, *region), 0x1090);  // symbol at t, none at r
    text_symbol("own_below", 0x90, false);
    testing::internal::CaptureStderr();
    EXPECT_THROW(wrap_target(model, 0xD000, 0x10, 0x1090, *region), LinkExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!isTextAreaSymbol(target - 0x1000, 0)"),
              std::string::npos);
}

TEST_F(Wrap, ReturnsBeforeTheTargetDecide) {
    region->set_word(0x107F, 0x9508);  // RET before t
    region->set_word(0x00BF, 0x9518);  // RETI before r of the second target
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1080, *region), 0x1080);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x10C0, *region), 0xC0);
    // The word before t lies past the region: nothing is known there.
    auto small = region_of(0, {}, 0x1080);
    small->set_word(0x0FFF, 0x9508);
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x2000, *small), 0x1000);
}

TEST_F(Wrap, UnexplainedTargets) {
    EXPECT_EQ(wrap_target(model, 0xC000, 0x10, 0x1080, *region), 0x1080);  // RJMP: silently t
    testing::internal::CaptureStderr();
    EXPECT_EQ(wrap_target(model, 0xD000, 0x10, 0x1080, *region), 0x1080);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: probable internal error with Code Compressor, RCALL with unexpected target.\n"
              "  Please contact " + support_address() + "\n"
              "  pc 10 target is 1080 start 0\n");
}

TEST_F(Wrap, DisassemblyUsesTheWrappedTarget) {
    // RJMP .-2 at word 0: the destination wraps to the top of the 4K space.
    auto small = region_of(0, {0xCFFE}, 0x1000);
    char text[DISASSEMBLY_TEXT_SIZE];
    disassemble(model, 0, *small, text);
    EXPECT_STREQ(text, "    RJMP    -0x0002           ; Destination: 0x000FFF");
    EXPECT_TRUE(small->records[0xFFF].flags1 & WI_TARGET);
}

// A text from a relocating link decodes RJMP/RCALL as the device does: modulo its flash where
// the program counter wraps there, else plainly; the text-module link's wrap option and
// symbols play no part (here the option is set, and a symbol at 0x80 would take 0x1080 there).
TEST_F(Wrap, LinkedTextsWrapAtTheirFlash) {
    text_symbol("below", 0x80, false);
    struct {
        const char* name;
        uint32_t wrap, pc;
        uint16_t word;
        int64_t target;
    } cases[] = {
        {"forward across the top", 4096, 0x0F00, 0xD17F, 0x0080},   // 0x1080 - 4096
        {"back across word 0", 4096, 0x0010, 0xCFDE, 0x0FEF},       // -0x11 + 4096
        {"inside the flash", 4096, 0x0010, 0xD06F, 0x0080},
        {"a 2K-word flash", 2048, 0x0700, 0xC17F, 0x0080},           // 0x880 - 2048
        {"a 1K-word flash", 1024, 0x0010, 0xCFDE, 0x03EF},          // -0x11 + 1024
        {"no wrap: the plain target", 0, 0x0F00, 0xD17F, 0x1080},
        {"no wrap: below word 0", 0, 0x0010, 0xCFDE, -0x11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetModel();
        answer_symbol_queries();
        model.wrap_option = true;
        model.call_size = 1;
        model.linked = true;
        model.linked_wrap = c.wrap;
        EXPECT_EQ(wrap_words(model), c.wrap);
        auto text = region_of(0, {}, 0x1100);
        text->set_word(c.pc, c.word);
        const InstructionFacts facts = classify_instruction(model, *text, c.pc);
        EXPECT_EQ(facts.target, c.target);
        EXPECT_EQ(text->targets[c.pc], c.target);
    }
    // The text-module link keeps its own rule: the wrap option or a flash of at most 4K words.
    resetModel();
    model.wrap_option = true;
    EXPECT_EQ(wrap_words(model), 4096u);
    model.wrap_option = false;
    EXPECT_EQ(wrap_words(model), 0u);
    model.flash_within_4k_words = true;
    EXPECT_EQ(wrap_words(model), 4096u);
}

// ---- entry marks ----

TEST_F(Model, VectorMarks) {
    auto vectors = region_of(0, {0xC03F, 0xC0FF, 0xC00F, 0x0000});  // to 0x40, 0x101, 0x12
    vectors->records[2].flags3 |= WI_KEEP_TARGET;
    listing(*vectors);
    auto text = region_of(0x40, {}, 0x80);
    auto pointers = region_new(0, 0, nullptr, false);
    testing::internal::CaptureStderr();
    mark_entry_targets(model, *vectors, *pointers, *text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning - interrupt vector target outside of the text area.\n"
              "  If this is intentional, please ignore this message.\n"
              "  Otherwise, this may indicate an internal error.\n"
              "  Please contact Brackwater support " + support_address() + ".\n"
              "    vector 1 start 0 size 4 target 0x101 start 0x40 size 128\n");
    EXPECT_TRUE(text->records[0].flags1 & WI_TARGET);
    EXPECT_EQ(text->refs[0], 1);
    EXPECT_TRUE(vectors->records[1].flags3 & WI_KEEP_TARGET);
}

TEST_F(Model, PointerMarks) {
    auto text = region_of(0x100, {}, 0x100);
    auto pointers = region_new(3, 0x20, nullptr, false);
    pointers->set_word(0, 0x180);  // inside
    pointers->set_word(1, 0x050);  // outside
    pointers->set_word(2, 0x200);  // just past the text: no word to mark
    auto vectors = region_new(0, 0, nullptr, true);
    testing::internal::CaptureStderr();
    mark_entry_targets(model, *vectors, *pointers, *text);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text->refs[0x80], 1);
    EXPECT_TRUE(text->records[0x80].flags1 & WI_TARGET);
    EXPECT_FALSE(pointers->records[0].flags3 & WI_KEEP_TARGET);
    EXPECT_TRUE(pointers->records[1].flags3 & WI_KEEP_TARGET);
    EXPECT_TRUE(pointers->records[2].flags3 & WI_KEEP_TARGET);
    EXPECT_NE(err.find("Warning - indirect function target outside of the text area.\n"
                       "  If this is intentional, please ignore this message.\n"
                       "  Otherwise, this may indicate an internal error.\n"
                       "  Please contact Brackwater support " + support_address() + ".\n"
                       "  [index 1 size 0x3 pc 0x50 text start 0x100 size 0x100].\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[index 2 size 0x3 pc 0x200"), std::string::npos);
}

TEST_F(Model, HighPointerMarks) {
    model.flash_above_64k = true;
    far_targets.append(2 * 0x20, 0x11234);
    far_targets.sort();
    auto text = region_of(0x11000, {}, 0x400);
    auto pointers = region_new(1, 0x20, nullptr, false);
    pointers->set_word(0, 0x1234);
    auto vectors = region_new(0, 0, nullptr, true);
    mark_entry_targets(model, *vectors, *pointers, *text);
    EXPECT_TRUE(pointers->records[0].flags3 & WI_HIGH);
    EXPECT_EQ(text->refs[0x234], 1);
    // Marking again after retargeting: the high entry's new value is used, not the table's.
    pointers->set_word(0, 0x1200);
    auto compressed = region_of(0x11000, {}, 0x400);
    mark_entry_targets(model, *vectors, *pointers, *compressed);
    EXPECT_EQ(compressed->refs[0x200], 1);

    auto other = region_new(1, 0x20, nullptr, false);
    other->set_word(0, 0x1235);
    testing::internal::CaptureStderr();
    EXPECT_THROW(mark_entry_targets(model, *vectors, *other, *text), LinkExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pc + 0x10000 == newpc"),
              std::string::npos);
}

// ---- shortening ----

TEST_F(Model, ShortenLongTransfers) {
    std::vector<uint8_t> image(0x10000, 0xFF);  // a front end's bytes, lent to the region
    auto text = region_new(0x1000, 0x100, image.data() + 2 * 0x100, true);
    auto put = [&](uint32_t offset, uint16_t a, uint16_t b) {
        text->set_word(offset, a);
        text->set_word(offset + 1, b);
    };
    for (uint32_t i = 0; i < text->size; ++i) text->set_word(i, 0x0000);
    put(0x000, 0x940C, 0x100 + 100);           // JMP 100 words ahead
    put(0x010, 0x940E, 0x100 + 0x008);         // CALL 8 words back
    put(0x020, 0x940E, 0x100 + 0x020 + 3000);  // CALL 3000 words away
    put(0x030, 0x940C, 0x100 + 0x030 + 3000);  // JMP 3000 words away
    put(0x040, 0x940C, 0x100 + 0x1000);        // JMP just past the text
    put(0x050, 0x940E, 0x100 + 0x060);         // CALL in an excluded region
    put(0x062, 0x91E0, 0x0100);                // LDS: not a transfer
    text->records[0x50].flags2 |= WI_EXCLUDED;
    testing::internal::CaptureStderr();
    listing(*text);
    testing::internal::GetCapturedStderr();
    text->records[0].flags1 |= WI_TARGET;
    text->records[0].flags3 |= WI_AFTER_SKIP;
    shorten_long_transfers(*text);

    EXPECT_EQ(text->word(0), 0xC063);  // d = 99
    EXPECT_EQ(image[2 * 0x100], 0x63);  // the image changes with the region
    EXPECT_EQ(text->records[0].flags1, WI_JUMP | WI_BRANCH | WI_TARGET);
    EXPECT_EQ(text->records[0].flags2, FlagByte<WordFlag2>{});
    EXPECT_EQ(text->records[0].flags3, WI_AFTER_SKIP);
    EXPECT_EQ(text->records[0].length, 1);
    EXPECT_EQ(text->word(1), 0x0000);
    EXPECT_EQ(text->records[1].flags1, WI_DELETED);
    EXPECT_EQ(text->records[1].flags2, FlagByte<WordFlag2>{});
    EXPECT_EQ(text->records[1].length, 1);

    EXPECT_EQ(text->word(0x10), 0xD000 | (-9 & 0x0FFF));
    EXPECT_EQ(text->records[0x10].flags1, WI_CALL);
    EXPECT_EQ(text->records[0x10].flags2, WI_EXCLUDED);

    EXPECT_EQ(text->word(0x20), 0x940E);  // a far CALL stays as it is
    EXPECT_EQ(text->records[0x20].flags2, WI_TWO_WORD);
    EXPECT_EQ(text->word(0x30), 0x940C);  // a far JMP is excluded
    EXPECT_EQ(text->records[0x30].flags2, WI_TWO_WORD | WI_EXCLUDED);
    EXPECT_EQ(text->word(0x40), 0x940C);  // no word past the text to reach relatively
    EXPECT_EQ(text->word(0x50), 0x940E);
    EXPECT_EQ(text->word(0x62), 0x91E0);
}

TEST_F(Model, RegionOverLentBytes) {
    std::vector<uint8_t> bytes(0x200, 0xFF);
    auto fits = region_new(0x100, 0, bytes.data(), true);
    EXPECT_EQ(fits->word(0), 0xFFFF);
    fits->set_word(1, 0x1234);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_TRUE(fits->own_bytes.empty());
    auto empty = region_new(0, 0x1000, bytes.data(), true);
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(empty->start_pc, 0u);
    EXPECT_TRUE(empty->records.empty());
}

}  // namespace
