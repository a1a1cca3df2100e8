// The default script's output sections for DWARF after .comment, which inputs go to them, and
// which of them ld merges (DWARF's strings).
#pragma once
#include <cstddef>
#include <string>

#include "linker/elf/context.h"

namespace elf {

// The script's debugging output an input section goes to, -1 for none; the outputs are
// numbered in the script's order.
int debugOutput(const std::string& name);
size_t debugOutputCount();
const char* debugOutputName(size_t output);
// The merge group key of a non-allocated section merged in its debugging output (DWARF's
// .debug_str), NO_MERGE_KEY for any other.
constexpr int NO_MERGE_KEY = -1;
int debugMergeKey(const LinkContext& link, const InputObject& obj, size_t section);
// A DWARF input that goes to the executable unless debugging is stripped: a kept input's.
bool writtenDwarfInput(const LinkContext& link, const InputObject& obj, size_t section);

}  // namespace elf
