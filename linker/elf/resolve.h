// Symbol resolution of the ELF link, as each object is loaded: the global symbol table, and
// GNU ld's rules for weak and common symbols, COMDAT groups and --wrap.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

// Whether the global's definition (or common) is one of code the LTO plugin claimed.
bool ownedByIr(const LinkContext& link, const Global& g);
// The global of that name; with create, made (undefined) when there is none, else -1.
int lookup(LinkContext& link, std::string_view name, bool create);
// --wrap=<symbol>: an undefined reference to symbol is one to __wrap_<symbol>, and one to
// __real_<symbol> is one to symbol, as ld has it (a --defsym expression's names too). True
// with `wrapped` set when the name changes.
bool wrapName(const LinkContext& link, const std::string& name, std::string& wrapped);
// Adds an object to the link and resolves its symbols against the others'. opened_ids: the
// section ids bfd gave an archive member it opened before loading it (see stubs.h). ir: the
// symbols of a file the LTO plugin claimed (lto_plugin.h).
void loadObject(LinkContext& link, Object&& object, std::vector<uint32_t>* opened_ids = nullptr, bool ir = false);

}  // namespace elf
