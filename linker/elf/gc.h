// Garbage collection of the ELF link (--gc-sections), as GNU ld's: what the roots reach
// through relocations stays, with whole COMDAT groups and COMMON sections.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Marks the live input sections and COMMON sections; the roots are the KEEP sections, notes
// outside groups and --undefined's symbols.
void collectGarbage(LinkContext& link);

}  // namespace elf
