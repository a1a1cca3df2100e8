// GNU ld's default avr scripts as data: the memory regions, the output sections and their
// placement statements (ldscripts/avr*.x), and the matching of input section names to the
// script's patterns.
#pragma once
#include <string>
#include <vector>

namespace elf {

// The memory regions of the scripts' MEMORY command; the tiny core's config region is where
// the others have fuse. REGION_DEFAULT: ld's "*default*" (a section with its own address).
enum Region { REGION_DEFAULT = -1, REGION_TEXT, REGION_DATA, REGION_EEPROM, REGION_FUSE, REGION_LOCK,
              REGION_SIGNATURE, REGION_USER_SIGNATURES, REGION_COUNT };

// One placement statement of the script.
// A linker script's (-T) statements are its own (SCRIPT: an assignment, data, fill or
// assertion); source is the statement's index in its output section's command, which its
// WILD statements match by too.
struct Statement {
    enum Kind { WILD, ALIGN2, SYMBOL, PROVIDE, COMMON_SYMBOLS, SCRIPT } kind;
    std::vector<const char*> patterns;
    const char* file = nullptr;  // "*libc.a" etc.
    bool keep = false;
    const char* symbol = nullptr;
    int source = -1;
    bool assigns_dot = false;  // SCRIPT: an assignment to "." (ld keeps the section then)
};

struct ScriptSection {
    const char* name;
    std::vector<Statement> statements;
    int region = REGION_DEFAULT;
    int lma_region = REGION_DEFAULT;
};

// The statements an orphan's output section is made of.
Statement wild(std::vector<const char*> patterns, bool keep = false, const char* file = nullptr);
Statement provide(const char* name);

enum { OUT_TEXT, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_EEPROM, OUT_FUSE, OUT_LOCK, OUT_SIGNATURE, OUT_USER_SIGNATURES,
       OUT_RODATA, OUT_CONFIG };

// The output sections of ldscripts/avr*.x, indexed by OUT_* (see script.cpp).
std::vector<ScriptSection> defaultScript(bool tiny);
// The script's output sections in the order of its SECTIONS command.
std::vector<int> scriptOrder(bool tiny);
// The script's sections for dynamic linking, relocations, stabs, comments and debugging, which
// bkwlink does not make: an allocated input of such a name would go there.
bool unmodelledScriptSection(const std::string& name);
// fnmatch for the patterns of the script: '*' and literal characters.
bool globMatch(const char* pattern, const char* text);

}  // namespace elf
