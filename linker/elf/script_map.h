// GNU ld's map of a link laid out by a linker script (-T): its memory regions, then its
// statements in order as ld walks them, with the values the final layout gave them.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "linker/elf/context.h"

namespace elf {

// What the map of the built-in layout prints the same way for a script's.
struct ScriptMapLines {
    // An output section's inputs, each with its symbols, after a fill (of the pattern given) up
    // to it; dot moves past them.
    std::function<void(const OutputSection& section, const std::vector<std::pair<int, int>>& inputs, uint32_t& dot,
                       const std::string& fill)>
        inputs;
    // The command line's inputs as ld loaded them ("LOAD x.o").
    std::function<void()> loads;
    // A section of the script with no output: its statements' lines, its non-allocated inputs.
    std::function<void(const ScriptOutputSection& command, const std::vector<std::string>& statement_lines)> unplaced;
};

void scriptMemoryConfiguration(const LinkContext& link, std::string& out);
void scriptMemoryMap(const LinkContext& link, std::string& out, const ScriptMapLines& lines);

// An expression as ld prints it: constant parts folded, each operation in parentheses.
std::string scriptExprText(const ParsedScript& script, int expr);

}  // namespace elf
