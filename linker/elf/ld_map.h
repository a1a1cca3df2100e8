// The map of the ELF link in GNU ld's format (-Map=<file>, --cref), line for line as ld 2.26
// writes it for its default avr scripts; the file names are the paths as the link found them.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// The request's map_path ("-": standard output), when it is not empty.
void writeLdMap(const LinkContext& link);

}  // namespace elf
