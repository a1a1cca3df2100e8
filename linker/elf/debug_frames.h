// .debug_frame through the Code Compressor: each function's frame description moved with its
// code, its rows' places through the compressor's address map, and a description of each mini
// procedure, whose frame is its caller's with the return address pushed.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

// The compressed code, read for what the mini procedures push.
struct MovedCode {
    const std::vector<uint8_t>& bytes;  // .text's contents
    uint32_t base;                      // .text's address
};

// Rewrites .debug_frame, relocated for the code as linked, for the code as compressed. A
// function's description whose rows cannot follow its code goes, with a note on standard error;
// a section that cannot be read goes whole (false, with a note).
bool remapFrames(const CodeMove& move, const MovedCode& code, std::vector<uint8_t>& frames);

}  // namespace elf
