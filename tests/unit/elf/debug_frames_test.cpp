// .debug_frame through the Code Compressor's map: a function's rows follow its code (those
// inside a replaced copy land behind its call), a row the map would put before the one ahead
// of it takes its function's description out, the mini procedures get avr-gcc's rules plus
// their own pushes, and damaged input is left out without reading past its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/debug_frames.h"

namespace {

using namespace elf;

// Old code 0x100-0x120: words 0-3 stay, 4-7 became a call at 0x108, 8-15 follow it; word 12
// was sent into another copy at 0x102 (its share of the code still at 0x112); one mini
// procedure takes 0x11a-0x120.
CodeMove sampleMove() {
    CodeMove move;
    move.start = 0x100;
    move.end = 0x120;
    move.main_end = 0x11a;
    for (uint32_t w = 0; w < 16; ++w) {
        uint32_t a = w < 4 ? 0x100 + 2 * w : w == 4 ? 0x108 : w < 8 ? 0x10a : 0x10a + 2 * (w - 8);
        if (w == 12) a = 0x102;
        move.extent_address.push_back(w == 12 ? 0x112 : a);
        move.code_address.push_back(a);
        move.word_address.push_back(a);
    }
    move.word_address.push_back(0x120);
    move.extent_address.push_back(0x11a);
    move.procedures.push_back({0x11a, 0x120});
    return move;
}

// The new code: zeros, and at 0x11a the mini procedure: push r28, pop r28, ret.
std::vector<uint8_t> sampleCode() {
    std::vector<uint8_t> code(0x120, 0);
    const uint8_t mini[] = {0xcf, 0x93, 0xcf, 0x91, 0x08, 0x95};
    std::copy(std::begin(mini), std::end(mini), code.begin() + 0x11a);
    return code;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// An entry from its length on, padded with nops as avr-gcc pads them.
std::vector<uint8_t> entry(uint32_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> e;
    put32(e, 0);
    put32(e, id);
    e.insert(e.end(), body.begin(), body.end());
    while (e.size() % 4) e.push_back(0);
    e[0] = uint8_t(e.size() - 4);
    return e;
}
// avr-gcc's CIE for a return address of n bytes: CFA = SP + n, the return address at CFA - (n - 1).
std::vector<uint8_t> cie(uint8_t n) {
    return entry(0xFFFFFFFFu, {1, 0, 2, 0x7f, 36, 0x0c, 32, n, 0xa4, uint8_t(n - 1)});
}
std::vector<uint8_t> fde(uint32_t cie_at, uint32_t start, uint32_t size, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> body;
    put32(body, start);
    put32(body, size);
    body.insert(body.end(), rows.begin(), rows.end());
    return entry(cie_at, body);
}
std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(DebugFramesTest, RowsFollowTheirCodeAndTheMiniProcedureGetsItsOwn) {
    const std::vector<uint8_t> code = sampleCode();
    for (uint8_t n : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(n));
        // Rows at 0x102 (stays), 0x10c (inside the replaced copy: behind its call, 0x10a) and
        // 0x112 (now 0x10c); the function ends with the code, before the mini procedure.
        std::vector<uint8_t> frames = joined({cie(n), fde(0, 0x100, 0x20, {0x41, 0x0e, uint8_t(n + 1), 0x45, 0x0e,
                                                                           uint8_t(n + 2), 0x43, 0x0d, 28})});
        ASSERT_TRUE(remapFrames(sampleMove(), MovedCode{code, 0}, frames));
        const std::vector<uint8_t> mini_cie_and_fde =
            joined({cie(n), fde(0x30, 0x11a, 6, {0x41, 0x0e, uint8_t(n + 1), 0x41, 0x0e, n})});
        EXPECT_EQ(frames, joined({cie(n),
                                  fde(0, 0x100, 0x1a, {0x41, 0x0e, uint8_t(n + 1), 0x44, 0x0e, uint8_t(n + 2), 0x41,
                                                       0x0d, 28}),
                                  mini_cie_and_fde}));
    }
}

TEST(DebugFramesTest, ARowThatCannotFollowItsCodeTakesItsFunctionOut) {
    const std::vector<uint8_t> code = sampleCode();
    // f (0x100-0x110) keeps its rows; g (0x110-0x120) has a row at 0x116 (now 0x110) and one
    // at 0x118, whose code now shares the copy at 0x102; h (0x118-0x120), entered in that copy,
    // keeps its share of the code (0x112-0x11a) and its row at 0x11a (now 0x114).
    const std::vector<uint8_t> f = fde(0, 0x100, 0x10, {0x41, 0x0e, 3});
    std::vector<uint8_t> frames = joined({cie(2), f, fde(0, 0x110, 0x10, {0x43, 0x0e, 3, 0x41, 0x0e, 4}),
                                          fde(0, 0x118, 8, {0x41, 0x0e, 3})});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(remapFrames(sampleMove(), MovedCode{code, 0}, frames));
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_NE(note.find("Call frame information of the code at 0x110 left out of the executable"), std::string::npos)
        << note;
    EXPECT_EQ(frames, joined({cie(2), fde(0, 0x100, 0x0a, {0x41, 0x0e, 3}), fde(0, 0x112, 8, {0x41, 0x0e, 3}),
                              cie(2), fde(0x3c, 0x11a, 6, {0x41, 0x0e, 3, 0x41, 0x0e, 2})}));
}

TEST(DebugFramesTest, DamagedFramesAreLeftOutAndNeverReadPastTheirBytes) {
    const std::vector<uint8_t> code = sampleCode();
    const std::vector<uint8_t> whole =
        joined({cie(2), fde(0, 0x100, 0x20, {0x41, 0x0e, 3, 0x9c, 2, 0x02, 0x05, 0x0f, 1, 0x50, 0x0d, 28})});
    testing::internal::CaptureStderr();
    std::vector<uint8_t> unknown = joined({cie(2), fde(0, 0x100, 0x20, {0x3f})});
    EXPECT_FALSE(remapFrames(sampleMove(), MovedCode{code, 0}, unknown));
    for (size_t cut = 0; cut <= whole.size(); ++cut)
        for (size_t at = 0; at < cut; ++at) {
            std::vector<uint8_t> damaged(whole.begin(), whole.begin() + long(cut));
            damaged[at] ^= 0xA5;
            if (remapFrames(sampleMove(), MovedCode{code, 0}, damaged)) {
                // What it wrote reads again, as the code stands.
                EXPECT_TRUE(remapFrames(CodeMove{}, MovedCode{code, 0}, damaged));
            }
        }
    const std::string notes = testing::internal::GetCapturedStderr();
    EXPECT_NE(notes.find("Debugging section .debug_frame left out of the executable"), std::string::npos);
}

}  // namespace
