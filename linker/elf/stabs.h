// Stabs through the ELF link as GNU ld merges them: one .stab of every input's entries with a
// single header entry, each string once in one .stabstr, the entries of a header file an
// earlier input already gave (the same N_BINCL ... N_EINCL strings) replaced by one N_EXCL,
// and the entries of functions and variables the link left out dropped.
#pragma once
#include "linker/elf/context.h"
#include "linker/elf/debug_sections.h"
#include "linker/elf/elf_writer.h"

namespace elf {

// The plan (link.stabs), after --gc-sections: which entries stay, their string indices and
// the merged strings. An input whose stabs cannot be read is left out with a note; a string
// index past its strings is ld's error.
void planStabs(LinkContext& link);
// .stab and .stabstr, relocated and rewritten, into the image.
void addStabSections(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement);

}  // namespace elf
