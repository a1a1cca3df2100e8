// --print-memory-usage in ld mode: GNU ld's table of the script's memory regions, how much of
// each the link used, on standard output.
#pragma once
#include <cstdio>

#include "linker/elf/context.h"

namespace elf {

void printRegionUsage(LinkContext& link, FILE* stream);
// A size in the table as ld prints it: whole gigabytes, megabytes or kilobytes where it is
// that, else bytes (0 is whole gigabytes to ld: "0 GB").
void printRegionSize(FILE* stream, uint32_t size);

}  // namespace elf
