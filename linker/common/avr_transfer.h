// AVR transfer instructions as the linker reads and writes them: RJMP/RCALL (12-bit relative),
// the conditional branches BRBS/BRBC (7-bit relative) and JMP/CALL (two words, 22-bit word
// address). Addresses are word addresses; where the program counter wraps, modulo the flash.
#pragma once
#include <cstdint>

namespace avr {

constexpr uint16_t RJMP = 0xC000, RCALL = 0xD000, JMP = 0x940C, CALL = 0x940E;

inline bool isRelativeTransfer(uint16_t w) { return (w & 0xE000) == 0xC000; }  // RJMP, RCALL
inline bool isRjmp(uint16_t w) { return (w & 0xF000) == 0xC000; }
inline bool isRcall(uint16_t w) { return (w & 0xF000) == 0xD000; }
inline bool isBranch(uint16_t w) { return (w & 0xF800) == 0xF000; }  // BRBS, BRBC
inline bool isLongTransfer(uint16_t w) { return (w & 0xFE0C) == 0x940C; }  // JMP, CALL
inline bool isLongCall(uint16_t w) { return isLongTransfer(w) && (w & 0x0002); }
// The first word of an instruction that takes two: JMP, CALL, LDS, STS.
inline bool isTwoWord(uint16_t w) {
    return isLongTransfer(w) || (w & 0xFE0F) == 0x9000 || (w & 0xFE0F) == 0x9200;
}

// The signed word distances of the relative forms.
inline int32_t relativeOffset(uint16_t w) {
    const int32_t k = w & 0x0FFF;
    return k & 0x0800 ? k - 0x1000 : k;
}
inline int32_t branchOffset(uint16_t w) {
    const int32_t k = (w >> 3) & 0x7F;
    return k & 0x40 ? k - 0x80 : k;
}
// The 22-bit target of a JMP/CALL from its two words.
inline int64_t longTarget(uint16_t w, uint16_t next) {
    return int64_t(((w & 0x01F0) >> 3) | (w & 0x0001)) << 16 | next;
}

// t modulo a flash of wrap words (a power of two); 0: the program counter never wraps.
inline int64_t wrapAddress(int64_t t, uint32_t wrap) { return wrap ? t & (int64_t(wrap) - 1) : t; }

// The word address a transfer at word address pc reaches, or -1 when w is none (or a JMP/CALL
// without its second word: has_next false). Relative transfers wrap at wrap words (0: never).
int64_t transferTarget(uint16_t w, uint16_t next, int64_t pc, uint32_t wrap = 0, bool has_next = true);

// Encoders. Relative fields are masked, never range-checked: the caller checks the reach.
// RJMP or RCALL (opcode) at pc to target.
inline uint16_t relativeWord(uint16_t opcode, int64_t target, int64_t pc) {
    return uint16_t(opcode | ((target - pc - 1) & 0x0FFF));
}
// The branch w (its condition kept) with the word distance d.
inline uint16_t branchWord(uint16_t w, int64_t d) { return uint16_t((w & 0xFC07) | ((d & 0x7F) << 3)); }
// The JMP/CALL word w with the upper six bits of a 22-bit word address.
inline uint16_t withHighAddress(uint16_t w, uint32_t address) {
    const uint32_t high = (address >> 16) & 0x3F;
    return uint16_t((w & ~0x01F1u) | ((high & 0x3E) << 3) | (high & 0x01));
}
// JMP or CALL (opcode) to a word address: its two words, low byte first.
void encodeLong(uint16_t opcode, uint32_t target, uint8_t out[4]);

}  // namespace avr
