// The self-check of the compressed text: expectations from the layout, decoding from the words.
#include "linker/compress/self_check.h"

#include <cstdio>

#include "linker/common/avr_transfer.h"

namespace {

bool outside(const CodeRegion& text, int64_t t) { return t < 0 || t >= int64_t(text.size); }

}  // namespace

void expect_text_transfers(TransferExpectations& expected, const CodeRegion& text,
                           const TargetMap& map) {
    for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
        const WordInfo& info = text.records[i];
        if ((info.flags1 & (WI_DELETED | WI_MINI_CALL)) || !(info.flags1 & (WI_CALL | WI_JUMP | WI_BRANCH)) ||
            (info.flags3 & WI_VIA_TRAMPOLINE))
            continue;  // the layout expects a call or jump through a trampoline
        const int64_t np = text.new_positions[i];
        const int64_t t = text.targets[i];
        int64_t target = t + text.start_pc;
        const bool two_word = bool(info.flags2 & WI_TWO_WORD);
        const bool conditional = !(info.flags1 & (WI_CALL | WI_JUMP));
        if ((two_word && (info.flags3 & WI_KEEP_TARGET)) || outside(text, t)) {
            // A conditional branch out of the text keeps its address only within its reach;
            // beyond it the encoder has reported the missing target already.
            if (conditional && (t - np - 1 < -64 || t - np - 1 > 63)) continue;
        } else {
            int32_t moved = 0;
            if (!map_find(map, int32_t(t), moved)) continue;  // reported by the encoders
            target = int64_t(moved) + text.start_pc;
        }
        expected.expect(uint32_t(np), target);
    }
}

void expect_mini_body(TransferExpectations& expected, const CodeRegion& mini, uint32_t body_offset,
                      int32_t first, int32_t length, uint32_t at, uint32_t compressed_start) {
    for (int32_t d = 0; d < length; d += int32_t(instruction_step(mini.records[body_offset + d]))) {
        const WordInfo& info = mini.records[body_offset + d];
        if (!(info.flags1 & WI_BRANCH) || (info.flags2 & WI_TWO_WORD)) continue;
        const int64_t target = int64_t(at) + (mini.targets[body_offset + d] - first);
        expected.expect(at - compressed_start + uint32_t(d), target);
    }
}

void verify_transfers(const TransferExpectations& expected, const CodeRegion& compressed,
                      const InstructionModel& model) {
    // Where the program counter wraps, a relative transfer reaches its target modulo the
    // flash; a linked text's may be decoded below 0 (a jump back across word 0).
    const int64_t wrap = wrap_words(model);
    for (const ExpectedTransfer& x : expected.list) {
        const int64_t pc = int64_t(compressed.start_pc) + x.offset;
        int64_t found = -1;
        bool relative = false;
        if (x.offset < compressed.size) {
            const uint16_t w = compressed.word(x.offset);
            const uint16_t next = x.offset + 1 < compressed.size ? compressed.word(x.offset + 1) : 0;
            found = avr::transferTarget(w, next, pc);
            relative = avr::isRelativeTransfer(w) || avr::isBranch(w);
        }
        bool same = found == x.target;
        if (!same && relative && wrap != 0 && (found >= 0 || model.linked))
            same = ((found - x.target) & (wrap - 1)) == 0;
        if (same) continue;
        std::fprintf(stderr,
                     "Code Compressor self-check: the transfer at %#x reaches %#x instead of %#x.\n",
                     unsigned(pc), unsigned(found), unsigned(x.target));
        throw CompressorAbort{};
    }
}
