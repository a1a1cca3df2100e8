// The AVR transfer coding both the compressor and the ELF link rely on: what each form
// reaches, with and without a wrapping program counter, and that the encoders write what the
// decoder reads back.
#include <gtest/gtest.h>

#include "linker/common/avr_transfer.h"

namespace {

TEST(AvrTransfer, Targets) {
    struct {
        const char* name;
        uint16_t w, next;
        int64_t pc;
        uint32_t wrap;
        bool has_next;
        int64_t target;
    } cases[] = {
        {"RJMP back", 0xCFFE, 0, 0x10, 0, true, 0x0F},
        {"RCALL back across word 0", 0xDFDE, 0, 0x10, 0, true, -0x11},
        {"the same on a 4K-word flash", 0xDFDE, 0, 0x10, 4096, true, 0xFEF},
        {"RJMP across the top of a 1K-word flash", 0xC17F, 0, 0x3F0, 1024, true, 0x170},
        {"BRNE back", 0xF7F1, 0, 0x200, 0, true, 0x1FF},
        {"BRMI forward", 0xF1FB, 0, 0x200, 0, true, 0x240},
        {"JMP above 64K words", 0x940D, 0x1234, 0x10, 0, true, 0x11234},
        {"CALL: 22 bits", 0x95FF, 0xFFFF, 0x10, 4096, true, 0x3FFFFF},
        {"JMP without its second word", 0x940C, 0x1234, 0x10, 0, false, -1},
        {"not a transfer (LDS)", 0x9100, 0x0100, 0x10, 0, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(avr::transferTarget(c.w, c.next, c.pc, c.wrap, c.has_next), c.target);
    }
    EXPECT_TRUE(avr::isTwoWord(0x9100) && avr::isTwoWord(0x9300) && avr::isTwoWord(0x940E));
    EXPECT_FALSE(avr::isTwoWord(0x9409));  // IJMP
}

TEST(AvrTransfer, EncodersRoundTrip) {
    for (int64_t d : {-2048, -1, 0, 2047}) {
        const uint16_t w = avr::relativeWord(avr::RCALL, 0x800 + d + 1, 0x800);
        EXPECT_TRUE(avr::isRcall(w));
        EXPECT_EQ(avr::transferTarget(w, 0, 0x800), 0x800 + d + 1);
    }
    for (int64_t d : {-64, 63}) {
        const uint16_t w = avr::branchWord(0xF001, d);  // BREQ
        EXPECT_EQ(w & 0xFC07, 0xF001);
        EXPECT_EQ(avr::transferTarget(w, 0, 0x100), 0x100 + d + 1);
    }
    uint8_t out[4];
    avr::encodeLong(avr::JMP, 0x22450 >> 1, out);  // jmp 0x22450, as avr-objdump shows it
    const uint16_t w = uint16_t(out[0] | out[1] << 8), next = uint16_t(out[2] | out[3] << 8);
    EXPECT_EQ(w, 0x940D);
    EXPECT_EQ(next, 0x1228);
    EXPECT_EQ(avr::longTarget(w, next), 0x22450 >> 1);
    EXPECT_EQ(avr::withHighAddress(avr::CALL, 0x3FFFFF), 0x95FF);
}

}  // namespace
