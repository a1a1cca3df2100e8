// The value of a linker script expression as GNU ld computes it: 64-bit, unsigned but for
// '/' and '%', ALIGN relative to the location counter. What the expression names (symbols,
// output sections, memory regions) comes from the caller's lookups.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "linker/elf/script_parser.h"

namespace elf {

struct ScriptSectionFacts {
    uint64_t address = 0, load_address = 0, size = 0, align = 1;
};

// What an expression may ask of the link at the point it is evaluated. A lookup that answers
// false: not defined (DEFINED gives 0; a use of the value is an error).
struct ScriptEvalLookups {
    bool dot_valid = false;  // inside SECTIONS
    uint64_t dot = 0;
    std::function<bool(const std::string& symbol, uint64_t& value)> symbol;
    std::function<bool(const std::string& section, ScriptSectionFacts& facts)> section;
    std::function<bool(const std::string& region, uint64_t& origin, uint64_t& length)> region;
    uint64_t max_page_size = 1, common_page_size = 1, sizeof_headers = 0;
};

struct ScriptValue {
    bool ok = false;
    uint64_t value = 0;
    std::string error;  // "file:line: message" as ld words it
};

ScriptValue evaluateScriptExpr(const ParsedScript& script, int expr, const ScriptEvalLookups& lookups);

}  // namespace elf
