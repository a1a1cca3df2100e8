// A link laid out by a linker script (-T, --script): the script's output sections in its
// order, its memory regions, input patterns, symbol assignments, fill and assertions, as GNU
// ld lays them out; the passes of the built-in layout call in here when a script is given.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

inline bool scriptedLink(const LinkContext& link) { return link.layout.scripted.parsed != nullptr; }

// Before the inputs are read: what the script refuses outright (reported), the symbols it
// assigns defined from the start (no archive member is pulled for them, as with --defsym) and
// ENTRY's symbol undefined from the start, as -e's. False when the link cannot go on.
bool startScriptLink(LinkContext& link);
// The script's output sections, and each input section to the first statement that matches it
// (KEEP marks it wherever one matches; /DISCARD/ drops it).
void assignScriptSections(LinkContext& link);
// The addresses: the script evaluated over the sections again until nothing moves, then once
// more with its errors reported (undefined symbols, assertions, a symbol that never settles).
void assignScriptAddresses(LinkContext& link);
// The region checks of ld for the script's regions (see checkRegions).
bool checkScriptRegions(LinkContext& link);
// ld's --print-memory-usage table for the script's regions.
void printScriptRegionUsage(const LinkContext& link, FILE* stream);
// The fill of the gaps and the data statements of an output section, before its inputs go in.
void writeScriptBytes(const LinkContext& link, size_t os, std::vector<uint8_t>& bytes);

}  // namespace elf
