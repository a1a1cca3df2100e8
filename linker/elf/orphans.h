// Orphan sections of the ELF link: the input sections the default script does not name,
// placed as GNU ld places them.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Every live input section without an output section gets one: an orphan output of its name
// or a new one after the last output section of its kind; the script's order takes them in.
void placeOrphans(LinkContext& link);

}  // namespace elf
