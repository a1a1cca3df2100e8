// The ELF link's messages in both of its forms, one helper per message: bkwlink's own, and GNU
// ld's (the ld mode), whose "file: In function" locations collect2 and IDEs parse.
#pragma once
#include <cstdint>
#include <string>

#include "linker/elf/context.h"

namespace elf {

// A relocation whose value does not fit; ld words a field it cannot write at all (an odd address,
// an I/O port out of range) as an internal range warning, which bkwlink still counts as an error.
enum class RelocProblem { TRUNCATED, OUT_OF_RANGE };

// An unresolved reference from offset in an input section.
void undefinedReference(const LinkContext& link, const InputObject& obj, uint32_t section, uint32_t offset, int global,
                        const std::string& name);
// A second strong definition of a global: obj's symbol `index` against the one already defined.
void multipleDefinition(const LinkContext& link, const InputObject& obj, uint32_t index, const Global& first);
// --warn-common (ld mode): a common symbol of obj's meets what the global already is (a common,
// or a strong definition), or obj's definition meets the global's common; the sizes decide
// among the commons. Worded as ld words it, two lines: the new one's, then where the other is.
enum class CommonMeeting { DEFINITION_OVER_COMMON, COMMON_UNDER_DEFINITION, COMMON_OVER_COMMON };
void commonWarning(const LinkContext& link, const InputObject& obj, const Global& global, CommonMeeting meeting,
                   uint32_t new_size);
// ld mode: a strong definition of another size replaces the global's common (sizes both known).
void symbolSizeChanged(const LinkContext& link, const InputObject& obj, const Global& common, uint32_t new_size);
// own_text: bkwlink's whole message; the ld form is made from the relocation.
void relocationProblem(const LinkContext& link, const InputObject& obj, uint32_t section, const Rela& rel,
                       const char* reloc_name, RelocProblem problem, const std::string& own_text);
// A library (-l<name>) or an input file that cannot be found or opened; os_error: errno.
void libraryNotFound(const LinkContext& link, const std::string& name);
void inputNotOpened(const LinkContext& link, const std::string& path, const std::string& own_reason, int os_error);
// A section outside its memory region, by the address it reached (a section with an address
// of its own) or once per region; then by how much the region overflowed. Two loaded sections
// whose load addresses overlap (the later by load address first), each by its first and last byte.
void sectionNotInRegion(const LinkContext& link, const std::string& section, const char* region, uint64_t address);
void sectionWillNotFit(const LinkContext& link, const std::string& section, const char* region);
void regionOverflowed(const LinkContext& link, const char* region, long bytes);
void loadAddressesOverlap(const LinkContext& link, const std::string& section, uint64_t start, uint64_t end,
                          const std::string& previous, uint64_t previous_start, uint64_t previous_end);
// An input -q (--emit-relocs) cannot keep the relocations of as ld keeps them: the link fails.
void emitRelocsUnsupported(const LinkContext& link, const std::string& text);

}  // namespace elf
