// A parsed linker script as the layout's own records (script.h): the output sections with
// their statements and memory regions. What those records cannot hold yet is refused by name
// and place, so that a script is either laid out as written or not at all.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "linker/elf/script.h"
#include "linker/elf/script_parser.h"

namespace elf {

struct ScriptLayout {
    std::deque<std::string> texts;  // the names and patterns the statements point into
    std::vector<ScriptSection> sections;  // in the order of SECTIONS
    std::vector<int> addresses;  // per section: its address expression, or -1
    std::vector<int> load_addresses;  // per section: AT(...), or -1
    std::string error;  // "file:line: ..." for the first construct that has no place here
};

// The regions are matched by name to the default scripts' (text, data, eeprom, fuse, lock,
// signature, user_signatures); sections for debugging, stabs, relocations and dynamic linking
// (which the link never makes) are left out.
ScriptLayout layoutOfScript(const ParsedScript& script);

}  // namespace elf
