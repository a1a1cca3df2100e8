// Encoders of the compressed layout and the retargeting of vectors and code pointers: every
// form, the masked reach limits, kept targets and their warnings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "linker/compress/avr_model.h"
#include "tests/unit/compress/testmodel.h"
#include "linker/compress/encode.h"
#include "linker/compress/compressor.h"

namespace {

// The tests place one instruction in a text, give the encoder a map from old to new offsets and
// compare the words it writes to out. Offsets count from the start of the text, and relative
// fields hold new target - new position - 1.
class Encoders : public ::testing::Test {
protected:
    void SetUp() override {
        resetLinkState();
        resetModel();
    }
    void TearDown() override { resetModel(); }

    // A text of `size` words at start_pc whose instruction at `offset` is `word`, moving
    // from `np` and reaching `target`; the map moves old offsets to new ones.
    std::unique_ptr<CodeRegion> text_with(uint32_t size, uint32_t start_pc, uint32_t offset, uint16_t word,
                                          int32_t target, uint32_t np, FlagByte<WordFlag1> flags1,
                                          FlagByte<WordFlag2> flags2 = {},
                                          FlagByte<WordFlag3> flags3 = {}) {
        auto text = region_new(size, start_pc, nullptr, true);
        text->set_word(offset, word);
        // The length follows from WI_TWO_WORD, so callers cannot build a record whose flag and
        // length disagree.
        text->records[offset] = WordInfo{flags1, flags2, flags3, uint8_t((flags2 & WI_TWO_WORD) ? 2 : 1)};
        // The target is an old offset from the start of the text, not an address, and may be
        // negative or past the end to stand for code outside.
        text->targets[offset] = target;
        text->new_positions[offset] = np;
        return text;
    }
    // Each entry is a pair of old and new offset. The maps in these tests list them in ascending
    // order of the old offset.
    TargetMap map_of(std::vector<TargetEntry> entries) {
        TargetMap map;
        map.entries = std::move(entries);
        return map;
    }
};

TEST_F(Encoders, MiniCallBothSizes) {
    uint16_t out[2] = {};
    model.call_size = 1;
    // The one-word form is an RCALL with offset 0x400 - 0x120 - 1 = 0x2DF.
    EXPECT_EQ(encode_mini_call(out, 0x120, 0x400, model.call_size), 1u);
    EXPECT_EQ(out[0], 0xD2DF);
    model.call_size = 2;
    EXPECT_EQ(encode_mini_call(out, 0x120, 0x400, model.call_size), 2u);
    EXPECT_EQ(out[0], 0x940E);
    EXPECT_EQ(out[1], 0x0400);
    // Above 64 K words the upper address bits go into the first word.
    encode_mini_call(out, 0x120, 0x3A400, model.call_size);
    // The part above 16 bits is 3. Its lowest bit goes into bit 0 and the rest into bits 4 and up,
    // so 0x940E becomes 0x940E + 0x01 + 0x10 = 0x941F.
    EXPECT_EQ(out[0], 0x941F);
    EXPECT_EQ(out[1], 0xA400);
}

// target is the old offset of the destination and np the new offset of the instruction, so
// expected depends on np and the mapped target, not on the old position 10.
struct RelativeCase {
    const char* name;
    uint16_t word;
    FlagByte<WordFlag1> flags1;
    int32_t target;
    uint32_t np;
    uint16_t expected;
    bool warns;
};

// Going forward, old target 40 moves to 30 and 30 - 8 - 1 = 0x15. The reach ends at 0x805 - 5 - 1
// = 0x7FF and 2 - 0x801 - 1 = -0x800. One word further, 0x809 - 8 - 1 = 0x800 is cut to 12 bits
// and comes out as a backward jump.
TEST_F(Encoders, RelativeForms) {
    const auto map = map_of({{2, 2}, {40, 30}, {0x900, 0x805}, {0x910, 0x809}});
    const RelativeCase cases[] = {
        {"rcall forward", 0xD000, WI_CALL, 40, 8, 0xD015, false},
        {"rjmp backward", 0xC000, WI_JUMP | WI_BRANCH, 2, 8, 0xCFF9, false},
        {"longest forward reach", 0xC000, WI_JUMP | WI_BRANCH, 0x900, 0x5, 0xC7FF, false},
        {"longest backward reach", 0xD000, WI_CALL, 2, 0x801, 0xD800, false},
        {"masked, not checked", 0xD000, WI_CALL, 0x910, 0x8, 0xD800, false},
        {"before the text: kept", 0xD000, WI_CALL, -5, 8, 0xDFF2, true},
        {"just past the text: kept", 0xC000, WI_JUMP | WI_BRANCH, 0xA00, 0x10, 0xC9EF, true},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The text has 0xA00 words, so old offset 0xA00 is the first one outside. Targets outside
        // keep their place and just the distance is recomputed: -5 - 8 - 1 = -14, which is 0xFF2
        // in 12 bits.
        auto text = text_with(0xA00, 0x100, 10, c.word, c.target, c.np, c.flags1);
        uint16_t out[2] = {};
        testing::internal::CaptureStderr();
        encode_relative(out, *text, 10, map);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out[0], c.expected);
        // A position of 0 means that stderr begins with the warning, while for silent cases the
        // search finds nothing.
        EXPECT_EQ(err.find("!W warning: RCALL/RJMP target ") == 0, c.warns) << err;
    }
}

