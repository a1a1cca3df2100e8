// The linker script parser: binutils' own avr scripts, a boot loader's script, and bad scripts
// whose errors must name the file, the line and the token.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "linker/elf/script_parser.h"

namespace {

using namespace elf;

// Stands in for the file system with a map from name to text. The map is captured by value because
// callers pass a temporary, which is gone by the time the parser calls the opener. On failure only
// the message is set, and the parser puts it at the end of its own error.
ScriptOpener openerOf(const std::map<std::string, std::string>& files) {
    return [files](const std::string& name, std::string& shown, std::string& text, std::string& message) {
        auto it = files.find(name);
        if (it == files.end()) {
            message = "No such file or directory";
            return false;
        }
        shown = name;
        text = it->second;
        return true;
    };
}

// Returns the first match, or null if there is none. The pointer goes into s.commands, so it is
// good only while that ParsedScript lives and its commands are not changed; do not pass a
// temporary.
const ScriptOutputSection* sectionNamed(const ParsedScript& s, const std::string& name) {
    for (const ScriptCommand& c : s.commands)
        if (c.kind == ScriptCommand::OUTPUT_SECTION && c.section.name == name) return &c.section;
    return nullptr;
}

TEST(ScriptParserTest, EveryInstalledAvrScriptParses) {
    const std::filesystem::path dir = "/usr/lib/avr/lib/ldscripts";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "binutils-avr's scripts are not installed";
    int parsed = 0;
    // Takes every file in the directory whatever its extension, unlike the layout comparison, so
    // the other variants of each script have to parse too.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const ParsedScript s = parseScript(entry.path().string(), text.str(), nullptr);
        EXPECT_EQ(s.error, "") << entry.path();
        EXPECT_TRUE(s.has_sections) << entry.path();
        ++parsed;
        // The normal scripts place .text in the text region and .data loaded after it.
        if (entry.path().extension() == ".x" && entry.path().stem() != "avrtiny") {
            const ScriptOutputSection* data = sectionNamed(s, ".data");
            ASSERT_NE(data, nullptr) << entry.path();
            EXPECT_EQ(data->region, "data");
            EXPECT_EQ(data->lma_region, "text");
            // Has to be fatal, because the lines after it index into the regions.
            ASSERT_EQ(s.regions.size(), 7u) << entry.path();
            EXPECT_EQ(s.regions[0].name, "text");
            EXPECT_EQ(s.regions[1].attributes, "rw!x");
        }
    }
    EXPECT_GE(parsed, 90);
}

// A boot loader's kind of script: .text in the last 512 bytes of a 32 KB flash, a version word
// in its last two bytes, the rest of the avr5 script's habits.
const char* const BOOT_SCRIPT = R"(/* boot loader at the top of flash */
OUTPUT_FORMAT("elf32-avr","elf32-avr","elf32-avr")
OUTPUT_ARCH(avr:5)
ENTRY(start)
SEARCH_DIR(/usr/lib/avr/lib)
MEMORY
{
  text   (rx)   : ORIGIN = 0x7e00, LENGTH = 512 - 2
  version (rx)  : org = 0x7ffe, len = 2
  data   (rw!x) : ORIGIN = 0x800100, LENGTH = 2K
}
SECTIONS
{
  .text :
  {
    *(.vectors)
    KEEP(*(.vectors))
    . = ALIGN(2);
    *(.init0) KEEP (*(.init0))
    *(.text .text.*)
    *libc.a:*(.progmem.data)
    KEEP(SORT(*)(.ctors))
    *(EXCLUDE_FILE(*crt*.o) .init9)
    PROVIDE (__boot_end = .) ;
    _etext = . ;
  } > text =0xffff
  .data : AT (ADDR (.text) + SIZEOF (.text))
  {
    *(.data .data.* .rodata*)
    . += 1 ;
  } > data AT> text
  .version 0x7ffe : { KEEP(*(.version)) } > version
  /DISCARD/ : { *(.comment) *(.note*) }
  __stack = ORIGIN(data) + LENGTH(data) - 1;
  ASSERT(SIZEOF(.text) <= LENGTH(text), "boot loader too big")
  HIDDEN(__version_lo = 0x7ffe);
  PROVIDE_HIDDEN(__max = MAX(0x10, MIN(1, DEFINED(x) ? 010 : 1fh)));
}
INSERT AFTER .text
)";

