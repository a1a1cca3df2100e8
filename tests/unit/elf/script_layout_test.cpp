// binutils' installed avr scripts, parsed and turned into the layout's records, are the
// built-in default layouts statement for statement; what those records cannot hold is refused.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "linker/elf/script_layout.h"

namespace {

using namespace elf;

// Flattens one section into text so that two layouts can be compared as strings and a failure
// shows the differing lines. A kept statement of kind 0 with the pattern .vectors becomes "  0
// keep .vectors". The file and symbol pointers may be null and are tested first, since building a
// std::string from null is undefined. A field not written out here is not compared, so a new one
// in Statement has to be added.
std::string describe(const ScriptSection& s) {
    std::string text = std::string(s.name) + " >" + std::to_string(s.region) + " AT>" + std::to_string(s.lma_region) + "\n";
    for (const Statement& st : s.statements) {
        text += "  " + std::to_string(int(st.kind)) + (st.keep ? " keep" : "") + (st.file ? std::string(" ") + st.file + ":" : "");
        for (const char* p : st.patterns) text += std::string(" ") + p;
        if (st.symbol) text += std::string(" ") + st.symbol;
        text += "\n";
    }
    return text;
}

TEST(ScriptLayoutTest, InstalledScriptsAreTheBuiltInLayouts) {
    const std::filesystem::path dir = "/usr/lib/avr/lib/ldscripts";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "binutils-avr's scripts are not installed";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // avrxmega3's script has .rodata in flash, a layout not built in yet.
        if (entry.path().extension() != ".x" || entry.path().stem() == "avrxmega3") continue;
        const bool tiny = entry.path().stem() == "avrtiny";
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const ParsedScript parsed = parseScript(entry.path().string(), text.str(), nullptr);
        ASSERT_EQ(parsed.error, "");
        const ScriptLayout layout = layoutOfScript(parsed);
        EXPECT_EQ(layout.error, "") << entry.path();
        std::string expected, actual;
        const std::vector<ScriptSection> builtin = defaultScript(tiny);
        // scriptOrder gives positions in the built-in vector, so the expected text follows output
        // order and not the order of that vector. The script's own sections are taken as they
        // come, which makes a section in the wrong place fail just as a wrong statement does.
        for (int os : scriptOrder(tiny)) expected += describe(builtin[size_t(os)]);
        for (const ScriptSection& s : layout.sections) actual += describe(s);
        EXPECT_EQ(actual, expected) << entry.path();
        ++checked;
    }
    // Without a minimum, a directory with no matching script would pass with nothing compared.
    EXPECT_GE(checked, 17);
}

TEST(ScriptLayoutTest, WhatTheRecordsCannotHoldIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"SECTIONS {\n /DISCARD/ : { *(.comment) }\n}\n", "s.ld:2: /DISCARD/ is not supported in a linker script yet"},
        {"SECTIONS {\n .text : {\n  *(.text)\n  . = . + 2;\n } > text\n}\n",
         "s.ld:4: an assignment of an expression other than \".\" (or \". = ALIGN(2)\") is not supported in a linker script yet"},
        {"SECTIONS {\n .text : { crt1.o(.text) }\n}\n",
         "s.ld:2: a file pattern other than \"*\" or \"archive:*\" is not supported in a linker script yet"},
        {"SECTIONS {\n .text : { *(.te?t) }\n}\n", "s.ld:2: the section pattern \".te?t\" is not supported in a linker script yet"},
        {"SECTIONS {\n .text : { *(.text) } > flash\n}\n", "s.ld:2: a memory region of another name is not supported in a linker script yet"},
        {"SECTIONS {\n .text : { *(.text) LONG(0) }\n}\n", "s.ld:2: this statement is not supported in a linker script yet"},
        {"SECTIONS {\n .text : { *(.text) } =0xff\n}\n", "s.ld:2: this output section's attributes is not supported in a linker script yet"},
    };
    for (const auto& [text, message] : cases) {
        const ParsedScript parsed = parseScript("s.ld", text, nullptr);
        // Shows that the refusal comes from layoutOfScript and not from the parser.
        ASSERT_EQ(parsed.error, "") << text;
        EXPECT_EQ(layoutOfScript(parsed).error, message) << text;
    }
}

}  // namespace
