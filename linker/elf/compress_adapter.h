// The Code Compressor over the ELF link's relocated code (-O, --compress=max).
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Compresses the code of .text in link.contents and moves everything that points into it;
// a note on standard error where the code cannot be compressed safely, an error when the
// pass gives up.
void compressCode(LinkContext& link);

}  // namespace elf
