// Which call targets of the text a mini procedure may call: a callee that never reads or
// writes the stack pointer, never pops more than it pushed and returns with its pushes gone
// sees nothing above its own return address, so the mini procedure's return address there
// changes nothing it does. Calls it makes must be such callees too.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/compress/avr_model.h"

// Per text offset: 1 where a direct call into the text lands on a callee of that kind.
// Any flow the model cannot follow (an indirect jump or call, a target outside the text, a
// return from interrupt, paths that meet with different pushes) makes the callee unsafe.
std::vector<uint8_t> stack_blind_callees(const CodeRegion& text);