TEST(ScriptParserTest, BootLoaderScript) {
    const ParsedScript s = parseScript("boot.ld", BOOT_SCRIPT, nullptr);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.regions.size(), 3u);
    EXPECT_EQ(s.regions[1].name, "version");
    // Regions and sections refer to expressions by position in s.exprs. A plain number carries its
    // value on the node, with the suffix already applied: 2K is 2048.
    EXPECT_EQ(s.exprs[size_t(s.regions[1].origin)].value, 0x7ffeu);
    EXPECT_EQ(s.exprs[size_t(s.regions[2].length)].value, 2048u);
    // The parser does not fold arithmetic. 512 - 2 stays a BINARY node, and 510 comes only from
    // evaluating it.
    const ScriptExpr& length = s.exprs[size_t(s.regions[0].length)];
    EXPECT_EQ(length.kind, ScriptExpr::BINARY);
    EXPECT_EQ(length.op, "-");

    const ScriptOutputSection* text = sectionNamed(s, ".text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->region, "text");
    EXPECT_EQ(s.exprs[size_t(text->fill)].value, 0xffffu);
    // The count follows statements, not lines: the .init0 line holds two, one plain and one KEEP,
    // while *(.text .text.*) is a single input with two patterns. The indexes used below depend on
    // this order.
    ASSERT_EQ(text->statements.size(), 11u);
    EXPECT_FALSE(text->statements[0].input.keep);
    EXPECT_TRUE(text->statements[1].input.keep);
    EXPECT_EQ(text->statements[2].kind, ScriptStatement::ASSIGNMENT);
    EXPECT_EQ(text->statements[2].assignment.symbol, ".");
    const ScriptInput& both = text->statements[5].input;
    ASSERT_EQ(both.sections.size(), 2u);
    EXPECT_EQ(both.sections[1].pattern, ".text.*");
    const ScriptInput& libc = text->statements[6].input;
    // The colon splits *libc.a:* into an archive pattern and a member pattern.
    EXPECT_EQ(libc.archive, "*libc.a");
    EXPECT_EQ(libc.member, "*");
    const ScriptInput& ctors = text->statements[7].input;
    EXPECT_TRUE(ctors.keep);
    // SORT is around the file name in this statement, so it sets the order of files and not that
    // of the sections within a file.
    EXPECT_EQ(ctors.file_sort, ScriptSort::NAME);
    EXPECT_EQ(ctors.file, "*");
    ASSERT_EQ(text->statements[8].input.sections.size(), 1u);
    // EXCLUDE_FILE belongs to the section pattern that follows it, not to the whole input
    // statement.
    EXPECT_EQ(text->statements[8].input.sections[0].exclude_files, std::vector<std::string>{"*crt*.o"});
    EXPECT_TRUE(text->statements[9].assignment.provide);
    EXPECT_EQ(text->statements[10].assignment.symbol, "_etext");

    const ScriptOutputSection* data = sectionNamed(s, ".data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lma_region, "text");
    // Checked before the conversion to size_t, where a negative index would turn into a huge one.
    // The + is the root of ADDR (.text) + SIZEOF (.text); the section has AT> text as well, and
    // both are kept.
    ASSERT_GE(data->lma, 0);
    EXPECT_EQ(s.exprs[size_t(data->lma)].op, "+");
    // The compound operator is kept as written and not rewritten as . = . + 1.
    EXPECT_EQ(data->statements[1].assignment.op, "+=");
    const ScriptOutputSection* version = sectionNamed(s, ".version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(s.exprs[size_t(version->address)].value, 0x7ffeu);
    EXPECT_NE(sectionNamed(s, "/DISCARD/"), nullptr);

    int asserts = 0, hidden = 0;
    // Commands inside SECTIONS share one list with the top-level ones, so a single pass finds both
    // ENTRY and ASSERT. The two hidden assignments are HIDDEN(__version_lo) and
    // PROVIDE_HIDDEN(__max); __boot_end is a statement of .text and does not appear in this list.
    for (const ScriptCommand& c : s.commands) {
        if (c.kind == ScriptCommand::ASSERT) {
            ++asserts;
            EXPECT_EQ(c.names[0], "boot loader too big");
        }
        if (c.kind == ScriptCommand::ASSIGNMENT && c.assignment.hidden) ++hidden;
        if (c.kind == ScriptCommand::ENTRY) {
            EXPECT_EQ(c.names[0], "start");
        }
        if (c.kind == ScriptCommand::OUTPUT_ARCH) {
            EXPECT_EQ(c.names[0], "avr:5");
        }
        if (c.kind == ScriptCommand::INSERT) {
            EXPECT_TRUE(c.insert_after);
            EXPECT_EQ(c.names[0], ".text");
        }
    }
    EXPECT_EQ(asserts, 1);
    EXPECT_EQ(hidden, 2);
}

TEST(ScriptParserTest, NumbersAsLdReadsThem) {
    // Checked against avr-ld 2.26: x = <number>; in a script, then nm.
    const std::pair<const char*, uint64_t> cases[] = {
        {"010", 8}, {"0x10", 16}, {"10K", 10240}, {"1M", 0x100000}, {"10h", 16}, {"11b", 3},
        {"17o", 15}, {"$1f", 31}, {"0b", 0}, {"12d", 12}, {"0X1F", 31}, {"4k", 4096}};
    // A leading 0 means octal, so 010 is 8, while a trailing letter can set the base: 10h is 16,
    // 11b is 3, 17o is 15 and 12d is 12. In 0b the letter is such a suffix on the digit 0, not a
    // prefix with its digits missing. K and M scale by 1024 and 1024 * 1024.
    for (const auto& [text, value] : cases) {
        const ParsedScript s = parseScript("n.x", std::string("x = ") + text + ";", nullptr);
        ASSERT_EQ(s.error, "") << text;
        ASSERT_EQ(s.commands.size(), 1u);
        EXPECT_EQ(s.exprs[size_t(s.commands[0].assignment.expr)].value, value) << text;
    }
}

TEST(ScriptParserTest, IncludeReadsTheNamedFileInPlace) {
    const auto open = openerOf({{"regions.ld", "MEMORY { flash (rx) : ORIGIN = 0, LENGTH = 32K }\n"},
                                {"body.ld", "*(.text)\n_etext = .;\n"},
                                {"self.ld", "INCLUDE self.ld\n"}});
    // One INCLUDE is at the top level and the other within a section's statements, so both places
    // have to accept it.
    const ParsedScript s =
        parseScript("main.ld", "INCLUDE regions.ld\nSECTIONS {\n .text : {\n  INCLUDE body.ld\n  *(.fini)\n } > flash\n}\n", open);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.regions.size(), 1u);
    // The place keeps the included file's name, so later errors can point into regions.ld and not
    // main.ld.
    EXPECT_EQ(s.files[size_t(s.regions[0].place.file)], "regions.ld");
    const ScriptOutputSection* text = sectionNamed(s, ".text");
    ASSERT_NE(text, nullptr);
    // Two statements come from body.ld and the third from main.ld, which shows that parsing
    // resumes after the INCLUDE inside the same open section.
    ASSERT_EQ(text->statements.size(), 3u);
    EXPECT_EQ(text->statements[1].assignment.symbol, "_etext");
    EXPECT_EQ(text->statements[2].input.sections[0].pattern, ".fini");
    EXPECT_EQ(text->region, "flash");

    // A file that includes itself has to end in an error at the nesting limit, not in endless
    // recursion.
    EXPECT_EQ(parseScript("self.ld", "INCLUDE self.ld\n", open).error, "self.ld:1: includes nested too deeply");
    // The position is that of the INCLUDE line, here 2 because of the leading newline, and the
    // text after the file name is the opener's message.
    EXPECT_EQ(parseScript("m.ld", "\nINCLUDE gone.ld\n", open).error,
              "m.ld:2: cannot open linker script file gone.ld: No such file or directory");
}

TEST(ScriptParserTest, ErrorsNameFileLineAndToken) {
    // The lines are those avr-ld reports for the same scripts.
    const std::pair<const char*, const char*> cases[] = {
        {"SECTIONS\n{\n  .text : { *(.text) \n}\n", "bad.x:5: syntax error at end of file"},
        {"FOO(bar)\n", "bad.x:1: unknown command `FOO'"},
        {"SECTIONS {\n /* open\n .text : { *(.text) }\n}\n", "bad.x:2: unterminated comment"},
        {"SECTIONS\n{\n  . = 3 # 4;\n}\n", "bad.x:3: invalid character `#' in expression"},
        {"MEMORY\n{\n  flash (rx) : ORIGIN = 0, LEN = 10\n}\n", "bad.x:3: syntax error at `LEN'"},
        {"OUTPUT_FORMAT(\"elf32-avr\n", "bad.x:1: unterminated string"},
        {"SECTIONS {\n", "bad.x:2: syntax error at end of file"},
        {"SECTIONS {\n .text : { *(.text) }\n x = 1\n}\n", "bad.x:4: syntax error at `}'"},
        {"SECTIONS {\n .text : { . = ALIGN(2, 3, 4); }\n}\n", "bad.x:2: wrong number of operands for ALIGN"},
        {"PHDRS { text PT_LOAD; }\n", "bad.x:1: `PHDRS' is not supported"},
        {"x = 08;\n", "bad.x:1: invalid number `08'"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(parseScript("bad.x", text, nullptr).error, message) << text;
}

}  // namespace
