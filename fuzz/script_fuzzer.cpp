// The linker script parser. Input: a script; the parts after "\n%%\n" lines are the files it
// may INCLUDE, named "1", "2", ... (any other name cannot be opened; "0" is the script itself).
// Every parse must end, and a parse that succeeds must leave a consistent syntax record.
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "linker/elf/script_parser.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Every index the record holds points into it.
void checkRecord(const elf::ParsedScript& s) {
    const int count = int(s.exprs.size());
    auto valid = [&](int e, bool optional) { require(optional ? e >= -1 && e < count : e >= 0 && e < count); };
    for (int e = 0; e < count; ++e)
        for (int a : s.exprs[size_t(e)].args) require(a >= 0 && a < e);  // operands come first: no cycle
    for (const elf::ScriptRegion& r : s.regions) {
        valid(r.origin, false);
        valid(r.length, false);
    }
    for (const elf::ScriptCommand& c : s.commands) {
        require(c.place.file >= 0 && size_t(c.place.file) < s.files.size() && c.place.line >= 1);
        valid(c.expr, true);
        if (c.kind == elf::ScriptCommand::ASSIGNMENT) valid(c.assignment.expr, false);
        const elf::ScriptOutputSection& o = c.section;
        for (int e : {o.address, o.lma, o.align, o.subalign, o.fill}) valid(e, true);
        for (const elf::ScriptStatement& st : o.statements) {
            valid(st.expr, true);
            if (st.kind == elf::ScriptStatement::ASSIGNMENT) valid(st.assignment.expr, false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size);
    if (parts.empty()) return 0;
    const elf::ScriptOpener open = [&](const std::string& name, std::string& shown, std::string& text,
                                       std::string& message) {
        char* end = nullptr;
        const unsigned long index = std::strtoul(name.c_str(), &end, 10);
        if (name.empty() || *end || index >= parts.size()) {
            message = "No such file or directory";
            return false;
        }
        shown = name;
        text = std::string(parts[index]);
        return true;
    };
    const elf::ParsedScript script = elf::parseScript("0", std::string(parts[0]), open);
    if (script.error.empty()) checkRecord(script);
    else require(script.error.find(':') != std::string::npos);
    return 0;
}
