// --print-memory-usage in ld mode: GNU ld's table of the script's memory regions, how much of
// each the link used, on standard output.
#pragma once
#include <cstdio>

#include "linker/elf/context.h"

namespace elf {

void printRegionUsage(LinkContext& link, FILE* stream);

}  // namespace elf
