// Garbage collection of the ELF link (--gc-sections), as GNU ld's: what the roots reach
// through relocations stays, with whole COMDAT groups and COMMON sections.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Marks the live input sections and COMMON sections; the roots are the KEEP sections, notes
// outside groups and --undefined's symbols.
void collectGarbage(LinkContext& link);

// Whether the object keeps its non-allocated sections (.comment, debugging): under
// --gc-sections only when one of its allocated sections or its commons stays, as ld has it.
bool keepsNonAllocated(const LinkContext& link, const InputObject& obj);

// --print-gc-sections: ld's "Removing unused section" line for each input section (and
// COMMON) the collection dropped, in input order.
void printGcSections(const LinkContext& link);

}  // namespace elf