TEST_F(Encoders, RelativeWarningText) {
    auto text = text_with(0x40, 0x100, 10, 0xD000, -5, 8, WI_CALL);
    uint16_t out[2] = {};
    testing::internal::CaptureStderr();
    // The map is empty because a target outside the text is not looked up, and a lookup would
    // abort here.
    encode_relative(out, *text, 10, map_of({}));
    const std::string err = testing::internal::GetCapturedStderr();
    // The target is printed as an address, 0x100 - 5 = 0xFB, but the pc is the old offset 10
    // without the start of the text.
    EXPECT_EQ(err, "!W warning: RCALL/RJMP target 0xfb at pc 0xa is outside of the text area.\n"
                   "  If this is intentional, please ignore this message.\n"
                   "  Otherwise, this may indicate an internal error.\n"
                   "  Please contact Brackwater support " + support_address() + ".\n");
}

TEST_F(Encoders, RelativeToNewStartReportsAtDiagnosticLevel) {
    auto text = text_with(0x40, 0x100, 10, 0xC000, 4, 7, WI_JUMP | WI_BRANCH);
    uint16_t out[2] = {};
    // The target at old offset 4 becomes the first word of the new text. The message gives
    // addresses, 0x100 + 10 and 0x100 + 7, and the encoded offset is 0 - 7 - 1 = -8.
    TargetMap map = map_of({{4, 0}});
    map.listings = true;
    testing::internal::CaptureStderr();
    encode_relative(out, *text, 10, map);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OLD PC 10A NEW PC 107\n");
    EXPECT_EQ(out[0], 0xCFF8);
}

// The second word is the start of the text plus the new offset: 0x100 + 30 = 0x11E. With
// WI_KEEP_TARGET the old offset is used although the map has an entry for it, giving 0x100 + 40 =
// 0x128 without a warning.
TEST_F(Encoders, AbsoluteForms) {
    const auto map = map_of({{40, 30}});
    struct Case {
        const char* name;
        uint16_t word;
        int32_t target;
        FlagByte<WordFlag3> flags3;
        uint16_t first, second;
        bool warns;
    } cases[] = {
        {"call moves", 0x940E, 40, {}, 0x940E, 0x011E, false},
        {"jmp moves", 0x940C, 40, {}, 0x940C, 0x011E, false},
        {"keep target", 0x940E, 40, WI_KEEP_TARGET, 0x940E, 0x0128, false},
        {"outside: kept", 0x940C, 0x2000, {}, 0x940C, 0x2100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = text_with(0x40, 0x100, 10, c.word, c.target, 8, c.word == 0x940E ? WI_CALL : WI_JUMP,
                              WI_TWO_WORD, c.flags3);
        uint16_t out[2] = {};
        testing::internal::CaptureStderr();
        encode_absolute(out, *text, 10, map);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.second);
        EXPECT_EQ(err.find("!W warning: CALL/JMP target 0x2100 at pc 0xa is outside") == 0, c.warns) << err;
    }
}

