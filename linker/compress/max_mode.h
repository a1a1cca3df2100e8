// The strong mode of the Code Compressor (--compress=max): candidates of every length along
// the suffix tree's edges over a token string in which calls and jumps are matched by their
// absolute target, chosen by what they save through a lazy priority queue; mini procedures
// that end in a tail jump where the occurrence ends in a call; cross-jumping of sequences
// that end in RET, RETI, IJMP, JMP or RJMP to one copy that stays in place; and one-word
// RCALL/RJMP wherever the final layout reaches, found by iterating the layout.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/compress/compressor.h"

// Exposed for tests: what the strong mode would do with [s, e] of the text.
enum class MaxKind { NONE, MINI, TAIL, CROSS };
// The kind an occurrence [s, e] may take on its own (for CROSS: as a copy that is replaced
// by a jump to another copy). Held words are not looked at.
MaxKind max_fits(CodeRegion& text, int32_t s, int32_t e);
