// Linker relaxation of the ELF link (--relax), as GNU ld 2.26 relaxes avr-gcc's objects: CALL
// and JMP become RCALL and RJMP where the target is in reach, a call before a RET becomes a
// jump, a RET after a jump that nothing can reach is deleted, and alignment records move back.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Runs ld's relaxation trips over the laid-out link until nothing changes, rewriting the
// input sections' bytes, sizes and relocations and the symbols in place, and lays the link
// out again after each trip; on devices with linker stubs it sizes and builds them, keeping
// only the stubs a target beyond 128 KB needs. Bad input is reported as an error.
void relaxCode(LinkContext& link);

}  // namespace elf
