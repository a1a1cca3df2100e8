// The symbols the ELF link defines itself, the script's, --defsym's and --undefined's, and the
// values of symbols as relocations and outputs see them.
#pragma once
#include <cstdint>
#include <string>

#include "linker/elf/context.h"

namespace elf {

// --defsym and --undefined, before any input is read.
void startCommandLineSymbols(LinkContext& link);
// The script's region symbols, X = DEFINED(X) ? X : default, before the layout.
void defineRegionSymbols(LinkContext& link);
// A symbol the script assigns (provide: only when something refers to it and nothing defines
// it); out is the output section whose statement assigns it, -1 for none.
void defineScriptSymbol(LinkContext& link, const char* name, uint32_t value, bool provide, int out = -1);
// The value of a symbol the script assigns from DEFINED(X) ? X : default.
uint32_t scriptValue(LinkContext& link, const char* name);
// The final values of the global symbols, once the layout gives the sections' addresses.
void setSymbolAddresses(LinkContext& link);
// --defsym's values, after the layout: its expressions may name any defined symbol.
void defineCommandLineSymbols(LinkContext& link);
// The entry address as ld chooses it: -e's symbol if it is placed, else -e's text as a number,
// else _start, else where .text starts (with ld's warning for an -e that names neither).
void chooseEntry(LinkContext& link);

// The output section a defined symbol belongs to, -1 for an absolute one: its input section's,
// .bss for a common symbol, and for a script symbol the section whose statement defined it
// (also at its end: __data_end is .data's even where .bss starts; a --defsym of one symbol is
// that symbol's).
int symbolOutput(const LinkContext& link, const Global& g);

// The address of an input section (0 when it is not placed).
uint32_t sectionAddress(const LinkContext& link, int object, int section);
// The value of a relocation's symbol plus its addend; false for an undefined symbol or one in a
// section not in the output (undefined_weak: an undefined weak symbol, which counts as 0).
bool symbolAddress(const LinkContext& link, const InputObject& obj, uint32_t index, int32_t addend, uint32_t& value,
                   bool& undefined_weak);
// A symbol's name for messages: a section symbol by its section's.
std::string symbolName(const LinkContext& link, const InputObject& obj, uint32_t index);
// A common symbol whose object's COMMON section --gc-sections kept (not one of code the LTO
// plugin claimed and compiled away).
inline bool liveCommon(const LinkContext& link, const Global& g) {
    return g.state == COMMON && link.inputs.objects[size_t(g.object)].common_live && !link.inputs.objects[size_t(g.object)].ir;
}

}  // namespace elf
