// The layout of the ELF link: input sections to the script's output sections, the COMMON
// sections, and the addresses of the output sections and of their inputs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "linker/elf/context.h"

namespace elf {

// bfd's kind (SectionKind) of an input section.
uint32_t inputKind(const Section& s);
// An input's kind joins its output section's: read-only stays only while every input is.
void addKind(OutputSection& out, uint32_t kind);

// Every input section to the first statement of the default script that matches it; the rest
// are orphans (orphans.h). Sections bkwlink cannot place are reported.
void assignSections(LinkContext& link);
// The common symbols into the COMMON section of the object that owns each, in ld's order.
void allotCommons(LinkContext& link);
// The addresses of the output sections and their inputs, and the script's symbols in them.
void assignAddresses(LinkContext& link);
// ld keeps an empty output section only where the script assigns to "." in it (ALIGN): .text
// and .data; it removes the others before it sizes any (with -q: not those any input went to).
// With a linker script (-T) the linker's stub section is kept too.
bool keptEmpty(const LinkContext& link, size_t os);

// The placed inputs of output section os by the statement that took each, in placement order:
// the commons at the COMMON statement; with by_statement false (an orphan's), or for an input
// no statement took, the entry past the last statement.
std::vector<std::vector<std::pair<int, int>>> inputsByStatement(const LinkContext& link, size_t os, bool by_statement);

}  // namespace elf
