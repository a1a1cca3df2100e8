// The debugging sections of the ELF executable as GNU ld writes them: the default script's
// DWARF output sections with each input at its alignment and DWARF's strings merged, the
// stabs (stabs.h) before .comment, and the relocations of every non-allocated input applied.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "linker/elf/context.h"
#include "linker/elf/debug_outputs.h"
#include "linker/elf/elf_writer.h"

namespace elf {

// Where the non-allocated input sections went: (object, section) -> image section and offset.
struct NonAllocatedPlacement {
    std::map<std::pair<int, uint32_t>, std::pair<int, uint32_t>> at;
    std::vector<std::pair<int, uint32_t>> relocated;  // to relocate, in placing order
    std::map<int, std::vector<int>> objects;  // image section -> the objects with an input in it, in order
};

// False where the executable carries no debugging information: -s, -S.
bool writesDebugging(const LinkContext& link);

// The DWARF output sections, after .comment and the notes. A debugging input whose
// relocations cannot be applied leaves every DWARF section out, with a note.
void addDwarfSections(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement);
// The relocations of one placed non-allocated input, applied to its bytes at data: a symbol
// of a section that is not in the output clears the field, as ld does. place: data's offset
// in its output section.
void relocateNonAllocatedInput(const LinkContext& link, const NonAllocatedPlacement& placement, int object,
                               uint32_t section, uint8_t* data, uint32_t place);
// Every input of placement.relocated.
void relocateNonAllocated(const LinkContext& link, ElfImage& image, const NonAllocatedPlacement& placement);
// The addresses where the kept inputs' DWARF line programs start a statement and their stabs
// a line, as linked; none from a malformed line program.
std::vector<uint32_t> lineStarts(const LinkContext& link);

}  // namespace elf
