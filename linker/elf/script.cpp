// GNU ld's default avr scripts (see script.h): the sections of ldscripts/avr*.x and their
// statements, in the script's order.
#include "linker/elf/script.h"

#include <cstring>

namespace elf {

// Builds the built-in layouts as plain data and answers questions about section names. The small
// builders make one statement each, defaultScript strings them into sections stored at their OUT_*
// positions, and scriptOrder gives the separate order in which those positions are laid out, so
// the two must change together. Statements hold bare pointers to their patterns, file globs and
// symbol names; the ones given here are string literals, and any other caller must keep the
// characters alive as long as the statement. globMatch compares a name with one such pattern,
// while unmodelledScriptSection works from its own lists.
Statement wild(std::vector<const char*> patterns, bool keep, const char* file) {
    Statement s{Statement::WILD, std::move(patterns), file, keep, nullptr};
    return s;
}
// PROVIDE in ld defines the symbol only when something refers to it and no input defines it,
// unlike the plain assignment sym makes.
Statement provide(const char* name) { return Statement{Statement::PROVIDE, {}, nullptr, false, name}; }

namespace {
Statement sym(const char* name) { return Statement{Statement::SYMBOL, {}, nullptr, false, name}; }
Statement align2() { return Statement{Statement::ALIGN2, {}, nullptr, false, nullptr}; }
}  // namespace

// The output sections of ldscripts/avr*.x, indexed by OUT_*: the classic cores share one
// layout; avrtiny.x (tiny) has .rodata in its own section at ADDR(.text) + SIZEOF(.text) +
// __RODATA_PM_OFFSET__ loaded after .text, .config instead of .fuse, and no .eeprom or
// .user_signatures. A section of the other layout is only a name here (scriptOrder leaves it
// out).
std::vector<ScriptSection> defaultScript(bool tiny) {
    // The sections must be pushed in exactly the order of the OUT_* enumerators, since the
    // position in this vector is the index. Both layouts therefore yield eleven entries, whichever
    // sections they really have.
    std::vector<ScriptSection> script;
    // Holds the place of a section the chosen layout lacks, with no statements and the default
    // region. Without it every later section would move down one index.
    auto absent = [](const char* name) { return ScriptSection{name, {}}; };
    ScriptSection text{".text", {}, REGION_TEXT};
    auto& t = text.statements;
    // In ld an input section goes to the first statement that matches it, so the order below is
    // part of the layout. The second line of such a pair is the script's KEEP form, which guards
    // sections from --gc-sections.
    t.push_back(wild({".vectors"}));
    t.push_back(wild({".vectors"}, true));
    t.push_back(wild({".progmem.gcc*"}));
    t.push_back(align2());
    t.push_back(sym("__trampolines_start"));
    t.push_back(wild({".trampolines"}));
    t.push_back(wild({".trampolines*"}));
    t.push_back(sym("__trampolines_end"));
    // The two archive-specific statements must come before the general .progmem* below, which
    // matches .progmem.data from any file and would otherwise take these sections first.
    t.push_back(wild({".progmem.data"}, false, "*libprintf_flt.a"));
    t.push_back(wild({".progmem.data"}, false, "*libc.a"));
    t.push_back(wild({".progmem*"}));
    // Data in flash may have an odd size, while AVR instructions are 16-bit words, so the address
    // is made even again before the code that follows.
    t.push_back(align2());
    t.push_back(wild({".jumptables"}));
    t.push_back(wild({".jumptables*"}));
    t.push_back(wild({".lowtext"}));
    t.push_back(wild({".lowtext*"}));
    // A boundary symbol gets its value from its place in the list: the start and end symbols must
    // stay on either side of the plain statement they enclose.
    t.push_back(sym("__ctors_start"));
    t.push_back(wild({".ctors"}));
    t.push_back(sym("__ctors_end"));
    t.push_back(sym("__dtors_start"));
    t.push_back(wild({".dtors"}));
    t.push_back(sym("__dtors_end"));
    t.push_back(wild({".ctors"}, true));
    t.push_back(wild({".dtors"}, true));
    static const char* const init[] = {".init0", ".init1", ".init2", ".init3", ".init4",
                                       ".init5", ".init6", ".init7", ".init8", ".init9"};
    // The startup pieces run by falling from one into the next, so they are placed in ascending
    // number.
    for (const char* name : init) {
        t.push_back(wild({name}));
        t.push_back(wild({name}, true));
    }
    t.push_back(wild({".text"}));
    t.push_back(align2());
    t.push_back(wild({".text.*"}));
    t.push_back(align2());
    // The exit code is the mirror image: .fini9 comes first and .fini0 last.
    static const char* const fini[] = {".fini9", ".fini8", ".fini7", ".fini6", ".fini5",
                                       ".fini4", ".fini3", ".fini2", ".fini1", ".fini0"};
    for (const char* name : fini) {
        t.push_back(wild({name}));
        t.push_back(wild({name}, true));
    }
    t.push_back(sym("_etext"));
    script.push_back(std::move(text));

    // The section has its addresses in the data region but its load image in the text region, from
    // where the startup code copies it to RAM.
    ScriptSection data{".data", {}, REGION_DATA, REGION_TEXT};
    auto& d = data.statements;
    d.push_back(provide("__data_start"));
    d.push_back(wild({".data"}));
    d.push_back(wild({".data*"}));
    d.push_back(wild({".gnu.linkonce.d*"}));
    ScriptSection rodata{".rodata", {}, REGION_DEFAULT, REGION_TEXT};
    // The same three read-only patterns go either into .rodata of its own (tiny) or straight into
    // .data. As r may refer to data's statements, they must be added before the closing alignment
    // and _edata, and before data is moved into the script.
    auto& r = tiny ? rodata.statements : d;
    r.push_back(wild({".rodata"}));
    r.push_back(wild({".rodata*"}));
    r.push_back(wild({".gnu.linkonce.r*"}));
    d.push_back(align2());
    d.push_back(sym("_edata"));
    d.push_back(provide("__data_end"));
    script.push_back(std::move(data));

    ScriptSection bss{".bss", {}, REGION_DATA};
    bss.statements.push_back(provide("__bss_start"));
    bss.statements.push_back(wild({".bss"}));
    bss.statements.push_back(wild({".bss*"}));
    // Common symbols are placed between __bss_start and __bss_end, so the range those symbols mark
    // covers them too.
    bss.statements.push_back(Statement{Statement::COMMON_SYMBOLS, {}, nullptr, false, nullptr});
    bss.statements.push_back(provide("__bss_end"));
    script.push_back(std::move(bss));

    ScriptSection noinit{".noinit", {}, REGION_DATA};
    noinit.statements.push_back(provide("__noinit_start"));
    noinit.statements.push_back(wild({".noinit*"}));
    noinit.statements.push_back(provide("__noinit_end"));
    noinit.statements.push_back(sym("_end"));
    noinit.statements.push_back(provide("__heap_start"));
    script.push_back(std::move(noinit));

    ScriptSection eeprom{".eeprom", {}, REGION_EEPROM};
    eeprom.statements.push_back(wild({".eeprom*"}, true));
    eeprom.statements.push_back(sym("__eeprom_end"));
    // eeprom is moved from only when the layout has it; on tiny the filled section is simply
    // dropped and a placeholder takes its index.
    script.push_back(tiny ? absent(".eeprom") : std::move(eeprom));

    ScriptSection fuse{".fuse", {}, REGION_FUSE};
    fuse.statements.push_back(wild({".fuse"}, true));
    fuse.statements.push_back(wild({".lfuse"}, true));
    fuse.statements.push_back(wild({".hfuse"}, true));
    fuse.statements.push_back(wild({".efuse"}, true));
    script.push_back(tiny ? absent(".fuse") : std::move(fuse));
    ScriptSection lock{".lock", {}, REGION_LOCK};
    lock.statements.push_back(wild({".lock*"}, true));
    script.push_back(std::move(lock));
    ScriptSection signature{".signature", {}, REGION_SIGNATURE};
    signature.statements.push_back(wild({".signature*"}, true));
    script.push_back(std::move(signature));
    ScriptSection user{".user_signatures", {}, REGION_USER_SIGNATURES};
    user.statements.push_back(wild({".user_signatures*"}, true));
    script.push_back(tiny ? absent(".user_signatures") : std::move(user));
    // Filled far above together with .data, but pushed only here because OUT_RODATA comes after
    // OUT_USER_SIGNATURES.
    script.push_back(tiny ? std::move(rodata) : absent(".rodata"));
    ScriptSection config{".config", {}, REGION_FUSE};
    config.statements.push_back(wild({".config*"}, true));
    script.push_back(tiny ? std::move(config) : absent(".config"));
    return script;
}

// The order differs from the index order: on tiny OUT_RODATA, index 9, is second, right after
// .text. An index missing from the list is one for which defaultScript made only a placeholder.
std::vector<int> scriptOrder(bool tiny) {
    if (tiny) return {OUT_TEXT, OUT_RODATA, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_LOCK, OUT_SIGNATURE, OUT_CONFIG};
    return {OUT_TEXT, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_EEPROM, OUT_FUSE, OUT_LOCK, OUT_SIGNATURE, OUT_USER_SIGNATURES};
}

// Prefixes catch whole families, so .debug also covers .debug_info and .stab covers .stabstr. The
// other names must match exactly: .comment is found, .comment.x is not.
bool unmodelledScriptSection(const std::string& name) {
    static const char* const prefixes[] = {".rel.", ".rela.", ".stab", ".debug", ".gnu.version", ".gnu.linkonce.wi."};
    static const char* const names[] = {".hash", ".dynsym", ".dynstr", ".comment", ".note.gnu.build-id", ".line"};
    for (const char* p : prefixes)
        if (name.compare(0, std::strlen(p), p) == 0) return true;
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// The whole text must match, not just its start: .text.* accepts .text.main but not .text, and the
// pattern .text does not accept .text.main.
bool globMatch(const char* pattern, const char* text) {
    while (*pattern) {
        if (*pattern == '*') {
            ++pattern;
            if (!*pattern) return true;
            // Tries the rest of the pattern at each position the star could stop at, backing up by
            // recursion when a later part fails.
            for (const char* t = text; *t; ++t)
                if (globMatch(pattern, t)) return true;
            // The last try lets the star take all the remaining text; it succeeds only if the rest
            // of the pattern is stars.
            return globMatch(pattern, text + std::strlen(text));
        }
        // At the end of the text this compares with the terminating zero and returns false, so
        // neither pointer runs past its string.
        if (*pattern != *text) return false;
        ++pattern;
        ++text;
    }
    return *text == 0;
}

}  // namespace elf
