// The Code Compressor over the ELF link's relocated code (-O, --compress=max).
#pragma once
#include "linker/common/size_report.h"
#include "linker/elf/context.h"

namespace elf {

// Compresses the code of .text in link.contents and moves everything that points into it;
// a note on standard error where the code cannot be compressed safely, an error when the
// pass gives up. With facts, what the pass did and kept, for the size report.
void compressCode(LinkContext& link, CompressionFacts* facts = nullptr);

}  // namespace elf