// The 7-bit offset sits in bits 3 to 9, and the bits around it hold the condition. From new
// position 15 to 10 it is 10 - 15 - 1 = -6, or 0x7A, which turns 0xF009 into 0xF3D1.
TEST_F(Encoders, BranchKeepsConditionAndMasksOffset) {
    const auto map = map_of({{12, 10}, {22, 17}, {100, 79}});
    struct Case {
        uint16_t word;
        int32_t target;
        uint16_t expected;
    } cases[] = {
        {0xF409, 22, 0xF409},  // BRNE +1 stays +1
        {0xF009, 12, 0xF3D1},  // BREQ back to 10 from 15
        {0xF400, 100, 0xF5F8}, // BRCC +63: the widest forward
        {0xF7F9, 100, 0xF5F9}, // condition bits (BRNE) kept whatever the old offset
    };
    for (const auto& c : cases) {
        auto text = text_with(0x80, 0x100, 20, c.word, c.target, 15, WI_BRANCH);
        uint16_t out[1] = {};
        encode_branch(out, *text, 20, map);
        EXPECT_EQ(out[0], c.expected) << std::hex << c.word;
    }
}

TEST_F(Encoders, BranchOutOfTheTextKeptOnlyWithinReach) {
    const auto map = map_of({{12, 10}});
    uint16_t out[1] = {};
    // Back before the text: the target stays, the distance shrinks.
    auto before = text_with(0x80, 0x100, 20, 0xF409, -3, 15, WI_BRANCH);
    encode_branch(out, *before, 20, map);
    // The distance was -3 - 20 - 1 = -24 and is now -3 - 15 - 1 = -19, or 0x6D in 7 bits.
    EXPECT_EQ(out[0], 0xF769);
    // Just past the text, from a branch that moved 0x6E words down: no field reaches it.
    auto past = text_with(0x80, 0x100, 0x7E, 0xF409, 0x80, 0x10, WI_BRANCH);
    testing::internal::CaptureStderr();
    // The distance would be 0x80 - 0x10 - 1 = 111, while a branch reaches at most 63 words
    // forward, so the encoder aborts instead of masking it.
    EXPECT_THROW(encode_branch(out, *past, 0x7E, map), CompressorAbort);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal Error - no target at 0x80.\n");
}

// The call sits in a mini procedure, but its target is an offset in the text. The encoder
// therefore needs the text as well, for the start address to add and the size to check against.
TEST_F(Encoders, CallInMiniProcedure) {
    auto text = region_new(0x40, 0x100, nullptr, true);
    auto mini = region_new(6, 0, nullptr, true);
    mini->set_word(2, 0x940E);
    mini->records[2] = WordInfo{WI_CALL, WI_TWO_WORD, {}, 2};
    const auto map = map_of({{40, 30}});
    uint16_t out[2] = {};
    mini->targets[2] = 40;
    encode_call_in_mini(out, *mini, 2, map, *text);
    EXPECT_EQ(out[1], 0x011E);
    // Kept without a warning: outside the text, or marked to keep.
    testing::internal::CaptureStderr();
    mini->targets[2] = 0x300;
    encode_call_in_mini(out, *mini, 2, map, *text);
    // Old offset 0x300 is beyond the 0x40 words of the text, so it becomes the unmoved address
    // 0x100 + 0x300.
    EXPECT_EQ(out[1], 0x0400);
    mini->targets[2] = 40;
    mini->records[2].flags3 = WI_KEEP_TARGET;
    encode_call_in_mini(out, *mini, 2, map, *text);
    EXPECT_EQ(out[1], 0x0128);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Encoders, RetargetRjmpVectorsAndPointers) {
    model.call_size = 1;
    auto vectors = region_new(3, 0, nullptr, true);
    auto pointers = region_new(3, 3, nullptr, false);
    auto compressed = region_new(0x30, 0x10, nullptr, true);
    for (uint32_t i = 0; i < 3; ++i) {
        vectors->records[i] = WordInfo{WI_JUMP | WI_BRANCH, {}, {}, 1};
        // Vector targets are word addresses, unlike the offsets used for text records.
        vectors->targets[i] = 0x40;
        vectors->set_word(i, uint16_t(0xC000 | ((0x40 - i - 1) & 0xFFF)));
    }
    vectors->records[2].flags3 = WI_KEEP_TARGET;
    pointers->set_word(0, 0x40);
    pointers->set_word(1, 0x41);
    pointers->records[1].flags3 = WI_KEEP_TARGET;
    pointers->set_word(2, 0x20);
    // The map works on offsets from 0x10, the start of the compressed text. Address 0x40 is offset
    // 0x30, moves to 0x28 and comes back as 0x38. Address 0x20 is offset 0x10, which maps to
    // itself.
    retarget_entries(*vectors, *pointers, *compressed, map_of({{0x10, 0x10}, {0x30, 0x28}}));
    EXPECT_EQ(vectors->word(0), 0xC000 | (0x38 - 0 - 1));
    EXPECT_EQ(vectors->word(1), 0xC000 | (0x38 - 1 - 1));
    // The stored target must follow the rewritten word, or later readers of the record would see
    // the old address.
    EXPECT_EQ(vectors->targets[1], 0x38);
    EXPECT_EQ(vectors->word(2), 0xC000 | (0x40 - 2 - 1));  // kept
    EXPECT_EQ(pointers->word(0), 0x38);
    EXPECT_EQ(pointers->word(1), 0x41);  // kept
    EXPECT_EQ(pointers->word(2), 0x20);
}

