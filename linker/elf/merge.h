// String and constant merging of the ELF link (SHF_MERGE sections), as GNU ld merges them:
// equal entries once per output section, strings folded into longer ones they end.
#pragma once
#include <cstdint>

#include "linker/elf/context.h"

namespace elf {

// The merge groups, each merged section's size and new contents.
void mergeSections(LinkContext& link);
// The same for DWARF's strings in their debugging outputs, once the layout (its commons) says
// which inputs' debugging sections ld keeps.
void mergeDebugStrings(LinkContext& link);
// Offset in a merged section for an offset of the original section, and the section that
// holds the entry now; other sections map to themselves.
uint32_t mergedOffset(const LinkContext& link, int object, int section, uint32_t offset, int& new_object,
                      int& new_section);

}  // namespace elf
