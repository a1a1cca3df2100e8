// What a linker script (-T) changes in the executable beyond the layout: the order of the
// non-allocated sections, which it names or leaves to ld's orphan placement.
#pragma once
#include <cstddef>

#include "linker/elf/context.h"
#include "linker/elf/debug_sections.h"
#include "linker/elf/elf_writer.h"

namespace elf {

// The non-allocated sections of the executable from first on, in ld's order for the script:
// those it names in the built-in order, the others as ld's orphans (the notes and .comment
// after the script's .comment, else after the allocated sections; the debugging sections
// last), each in the order ld meets its first input.
void orderScriptNonAllocated(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement, size_t first);

}  // namespace elf
