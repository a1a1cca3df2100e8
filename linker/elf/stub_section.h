// The linker stubs' section of the ELF link (avr6, avrxmega6/7): made as the input section of
// a last object, sized for every gs() target, and filled with jumps once the layout is known.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// ld's name of a gs() target: the id of the section holding it and its offset there, the
// addend left to the caller. False for a target ld makes no stub for.
bool stubKey(LinkContext& link, const InputObject& obj, uint32_t index, uint32_t& id, uint32_t& value);
// bfd's id of a section numbered `id` without the LTO plugin's ids: every plugin id taken
// before it comes in between, unless ld ran without the plugin (the ld mode without -plugin,
// as avr-gcc -fno-lto runs it).
uint32_t bfdSectionId(const LinkContext& link, uint32_t id);

// The stub object "linker stubs" with its .trampolines section, empty for now.
void addStubSection(LinkContext& link);
// Every gs() target of the placed sections gets a stub, needed or not (as ld's sizing before
// the layout has it), in the order ld's table walk gives.
void collectStubs(LinkContext& link);
// The stubs' jumps, once the layout gives their targets; a gs() relocation to a target
// beyond 128 KB takes the first stub that jumps there.
void buildStubs(LinkContext& link);

}  // namespace elf
