// The Code Compressor over the ELF link's relocated code (-O, --compress=max).
#pragma once
#include "linker/common/size_report.h"
#include "linker/elf/context.h"

namespace elf {

// Compresses the code of .text in link.contents and moves everything that points into it;
// a note on standard error where the code cannot be compressed safely, an error when the
// pass gives up. With facts, what the pass did and kept, for the size report.
void compressCode(LinkContext& link, CompressionFacts* facts = nullptr);

// The new address of an old flash address (the same where the code did not move).
uint32_t movedAddress(const CodeMove& move, uint32_t address);
// The new size of what spanned [address, address + size): its new extent, which holds no mini
// procedure even where it ended the code; none where it is entered in shared code.
uint32_t movedSize(const CodeMove& move, uint32_t address, uint32_t size);

}  // namespace elf
