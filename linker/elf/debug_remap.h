// DWARF through the Code Compressor: the executable's DWARF sections, relocated for the code
// as linked, rewritten for the code as compressed (line programs re-encoded, function bounds,
// address ranges and location lists moved); what cannot be moved soundly is left out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

struct DwarfOutputBytes {
    std::string name;
    std::vector<uint8_t> data;
    bool kept = true;  // false: left out, with a note
};

// The new address of the code that began at an old address; false for an address inside
// the code that is not an instruction's (odd).
bool movedCodeAddress(const CodeMove& move, uint32_t old_address, uint32_t& moved);

// The addresses of a .debug_line's statement rows, appended to starts; false (and none) for
// a malformed one.
bool statementAddresses(const std::vector<uint8_t>& line_section, std::vector<uint32_t>& starts);

// One input's .stab entries (12 bytes each, relocated for the code as linked) moved in place
// for the compressed code: function starts, ends and the lines and blocks relative to them,
// source files' addresses. False, with the bytes unchanged, where one cannot be moved soundly
// (its code inside an instruction, or a line that now precedes its function's earlier lines).
bool moveStabs(const CodeMove& move, std::vector<uint8_t>& entries);
// The addresses of the N_SLINE entries of one input's relocated .stab, appended to starts.
void stabLineAddresses(const std::vector<uint8_t>& entries, std::vector<uint32_t>& starts);

// Rewrites the DWARF outputs for the moved code; leaves out (kept = false) what it cannot
// move, each with a note on standard error. .debug_line may change size.
void remapDwarf(const CodeMove& move, std::vector<DwarfOutputBytes>& outputs);

}  // namespace elf
