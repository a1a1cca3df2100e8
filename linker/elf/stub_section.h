// The linker stubs' section of the ELF link (avr6, avrxmega6/7): made as the input section of
// a last object, sized for every gs() target, and filled with jumps once the layout is known.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// The stub object "linker stubs" with its .trampolines section, empty for now.
void addStubSection(LinkContext& link);
// Every gs() target of the placed sections gets a stub, needed or not (as ld's sizing before
// the layout has it), in the order ld's table walk gives.
void collectStubs(LinkContext& link);
// The stubs' jumps, once the layout gives their targets; a gs() relocation to a target
// beyond 128 KB takes the first stub that jumps there.
void buildStubs(LinkContext& link);

}  // namespace elf
