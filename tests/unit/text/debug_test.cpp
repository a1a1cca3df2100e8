// Debug records and the debug file, seen through whole links: record context rules, source
// merging, placement, the line walk and its stops, and the COFF symbols the same walk feeds,
// read back with the independent reader in coffreader.h for every dialect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "linker/text/debug.h"
#include "linker/driver/driver.h"
#include "linker/text/link.h"
#include "tests/unit/text/coffreader.h"

namespace {

namespace fs = std::filesystem;
using coffreader::aux16;
using coffreader::aux32;

// Runs the linker inside the test process on small object modules written as text, then compares
// the debug file, and in some tests the COFF file, with expected contents. A test creates its
// modules with write(), calls link(), and reads the result through body() or coffreader. link()
// resets the global link state first, so one test may link several times, and leaves the captured
// stderr in messages for failure output and checks. The parameterized suite repeats one link per
// COFF dialect.
class DebugTest : public testing::Test {
protected:
    fs::path dir;
    std::string messages;

    void SetUp() override {
        resetLinkState();
        // The process id and test name keep parallel runs apart. Parameterized test names contain
        // a slash, as in DebugFileAndCoffAgree/0, so the path can nest and create_directories is
        // needed.
        dir = fs::temp_directory_path() /
              ("bkw-debug-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        resetLinkState();
        fs::remove_all(dir);
    }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the module is complete on
        // disk before a link reads it. An existing file is replaced, which lets a loop reuse one
        // name.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, which then fails the header check in body().
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Links the named modules into "prog"; the options come first.
    int link(std::vector<std::string> options, const std::vector<std::string>& modules) {
        resetLinkState();
        std::vector<std::string> args = {"bkwlink", "-R"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("-o");
        args.push_back((dir / "prog").string());
        for (const std::string& m : modules) args.push_back((dir / m).string());
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so this runs after the last push_back;
        // growing args later would leave them dangling.
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        int status = linkMain(int(argv.size()), argv.data());
        messages = testing::internal::GetCapturedStderr();
        return status;
    }
    // The debug file without its three header lines.
    std::string body() {
        std::string text = read("prog.dbg");
        const std::string head = "BRACKWATER DEBUG FORMAT\nVERSION 1.1\nCPU AVR\n";
        EXPECT_EQ(text.substr(0, head.size()), head);
        // The length test keeps substr from throwing when the file is shorter than the header, so
        // the test fails with a comparison instead of an exception.
        return text.size() >= head.size() ? text.substr(head.size()) : text;
    }
};

// A module with one text segment of the given size and its debug lines.
std::string module(const std::string& name, const std::string& size, const std::string& debug,
                   const std::string& area = "text") {
    // Size is pasted in as hexadecimal text, so "10" means 16 bytes. The module declares no global
    // symbols.
    return "XL\nH 1 areas 0 global symbols\nM " + name + "\nA " + area + " size " + size +
           " flags 0\n" + debug;
}

// Each module is 0x10 bytes, so b.o starts at 10 and its function at offset 4 is expected at 14.
// The lit area follows at 20, where c.o's function at offset 0 lands.
TEST_F(DebugTest, SourcesMergePerAreaAndPathIgnoringCase) {
    write("a.o", module("a", "10",
                        "d file src/main.c\n"
                        "d func F first 0 fV\nd line FFFFFFFF 0\nd line 1 0\nd line 0 2\n"
                        "d file lib/io.c\n"));
    write("b.o", module("b", "10",
                        "d file SRC\\MAIN.C\n"
                        "d func F second 4 fV\nd line FFFFFFFF 4\nd line 2 4\nd line 0 6\n"
                        "d file LIB/uart.c\n"));
    // The path is the same as in a.o, but the area differs, so its records must not join the block
    // for text.
    write("c.o", module("c", "10",
                        "d file src/main.c\n"
                        "d func F third 0 fV\nd line FFFFFFFF 0\nd line 3 0\nd line 0 2\n",
                        "lit"));
    // A failed link ends the test here, since comparing its output would add nothing.
    ASSERT_EQ(link({"-g"}, {"a.o", "b.o", "c.o"}), 0) << messages;
    // One block for "text" (the first spelling stands for both), another for "lit"; LIB\ is
    // the same directory as lib\, and src\ comes back only after it.
    EXPECT_EQ(body(),
              "DIR src\\\nFILE main.c\n"
              "FUNC first 0 fV\nBLOCK 1 0\nLINE 1 0\nFUNCEND 2\n"
              "FUNC second 14 fV\nBLOCK 2 14\nLINE 2 14\nFUNCEND 16\n"
              "DIR lib\\\nFILE io.c\nFILE uart.c\n"
              "DIR src\\\nFILE main.c\n"
              "FUNC third 20 fV\nBLOCK 3 20\nLINE 3 20\nFUNCEND 22\n");
}

// With text at 0x200, offsets in f move by 200: its start 10 becomes 210. Line numbers are
// hexadecimal in the module and decimal in the debug file, so C becomes 12. The entry FFFFFFFE at
// 18 takes line and address from the entry after it, giving BLOCKEND 15 21A. The function named
// "?" gets no FUNC record, though its lines are still written.
TEST_F(DebugTest, PlacementBlocksAndDroppedRecords) {
    write("m.o",
          "XL\nH 2 areas 1 global symbols\nM m\nA text size 40 flags 0\nS __start Def0004\n"
          "d sym l orphan 1 I\n"         // no function yet: dropped
          "d line C 0\n"                 // no function: dropped
          "d func F early 0 fV\n"        // no file: dropped
          "d field 0 x I\n"              // no structure: dropped
          "d file prog.c\n"
          "d stack 12 whatever\n"
          "d bogus record\n"
          "d func F f 10 fI\n"
          "d line FFFFFFFF 10\nd line C 10\nd line D 14\nd line FFFFFFFE 18\nd line F 1A\n"
          "d line 0 1C\n"
          "d sym l late 1 I\n"           // the function has ended: not local, not file level
          "d sym r r 10 C\n"             // dropped for the same reason
          "d sym s counter 2 I\n"
          "A bss size 4 flags 20\n"
          "d sym e total 2 L\n"          // tied to bss, the segment current when read
          "d func F ? 0 V\nd line 7 0\nd line 8 2\n");
    ASSERT_EQ(link({"-g", "-btext=0x200", "-bbss=0x100"}, {"m.o"}), 0) << messages;
    EXPECT_EQ(body(),
              "FILE prog.c\n"
              "FUNC f 210 fI\nBLOCK 12 210\n"
              "LINE 12 210\nLINE 13 214\nBLOCKEND 15 21A\nLINE 15 21A\nFUNCEND 21C\n"
              "LINE 7 200\nLINE 8 202\n"
              "DEFSTATIC counter 202 I\nDEFGLOBAL total 102 L\n"
              "START 0204\n");
}

// COFF lines count from the walk's first entry whatever it holds; a marker there must not
// overflow the subtraction (the sanitizer build stops on it).
TEST_F(DebugTest, CoffLinesRelativeToAnyFirstEntry) {
    // The first entry sets the base for COFF line numbers but produces neither a LINE record nor a
    // COFF line, so two of the three entries remain.
    write("m.o", module("m", "10",
                        "d file a.c\nd func F ? 0 V\nd line 80000000 0\nd line 5 2\n"
                        "d line 7FFFFFFF 4\n"));
    ASSERT_EQ(link({"-g"}, {"m.o"}), 0) << messages;
    EXPECT_EQ(body(), "FILE a.c\nLINE 5 2\nLINE 2147483647 4\n");
    coffreader::File f;
    ASSERT_EQ(coffreader::parse(coffreader::readBytes((dir / "prog.cof").string()), f), "");
    ASSERT_EQ(f.lines.size(), 2u);
    // The unsigned result is 0x80000006, whose low 16 bits are 6.
    EXPECT_EQ(f.lines[0].line, 6);       // 5 - 0x80000000 + 1, kept to 16 bits
    EXPECT_EQ(f.lines[1].line, 0);       // 0x7FFFFFFF - 0x80000000 + 1 wraps to 0
    // The entry still holds an address, so here a line of 0 comes from the wrap and does not mark
    // the start of a function.
    EXPECT_EQ(f.lines[1].symbol_or_address, 4u);
}

// The module does carry a debug record, so the missing file is due to the option and not to a lack
// of input.
TEST_F(DebugTest, NoDebugFileAtLevelZero) {
    write("m.o", module("m", "2", "d file a.c\n"));
    ASSERT_EQ(link({"-g0"}, {"m.o"}), 0) << messages;
    EXPECT_FALSE(fs::exists(dir / "prog.dbg"));
}

// A function needs an opening FFFFFFFF entry, and both that marker and FFFFFFFE need an entry
// after them to take a line from. The first two cases break the first rule, the last two the
// second.
TEST_F(DebugTest, MalformedFunctionsStopTheRun) {
    struct Case {
        const char* lines;
        const char* condition;
        // Whether the message naming source and function comes before the stop; when false, its
        // absence is checked as well.
        bool reported;
    } cases[] = {
        {"", "  0 at ", true},
        {"d line 3 0\n", "  0 at ", true},
        {"d line FFFFFFFF 0\n", "dbfunc->dbline_head->next at ", false},
        {"d line FFFFFFFF 0\nd line 3 0\nd line FFFFFFFE 2\n", "dbline->next at ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Overwrites the module of the previous case; link() resets the state, so nothing carries
        // over between cases.
        write("m.o", module("m", "10", std::string("d file dir/x.c\nd func F bad 0 fV\n") +
                                           c.lines));
        EXPECT_EQ(link({"-g"}, {"m.o"}), 1);
        // The source was given as dir/x.c; the message shows the path with a backslash.
        const char* report = "incorrect debug information file: \"dir\\x.c\" function: \"bad\"\n";
        EXPECT_EQ(messages.find(report) != std::string::npos, c.reported) << messages;
        EXPECT_NE(messages.find("!X "), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.condition), std::string::npos) << messages;
    }
}

// Two sources, blocks, locals and a register variable, a global and a static, a structure
// referred to before its declaration and a union.
const char* const MAIN_O =
    "XL\nH 2 areas 4 global symbols\nM main\nA text size 20 flags 0\n"
    "S main Def0000\nS helper Ref0000\nS __start Def0000\n"
    "d file src/main.c\n"
    "d struct 4 point\nd field 0 x I\nd field 2 y I\n"
    "d func F main 0 fI\n"
    "d line FFFFFFFF 0\nd line 5 0\nd sym l i 2 I\nd sym r k 18 C\nd line 6 4\n"
    "d line FFFFFFFE 8\nd line 9 C\nd line 7 C\nd line 0 1E\n"
    "T 00 00 0E 94 00 00 00 00 00 00 00 00 00 00 00 00 00 00\nR 00 00 00 00 12 04 01 00\n"
    "T 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 08 95\nR 00 00 00 00\n"
    "A bss size 6 flags 20\nS counter Def0000\n"
    "d sym e counter 0 I\nd sym s origin 2 S[point]\n";
// The member inner refers to node before node is declared, and node refers to itself. This module
// also defines helper, which main.o only references.
const char* const UTIL_O =
    "XL\nH 1 areas 1 global symbols\nM util\nA text size 10 flags 0\nS helper Def0000\n"
    "d file src/util.c\n"
    "d struct 4 wrap\nd field 0 inner pS[node]\nd field 2 tag C\n"
    "d union 2 value\nd field 0 word I\nd field 0 byte C\n"
    "d struct 3 node\nd field 0 next pS[node]\nd field 2 flags F[0:3]\n"
    "d func F helper 0 fV\nd line FFFFFFFF 0\nd line 14 0\nd sym l n 1 S[node]\n"
    "d sym r v 10 I\nd line 15 6\nd line 0 E\n"
    "d sym s table 0 A[6:3]C\n"
    "T 00 00 00 00 00 00 00 00 00 00 00 00 00 00 08 95\nR 00 00 00 00\n";

// Expected with text at 100 and bss at 60: main.o's 20 bytes put util.o at 120, and origin at
// offset 2 lands on 62. Registers turn decimal, 18 to 24 and 10 to 16. The second FILE has no DIR
// before it because the directory has not changed.
const char* const TWO_SOURCES_DBG =
    "DIR src\\\nFILE main.c\n"
    "STRUCT 4 point\nFIELD 0 x I\nFIELD 2 y I\nSTRUCTEND\n"
    "FUNC main 100 fI\nBLOCK 5 100\nDEFLOCAL i 2 I\nDEFREG k 24 C\n"
    "LINE 5 100\nLINE 6 104\nBLOCKEND 9 10C\nLINE 9 10C\nLINE 7 10C\nFUNCEND 11E\n"
    "DEFGLOBAL counter 60 I\nDEFSTATIC origin 62 S[point]\n"
    "FILE util.c\n"
    "STRUCT 4 wrap\nFIELD 0 inner pS[node]\nFIELD 2 tag C\nSTRUCTEND\n"
    "UNION 2 value\nFIELD 0 word I\nFIELD 0 byte C\nUNIONEND\n"
    "STRUCT 3 node\nFIELD 0 next pS[node]\nFIELD 2 flags F[0:3]\nSTRUCTEND\n"
    "FUNC helper 120 fV\nBLOCK 20 120\nDEFLOCAL n 1 S[node]\nDEFREG v 16 I\n"
    "LINE 20 120\nLINE 21 126\nFUNCEND 12E\n"
    "DEFSTATIC table 120 A[6:3]C\n"
    "START 0100\n";

// The integer parameter becomes the number in the -S option.
class TwoSourcesCoff : public DebugTest, public testing::WithParamInterface<int> {};

// The debug file must be identical for each parameter; the COFF checks below branch on version
// where the dialects differ.
TEST_P(TwoSourcesCoff, DebugFileAndCoffAgree) {
    const int version = GetParam();
    write("main.o", MAIN_O);
    write("util.o", UTIL_O);
    // link() captures stderr alone, so stdout is captured around it here.
    testing::internal::CaptureStdout();
    int status = link({"-g", "-S" + std::to_string(version), "-btext=0x100", "-bbss=0x60"},
                      {"main.o", "util.o"});
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << messages;
    EXPECT_EQ(out, "");  // every structure tag was found
    EXPECT_EQ(body(), TWO_SOURCES_DBG);

    coffreader::File f;
    ASSERT_EQ(coffreader::parse(coffreader::readBytes((dir / "prog.cof").string()), f), "");
    EXPECT_EQ(f.optional_flags & 2, 2);  // structures were written

    const coffreader::Symbol* file1 = f.find(".file", 0);
    const coffreader::Symbol* file2 = f.find(".file", 1);
    const coffreader::Symbol* bss = f.find(".bss");
    // Later checks dereference these pointers, so a missing symbol has to end the test now.
    ASSERT_TRUE(file1 && file2 && bss);
    // Dialect 0 records the bare file name, the other two the path with its directory.
    EXPECT_EQ(coffreader::fileName(*file1), version == 0 ? "main.c" : "src\\main.c");
    EXPECT_EQ(coffreader::fileName(*file2), version == 0 ? "util.c" : "src\\util.c");
    // The value of a ".file" symbol is the table index of the next one.
    EXPECT_EQ(file1->value, file2->index);
    EXPECT_EQ(file2->value, bss->index);  // the section symbols chain on as well

    // Functions: size up to the end entry, line-0 entry, chaining; markers after each.
    const coffreader::Symbol* main_fn = f.find("main");
    const coffreader::Symbol* helper = f.find("helper");
    ASSERT_TRUE(main_fn && helper);
    EXPECT_EQ(main_fn->storage, 2);
    EXPECT_EQ(main_fn->value, 0x100u);
    EXPECT_EQ(main_fn->type, 0x24);  // function returning int
    EXPECT_EQ(aux32(main_fn->aux[0], 4), 0x1Eu);
    // Offset 12 holds the index of the next function's symbol, and 0 in the last function.
    EXPECT_EQ(aux32(main_fn->aux[0], 12), helper->index);
    EXPECT_EQ(aux32(helper->aux[0], 4), 0x0Eu);
    EXPECT_EQ(aux32(helper->aux[0], 12), 0u);
    const uint32_t line_base = f.sections[0].line_offset;
    EXPECT_EQ(aux32(main_fn->aux[0], 8), line_base);
    EXPECT_EQ(aux32(helper->aux[0], 8), line_base + 6 * 5);

    std::vector<std::pair<uint32_t, uint16_t>> lines;
    for (const coffreader::Line& l : f.lines) lines.push_back({l.symbol_or_address, l.line});
    const std::vector<std::pair<uint32_t, uint16_t>> expected_lines = {
        {main_fn->index, 0}, {0x100, 1}, {0x104, 2}, {0x10C, 5}, {0x10C, 3},
        {helper->index, 0},  {0x120, 1}, {0x126, 2}};
    EXPECT_EQ(lines, expected_lines);

    struct Marker {
        // Auxiliary entries are not counted. The gap between 2 and 5 is filled by the block's
        // variables i and k.
        uint32_t at;  // entries after the function
        const char* name;
        uint8_t storage;
        uint32_t value, line;
    } markers[] = {
        {1, ".bf", 101, 0x100, 5}, {2, ".bb", 100, 0x100, 5}, {5, ".eb", 100, 0x10C, 9},
        {6, ".ef", 101, 0, 7},
    };
    for (const Marker& m : markers) {
        SCOPED_TRACE(m.name);
        // Pointer arithmetic works because the primary entries lie next to each other in the
        // symbols vector.
        const coffreader::Symbol* s = main_fn + m.at;  // primary entries, in table order
        EXPECT_EQ(s->name, m.name);
        EXPECT_EQ(s->storage, m.storage);
        EXPECT_EQ(s->value, m.value);
        // at() throws when the auxiliary entry is missing, so the test fails instead of reading
        // outside the vector. Unlike the line table, markers hold the absolute source line.
        EXPECT_EQ(aux32(s->aux.at(0), 4), m.line);
    }

    // Variables by scope.
    struct Variable {
        const char* name;
        uint8_t storage;
        int16_t section;
        // Registers are packed from the low byte up, with FF in unused bytes: k sits in register
        // 0x18 alone, giving 0xFFFFFF18, while the int v takes 0x10 and 0x11, giving 0xFFFF1110.
        uint32_t value;
        // The low four bits are the base type and the bits above say how it is derived: 0x32 is an
        // array (3) of char (2), as 0x24 above is a function (2) returning int (4).
        uint16_t type;
    } variables[] = {
        {"i", 1, -1, 2, 4},
        {"k", 17, -1, 0xFFFFFF18, 2},
        {"counter", uint8_t(version == 2 ? 5 : 3), 2, 0x60, 4},
        {"origin", 3, 2, 0x62, 8},
        {"n", 1, -1, 1, 8},
        {"v", 17, -1, 0xFFFF1110, 4},
        {"table", 3, 2, 0x120, 0x32},
    };
    for (const Variable& v : variables) {
        SCOPED_TRACE(v.name);
        const coffreader::Symbol* s = f.find(v.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->storage, v.storage);
        EXPECT_EQ(s->section, v.section);
        EXPECT_EQ(s->value, v.value);
        EXPECT_EQ(s->type, v.type);
    }
    // The two numbers in A[6:3]C appear in order at offsets 6 and 8.
    EXPECT_EQ(aux16(f.find("table")->aux.at(0), 6), 6);
    EXPECT_EQ(aux16(f.find("table")->aux.at(0), 8), 3);

    // Tags: every structure reference points at its tag, the one used before its
    // declaration included; each tag's index-after field reaches past its closing entry.
    const coffreader::Symbol* point = f.find("point");
    const coffreader::Symbol* node = f.find("node");
    const coffreader::Symbol* value = f.find("value");
    ASSERT_TRUE(point && node && value);
    EXPECT_EQ(point->storage, 10);
    EXPECT_EQ(value->storage, 12);
    EXPECT_EQ(aux16(value->aux[0], 6), 2);
    EXPECT_EQ(f.find("word")->storage, 11);
    // The tag index is read from the last auxiliary entry because dialect 2 puts another one
    // before it for structure members such as inner.
    EXPECT_EQ(aux32(f.find("origin")->aux.back(), 0), point->index);
    EXPECT_EQ(aux32(f.find("n")->aux.back(), 0), node->index);
    EXPECT_EQ(aux32(f.find("inner")->aux.back(), 0), node->index);
    EXPECT_EQ(aux32(f.find("next")->aux.back(), 0), node->index);
    EXPECT_EQ(f.find("inner")->aux.size(), version == 2 ? 2u : 1u);
    for (const coffreader::Symbol* tag : {point, node, value}) {
        // The field holds the index just past the closing symbol and its one auxiliary entry, so
        // the symbol itself is two back. If that landed on an auxiliary entry, at() would give
        // nullptr.
        const coffreader::Symbol* closing = f.at(aux32(tag->aux[0], 12) - 2);
        ASSERT_NE(closing, nullptr);
        EXPECT_EQ(closing->storage, 102);
        // The closing entry points back to its tag, so the link is checked in both directions.
        EXPECT_EQ(aux32(closing->aux[0], 0), tag->index);
    }
    // The bit field F[0:3] gets an auxiliary entry in dialect 2 alone.
    const coffreader::Symbol* flags = f.find("flags");
    EXPECT_EQ(flags->storage, 18);
    EXPECT_EQ(flags->type, 14);
    EXPECT_EQ(flags->aux.size(), version == 2 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Dialects, TwoSourcesCoff, testing::Values(0, 1, 2));

}  // namespace
