// Decoding and encoding of AVR transfers, shared by the Code Compressor and the ELF link.
#include "linker/common/avr_transfer.h"

namespace avr {

int64_t transferTarget(uint16_t w, uint16_t next, int64_t pc, uint32_t wrap, bool has_next) {
    if (isRelativeTransfer(w)) return wrapAddress(pc + 1 + relativeOffset(w), wrap);
    if (isBranch(w)) return wrapAddress(pc + 1 + branchOffset(w), wrap);
    if (isLongTransfer(w) && has_next) return longTarget(w, next);
    return -1;
}

void encodeLong(uint16_t opcode, uint32_t target, uint8_t out[4]) {
    const uint16_t first = withHighAddress(opcode, target);
    out[0] = uint8_t(first);
    out[1] = uint8_t(first >> 8);
    out[2] = uint8_t(target);
    out[3] = uint8_t(target >> 8);
}

}  // namespace avr
