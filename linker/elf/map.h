// The map of the ELF link: the output sections with their inputs, and the defined symbols
// by address.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// <base>.map.
void writeMap(const LinkContext& link);

}  // namespace elf