TEST_F(Encoders, RetargetJmpVectorsChangesOnlyTheAddress) {
    model.call_size = 2;
    auto vectors = region_new(4, 0, nullptr, true);
    auto pointers = region_new(1, 4, nullptr, false);
    auto compressed = region_new(0x30, 0x10, nullptr, true);
    for (uint32_t i = 0; i < 4; i += 2) {
        vectors->records[i] = WordInfo{WI_JUMP, WI_TWO_WORD, {}, 2};
        // The second word of a JMP has a record of its own with length 0, which marks it as an
        // operand and not as another vector.
        vectors->records[i + 1] = WordInfo{{}, WI_SECOND_WORD, {}, 0};
        vectors->set_word(i, 0x940C);
        vectors->set_word(i + 1, 0x40);
        vectors->targets[i] = 0x40;
    }
    // A high code pointer: its stored value is the low half of a target above 64 K words.
    pointers->set_word(0, 0x0020);
    pointers->records[0].flags3 = WI_HIGH;
    auto high = region_new(0x30, 0x10000, nullptr, true);
    // The empty region stands in for the code pointers, so this call exercises the vectors alone.
    // The temporary lives until the call has returned.
    retarget_entries(*vectors, *region_new(0, 0, nullptr, false), *compressed, map_of({{0x30, 0x28}}));
    EXPECT_EQ(vectors->word(0), 0x940C);
    EXPECT_EQ(vectors->word(1), 0x38);
    EXPECT_EQ(vectors->word(3), 0x38);
    // WI_HIGH turns the stored 0x0020 into address 0x10020, which is offset 0x20 in this text. It
    // moves to 0x18, and the low half of 0x10018 is stored again.
    retarget_entries(*region_new(0, 0, nullptr, true), *pointers, *high, map_of({{0x20, 0x18}}));
    EXPECT_EQ(pointers->word(0), 0x0018);
}

TEST_F(Encoders, MissingTargetGivesUpOnlyAtLevelZero) {
    auto map = map_of({{4, 3}});
    testing::internal::CaptureStderr();
    // Offset 5 has no entry and the lookup does not settle for its neighbour 4. With listings off
    // it aborts, and with listings on it prints the same message and returns 0.
    EXPECT_THROW(lookup_target(5, map), CompressorAbort);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal Error - no target at 0x5.\n");
    map.listings = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(lookup_target(5, map), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal Error - no target at 0x5.\n");
    EXPECT_EQ(lookup_target(4, map), 3);
}

}  // namespace
