// The Code Compressor's mini procedures as functions of the compressed executable: their
// names, which no source can spell, and their local FUNC symbols.
#pragma once
#include <string>
#include <vector>

#include "linker/elf/context.h"
#include "linker/elf/elf_writer.h"

namespace elf {

// The k-th mini procedure's name (from 0, in address order): "<created procedure 1>" on,
// after the text-module link's map, which calls them the created procedures.
std::string miniProcedureName(size_t k);

// Behind a nameless file symbol, a local FUNC symbol with its size for each mini procedure
// in text_section; nothing where the compressor made none.
void appendMiniProcedureSymbols(const CodeMove& move, int text_section, std::vector<ElfImage::Symbol>& symbols);

}  // namespace elf
