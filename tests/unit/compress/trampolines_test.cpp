// Trampolines of the strong mode: the places between functions where one may stand, and the
// choice of those that serve enough far places within reach, at the reach's very edge.
#include <gtest/gtest.h>

#include <vector>

#include "linker/compress/trampolines.h"
#include "tests/unit/compress/testmodel.h"

namespace {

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

TEST_F(Trampolines, ServedWithinReachAndWorthIt) {
    // Places at 0, 5000 and 9000; far calls of target 1 around 3000 and of target 2 near 9000.
    const std::vector<int64_t> places = {0, 5000, 9000};
    const int64_t r = TRAMPOLINE_REACH;
    const std::vector<FarPlace> far = {
        {5000 - r, 1}, {5000 - r + 10, 1}, {5000 + r, 1},  // all three exactly in reach of 5000
        {5000 + r + 1, 1},                                 // one word beyond: not served there
        {9000, 2}, {9001, 2},                              // two only: a JMP does not pay
    };
    const std::vector<ChosenTrampoline> chosen = choose_trampolines(far, places, 2);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].place, 1u);
    EXPECT_EQ(chosen[0].target, 1u);
    EXPECT_EQ(chosen[0].served, (std::vector<uint32_t>{0, 1, 2}));
    // Worth it from two places on (an RJMP trampoline): target 2 gets one at 9000; the far
    // call one word beyond the first trampoline's reach alone is still not worth one.
    const std::vector<ChosenTrampoline> cheap = choose_trampolines(far, places, 1);
    ASSERT_EQ(cheap.size(), 2u);
    EXPECT_EQ(cheap[0].served, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(cheap[1].place, 2u);
    EXPECT_EQ(cheap[1].target, 2u);
    EXPECT_EQ(cheap[1].served, (std::vector<uint32_t>{4, 5}));
}

}  // namespace
