// Reading the inputs of the ELF link: the start-up object, the command line's objects and
// archives, and the default libraries, with GNU ld's rule for which archive members it loads.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// The start-up object, the command line's inputs (an archive searched where it stands) and
// the default libraries as one group. False when the link cannot go on (reported).
bool loadInputs(LinkContext& link);

}  // namespace elf
