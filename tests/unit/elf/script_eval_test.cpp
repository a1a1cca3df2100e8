// Linker script expressions valued as avr-ld 2.26 values them (each case checked with
// "x = <expression>;" in a script and nm), and the MEMORY of binutils' own avr scripts.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "linker/elf/devices.h"
#include "linker/elf/script_eval.h"
#include "linker/elf/target.h"

namespace {

using namespace elf;

// Wraps the expression in a one-line assignment, so the errors expected below that carry a
// position start with e.x:1. A text that does not parse fails the test and yields a default
// ScriptValue, which keeps commands[0] from being read after a failed parse. The assignment holds
// only an index into the script's expressions, so the evaluator needs the ParsedScript as well.
ScriptValue valueOf(const std::string& text, const ScriptEvalLookups& lookups) {
    const ParsedScript s = parseScript("e.x", "x = " + text + ";", nullptr);
    EXPECT_EQ(s.error, "") << text;
    if (!s.error.empty()) return {};
    return evaluateScriptExpr(s, s.commands[0].assignment.expr, lookups);
}

// Fixed facts for the cases to refer to. The counter is 3 past __boot and off a 0x100 boundary, so
// ALIGN(0x100) has to move it from 0x7e03 to 0x7f00. Each lookup returns false for a name it does
// not know; DEFINED(nope) and the undefined-name errors depend on that.
ScriptEvalLookups sampleLink() {
    ScriptEvalLookups l;
    l.dot_valid = true;
    l.dot = 0x7e03;
    l.symbol = [](const std::string& name, uint64_t& v) {
        if (name != "__boot") return false;
        v = 0x7e00;
        return true;
    };
    l.section = [](const std::string& name, ScriptSectionFacts& f) {
        if (name != ".data") return false;
        // As the cases read them: address, load address, size, alignment. ADDR + SIZEOF is
        // 0x800100 + 0x12 = 0x800112.
        f = ScriptSectionFacts{0x800100, 0x1f0, 0x12, 2};
        return true;
    };
    l.region = [](const std::string& name, uint64_t& origin, uint64_t& length) {
        if (name != "text") return false;
        origin = 0x7e00;
        length = 0x200;
        return true;
    };
    return l;
}

TEST(ScriptEvalTest, ValuesAsLdComputesThem) {
    // Results are unsigned 64-bit, so -7 % 3, which is -1, is expected as all ones; the same
    // pattern makes -1 < 0 false and lets -1 win MAX(-1, 2). Grouping counts too: 1 + 2 * 3 << 1 |
    // 1 goes 7, 14, 15, and the nested conditional gives 2 only when grouped to the right, 4
    // otherwise.
    const std::pair<const char*, uint64_t> cases[] = {
        // ld divides signed and compares unsigned.
        {"-7 % 3", ~uint64_t(0)}, {"-8 / 2", uint64_t(0) - 4}, {"-1 < 0", 0}, {"MAX(-1, 2)", ~uint64_t(0)},
        {"LOG2CEIL(5)", 3}, {"LOG2CEIL(0)", 0}, {"LOG2CEIL(1)", 0}, {"ALIGN(10, 3)", 12},
        {"CONSTANT(MAXPAGESIZE)", 1}, {"!5", 0}, {"3 && 0", 0}, {"2 || 0", 1}, {"1 ? 2 : 3 ? 4 : 5", 2},
        {"1 + 2 * 3 << 1 | 1", 15}, {"(1 + 2) * 3", 9}, {"~0 >> 60", 15}, {"7 & 3 ^ 1", 2},
        // The link's names: the location counter, symbols, sections, regions.
        {"ALIGN(0x100)", 0x7f00}, {". - __boot", 3}, {"DEFINED(__boot) ? 1 : 2", 1}, {"DEFINED(nope)", 0},
        {"ADDR(.data) + SIZEOF(.data)", 0x800112}, {"LOADADDR(.data)", 0x1f0}, {"ALIGNOF(.data)", 2},
        {"ORIGIN(text) + LENGTH(text) - 2", 0x7ffe}, {"MIN(ABSOLUTE(.), 16)", 16},
        {"ASSERT(1, \"fits\")", 1},
    };
    const ScriptEvalLookups link = sampleLink();
    for (const auto& [text, value] : cases) {
        const ScriptValue v = valueOf(text, link);
        EXPECT_TRUE(v.ok) << text << ": " << v.error;
        EXPECT_EQ(v.value, value) << text;
    }
}

TEST(ScriptEvalTest, ErrorsAsLdWordsThem) {
    // Division errors have no colon after the line number, undefined names do, and a failed ASSERT
    // gives its message alone. That case fails because the counter, 0x7e03, is not below 0x7e00.
    const std::pair<const char*, const char*> cases[] = {
        {"1 / 0", "e.x:1 / by zero"},
        {"1 % 0", "e.x:1 % by zero"},
        {"ADDR(.nope)", "e.x:1: undefined section `.nope' referenced in expression"},
        {"b + 1", "e.x:1: undefined symbol `b' referenced in expression"},
        {"ORIGIN(flash)", "e.x:1: undefined MEMORY region `flash' referenced in expression"},
        {"ASSERT(. < 0x7e00, \"boot loader too big\")", "boot loader too big"},
    };
    const ScriptEvalLookups link = sampleLink();
    for (const auto& [text, message] : cases) {
        const ScriptValue v = valueOf(text, link);
        EXPECT_FALSE(v.ok) << text;
        EXPECT_EQ(v.error, message) << text;
    }
    EXPECT_FALSE(valueOf(".", ScriptEvalLookups{}).ok);  // outside SECTIONS
}

// The top-level assignments of every installed avr*.x in order, then its MEMORY: the regions
// the built-in layouts use.
TEST(ScriptEvalTest, InstalledScriptsMemoryMatchesTheBuiltInLayout) {
    const std::filesystem::path dir = "/usr/lib/avr/lib/ldscripts";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "binutils-avr's scripts are not installed";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".x") continue;
        const std::string arch = entry.path().stem().string();
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const ParsedScript s = parseScript(entry.path().string(), text.str(), nullptr);
        ASSERT_EQ(s.error, "");
        std::map<std::string, uint64_t> symbols;
        ScriptEvalLookups l;
        // Reads the map by reference, so a value stored by one assignment is visible to the next.
        // The map starts empty for each script: DEFINED(x) ? x : 5 gives 5 until x is stored.
        l.symbol = [&](const std::string& name, uint64_t& v) {
            auto it = symbols.find(name);
            if (it == symbols.end()) return false;
            v = it->second;
            return true;
        };
        ASSERT_FALSE(s.sections_blocks.empty());
        for (int k = 0; k < s.sections_blocks[0]; ++k) {  // those before SECTIONS
            const ScriptCommand& c = s.commands[size_t(k)];
            if (c.kind != ScriptCommand::ASSIGNMENT) continue;
            const ScriptValue v = evaluateScriptExpr(s, c.assignment.expr, l);
            ASSERT_TRUE(v.ok) << arch << ": " << v.error;
            symbols[c.assignment.symbol] = v.value;
        }
        std::map<std::string, std::pair<uint64_t, uint64_t>> regions;
        for (const ScriptRegion& r : s.regions) {
            // Comes after the assignments because an origin or length may name a symbol they set.
            const ScriptValue origin = evaluateScriptExpr(s, r.origin, l), length = evaluateScriptExpr(s, r.length, l);
            ASSERT_TRUE(origin.ok && length.ok) << arch << " " << r.name;
            regions[r.name] = {origin.value, length.value};
        }
        EXPECT_EQ(regions["text"], (std::pair<uint64_t, uint64_t>{0, textRegionLength(arch)})) << arch;
        EXPECT_EQ(regions["data"].first, defaultDataOrigin(arch)) << arch;
        // A region the script lacks would be created here as {0, 0}, so its absence shows up as a
        // mismatch with the nonzero origin.
        EXPECT_EQ(regions["lock"].first, 0x830000u) << arch;
        EXPECT_EQ(regions["signature"].first, 0x840000u) << arch;
        if (arch != "avrtiny") {
            EXPECT_EQ(regions["eeprom"].first, 0x810000u) << arch;
            EXPECT_EQ(regions["user_signatures"].first, 0x850000u) << arch;
        }
        ++checked;
    }
    EXPECT_GE(checked, 18);
}

}  // namespace
