// The default script's debugging output sections (see debug_outputs.h).
#include "linker/elf/debug_outputs.h"

#include <cstring>
#include <iterator>

#include "linker/elf/gc.h"

namespace elf {

namespace {

// The output sections of the default script after .comment that take the debugging sections,
// in its order, with the input names each takes.
struct DebugOutput {
    const char* name;
    // Slots without a pattern are null, and debugOutput skips them.
    const char* also[3];
};
// An entry's position here is the output number that debugOutput returns and debugOutputName
// takes, so reordering entries renumbers the outputs and changes the merge keys.
const DebugOutput debug_outputs[] = {
    {".debug", {}}, {".line", {}}, {".debug_srcinfo", {}}, {".debug_sfnames", {}}, {".debug_aranges", {}},
    {".debug_pubnames", {}}, {".debug_info", {".gnu.linkonce.wi.*"}}, {".debug_abbrev", {}},
    {".debug_line", {".debug_line.*", ".debug_line_end"}}, {".debug_frame", {}}, {".debug_str", {}},
    {".debug_loc", {}}, {".debug_macinfo", {}}, {".debug_weaknames", {}}, {".debug_funcnames", {}},
    {".debug_typenames", {}}, {".debug_varnames", {}}, {".debug_pubtypes", {}}, {".debug_ranges", {}},
    {".debug_macro", {}},
};

}  // namespace

size_t debugOutputCount() { return std::size(debug_outputs); }
const char* debugOutputName(size_t k) { return debug_outputs[k].name; }

bool writtenDwarfInput(const LinkContext& link, const InputObject& obj, size_t i) {
    const elf::Section& s = obj.elf.sections[i];
    if ((s.flags & SHF_ALLOC) || s.type != SHT_PROGBITS || obj.sections[i].discarded || debugOutput(s.name) < 0)
        return false;
    return keepsNonAllocated(link, obj);
}

int debugOutput(const std::string& name) {
    // A pattern ending in * matches by prefix and any other pattern must match exactly.
    // ".debug_line.*" compares its first 12 characters, so it takes ".debug_line.x" but not
    // ".debug_line", which the entry's own name takes. A pattern must not be empty, since its last
    // character is read.
    auto matches = [&](const char* pattern) {
        const size_t n = std::strlen(pattern);
        return pattern[n - 1] == '*' ? name.compare(0, n - 1, pattern, n - 1) == 0 : name == pattern;
    };
    for (size_t k = 0; k < std::size(debug_outputs); ++k) {
        if (matches(debug_outputs[k].name)) return int(k);
        for (const char* also : debug_outputs[k].also)
            if (also && matches(also)) return int(k);
    }
    return -1;
}


int debugMergeKey(const LinkContext& link, const InputObject& obj, size_t section) {
    // ld merges no section with relocations.
    if (link.options.strip_all || link.options.strip_debug || !writtenDwarfInput(link, obj, section) ||
        (section < obj.elf.relocations.size() && !obj.elf.relocations[section].empty()))
        return NO_MERGE_KEY;
    // Output k gives the key -2 - k, which stays clear of NO_MERGE_KEY (-1): .debug_str is number
    // 10 and gets -12. writtenDwarfInput has already ruled out a name with no output.
    return -2 - debugOutput(obj.elf.sections[section].name);
}

}  // namespace elf
