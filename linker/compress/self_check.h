// The compressor's self-check: after the compressed text is encoded, every transfer that the
// layout placed is decoded again from the new words and compared with the target it was
// meant to reach. A mismatch (a field too narrow for its distance, a wrong translation)
// gives the compression up rather than let a wrong image be written. Both modes run it.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/compress/avr_model.h"

struct ExpectedTransfer {
    uint32_t offset;  // in the compressed text
    int64_t target;   // word address the transfer must reach
};

struct TransferExpectations {
    std::vector<ExpectedTransfer> list;
    void expect(uint32_t offset, int64_t target) { list.push_back({offset, target}); }
};

// The transfers of the old text that survive, at their new positions: relative and absolute
// calls, jumps and branches, with their targets translated through the map. Targets outside
// the text keep their address; a target the map lacks has been reported by the encoders.
void expect_text_transfers(TransferExpectations& expected, const CodeRegion& text,
                           const TargetMap& map);

// The relative branches and jumps of one mini-procedure body copied from text offset first:
// they must reach the same word of the copy. mini holds the body at body_offset; the copy
// begins at word address at.
void expect_mini_body(TransferExpectations& expected, const CodeRegion& mini, uint32_t body_offset,
                      int32_t first, int32_t length, uint32_t at, uint32_t compressed_start);

// Decodes each expected transfer from the compressed words; on a mismatch prints what was
// found and gives up (CompressorAbort). Where the model's program counter wraps, relative
// transfers are compared modulo the wrap.
void verify_transfers(const TransferExpectations& expected, const CodeRegion& compressed,
                      const InstructionModel& model);
