// Unit tests of the link core's building blocks: HEX records, argument tokens, the object
// lexer, temporary files, interval splitting and the far-target table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "linker/text/areas.h"
#include "linker/driver/arguments.h"
#include "linker/common/intel_hex.h"
#include "linker/text/image.h"
#include "linker/text/link.h"
#include "linker/text/records.h"
#include "linker/text/relocate.h"
#include "linker/common/diagnostics.h"

namespace {

// Each test drives one part through its calls and checks return values, captured stderr or global
// state. For the HEX tests, hexRun writes the bytes 0, 1, 2 and so on to a temporary file, takes
// the file position as the text's length and reads it back; lines then cuts it into records. The
// lexer tests work on one shared reader, so setReadPosition comes before each new input, and a
// radix stays until it is set again. The interval tests reset the link state before and after,
// because placing blocks and counting errors change globals.
std::string hexRun(uint32_t start, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = uint8_t(i);
    FILE* f = std::tmpfile();
    writeHexRun(f, start, bytes.data(), count);
    std::string text(size_t(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

// Text after the last newline is dropped, so a record written without its newline shows up as a
// missing line in the size checks.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

TEST(HexRun, ThreeBytes) {
    const uint8_t bytes[] = {0x0C, 0x94, 0x2A};
    FILE* f = std::tmpfile();
    writeHexRun(f, 0, bytes, 3);
    char line[64] = {};
    std::rewind(f);
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    std::fclose(f);
    // The last byte is the checksum: 03 + 0C + 94 + 2A = CD, and 100 - CD = 33 in hex.
    EXPECT_STREQ(line, ":030000000C942A33\n");
}

// 45 bytes split into 20 + 20 + 5, so the length fields are 14, 14 and 05 and the addresses 0000,
// 0014 and 0028.
TEST(HexRun, RecordsOfTwentyBytes) {
    auto out = lines(hexRun(0, 45));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].substr(0, 9), ":14000000");
    EXPECT_EQ(out[1].substr(0, 9), ":14001400");
    EXPECT_EQ(out[2].substr(0, 9), ":05002800");
}

// A data record holds a 16-bit address, so it must stop at 0x10000: 16 bytes fill the block, and
// the other 24 follow as 20 + 4. Between them a segment record gives 0x1000, which times 16 is
// 0x10000, and addresses start again at 0.
TEST(HexRun, CrossingA64KBlock) {
    auto out = lines(hexRun(0xFFF0, 40));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].substr(0, 9), ":10FFF000");
    EXPECT_EQ(out[1], ":020000021000EC");
    EXPECT_EQ(out[2].substr(0, 9), ":14000000");
    EXPECT_EQ(out[3].substr(0, 9), ":04001400");
}

TEST(HexRun, StartInUpperBlockOpensWithSegmentRecord) {
    auto out = lines(hexRun(0x10004, 2));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], ":020000021000EC");
    EXPECT_EQ(out[1].substr(0, 9), ":02000400");
}

TEST(HexRun, ChecksumsAddUpToZero) {
    for (const std::string& line : lines(hexRun(0xFFE0, 100))) {
        unsigned sum = 0;
        // Starts after the colon and takes two hex digits at a time, checksum included. The run
        // crosses 0x10000, so the segment record is summed as well.
        for (size_t i = 1; i + 1 < line.size(); i += 2) sum += std::stoul(line.substr(i, 2), nullptr, 16);
        EXPECT_EQ(sum & 0xFF, 0u) << line;
    }
}

TEST(Tokenize, QuotesAndBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokenizeArguments("  -O\t-W\n"), (V{"-O", "-W"}));
    EXPECT_EQ(tokenizeArguments("-o \"my dir/out\" x.o"), (V{"-o", "my dir/out", "x.o"}));
    // A quote ends the token before it and the closing quote ends its own, so adjoining text gives
    // three tokens.
    EXPECT_EQ(tokenizeArguments("a\"b c\"d"), (V{"a", "b c", "d"}));
    // Without a closing quote the rest is one token, blanks and the quote itself included.
    EXPECT_EQ(tokenizeArguments("x \"unclosed rest"), (V{"x", "\"unclosed rest"}));
    EXPECT_EQ(tokenizeArguments(""), V{});
}

TEST(Tokenize, MoreThan512TokensStop) {
    std::string text;
    for (int i = 0; i < 513; ++i) text += "t ";
    testing::internal::CaptureStderr();
    EXPECT_THROW(tokenizeArguments(text), LinkExit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "argument table overflow\n");
    // Dropping the first "t " leaves exactly 512 tokens, the largest number accepted.
    EXPECT_NO_THROW(tokenizeArguments(text.substr(2)));
}

TEST(Lexer, NumbersInRadixAndIdentifiers) {
    reader.radix = 16;
    setReadPosition("  1A zz");
    EXPECT_EQ(readNumber(), 0x1Au);
    EXPECT_EQ(readNumber(), 0u);  // no digits: 0, nothing consumed
    EXPECT_EQ(getNonBlank(), 'z');
    reader.radix = 8;
    setReadPosition("178");
    // In radix 8 the 8 is no digit: reading stops after 17, which is 15, and leaves the 8 unread.
    EXPECT_EQ(readNumber(), 15u);
    EXPECT_EQ(getChar(), '8');
    reader.radix = 10;

    std::string long_name(130, 'a');
    std::string line = " " + long_name + "+";
    setReadPosition(line.c_str());
    // Only 128 characters are kept, but the whole name is consumed; otherwise the next read would
    // give an 'a' instead of the plus sign.
    EXPECT_EQ(readIdentifier(), std::string(128, 'a'));
    EXPECT_EQ(getChar(), '+');
    setReadPosition("(x rest");
    EXPECT_EQ(readIdentifier(), "(x");
}

TEST(Lexer, EndAwareReads) {
    setReadPosition("  ; comment");
    EXPECT_EQ(getNonBlankOrEnd(), 0);
    setReadPosition(" 5 ;");
    EXPECT_TRUE(moreOnLine());
    readNumber();
    EXPECT_FALSE(moreOnLine());
    // moreOnLine reports the end at a semicolon without consuming it.
    EXPECT_EQ(getChar(), ';');
    EXPECT_EQ(getChar(), 0);
    EXPECT_EQ(getChar(), 0);  // stays at the end
}

// The arena's out-of-memory stop calls exit() itself; the temporaries must still go.
TEST(TemporaryFilesDeathTest, RemovedWhenAStopCallsExit) {
    const std::string name = makeTemporaryName();
    ASSERT_EQ(access(name.c_str(), F_OK), 0);
    // The exit runs in a child process that has its own copy of the list of temporary files; the
    // parent sees the result on disk. Status -1 arrives as 255, its low eight bits.
    EXPECT_EXIT(std::exit(-1), testing::ExitedWithCode(255), "");
    EXPECT_NE(access(name.c_str(), F_OK), 0);
    unlink(name.c_str());
    // The parent's list still holds the name, so it is emptied to keep later cleanup from acting
    // on it.
    diag.temporary_files.clear();
}

TEST(Intervals, SplitAtBlockBoundaries) {
    resetLinkState();
    Area area;
    addInterval(&area, 0, 0x2FFFF);
    ASSERT_TRUE(area.address_range && area.address_range->next);
    EXPECT_EQ(area.address_range->lo, 0u);
    EXPECT_EQ(area.address_range->hi, 0x1FFFFu);
    EXPECT_EQ(area.address_range->next->lo, 0x20000u);
    EXPECT_EQ(area.address_range->next->hi, 0x2FFFFu);
    EXPECT_EQ(area.address_range->next->next, nullptr);

    Area small;
    addInterval(&small, 0x60, 0x45F);
    EXPECT_EQ(small.address_range->hi, 0x45Fu);
    EXPECT_EQ(small.address_range->next, nullptr);

    // A block never crosses 0x20000: it is placed in the next interval.
    EXPECT_EQ(placeBlock(area.address_range, 0x1FFF0, "x"), 0u);
    // The first block left only 0x10 bytes below 0x20000, too few for 0x20.
    EXPECT_EQ(placeBlock(area.address_range, 0x20, "x"), 0x20000u);
    resetLinkState();
}

TEST(Intervals, FullAtTopOfAddressSpaceStaysFull) {
    resetLinkState();
    Area top;
    addInterval(&top, 0xFFFFFFF0, 0xFFFFFFFF);
    EXPECT_EQ(placeBlock(top.address_range, 0x10, "top"), 0xFFFFFFF0u);
    const int errors = diag.error_count;
    testing::internal::CaptureStderr();
    // The first block used the last address, so the next free one wraps to 0. Bounds of 0 and -1
    // look like the whole address space; only the size of 0 says it is full. The returned 0 can
    // also be a valid address, so the error count tells the failure.
    EXPECT_EQ(placeBlock(top.address_range, 1, "top"), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(diag.error_count, errors + 1);
    diag.error_count = errors;
    EXPECT_NE(err.find("want size 1\nlo 0 hi -1 size 0\n"), std::string::npos) << err;
    EXPECT_NE(err.find("area 'top' not large enough"), std::string::npos) << err;
    resetLinkState();
}

TEST(FarTargets, SortedLookup) {
    FarTargetTable table;
    table.append(0x30, 7);
    table.append(0x10, 5);
    table.append(0x20, 6);
    // Entries are appended out of order, and the lookups come only after the sort.
    table.sort();
    EXPECT_EQ(table.find(0x10), 5);
    EXPECT_EQ(table.find(0x30), 7);
    EXPECT_EQ(table.find(0x11), -1);
}

}  // namespace

namespace {

// Only the last path component has an extension.
TEST(OutputNames, ExtensionOfTheLastComponent) {
    struct Case {
        const char* path;
        // Chooses the first or the last dot of the last component: a.b.o gives a or a.b. A leading
        // dot counts too, so dir/.hidden leaves dir/.
        bool first_dot;
        const char* base;
    } cases[] = {
        {"main.o", true, "main"},          {"a.b.o", true, "a"},
        {"a.b.o", false, "a.b"},           {"out.d/app", false, "out.d/app"},
        {"out.d/app.x", false, "out.d/app"}, {"../examples/app/main.o", true, "../examples/app/main"},
        {"./obj/main.o", true, "./obj/main"}, {"noext", true, "noext"},
        {"dir/.hidden", true, "dir/"},
    };
    for (const Case& c : cases) EXPECT_EQ(stripExtension(c.path, c.first_dot), c.base) << c.path;
    // The dot in out.d belongs to a directory, so the new extension is appended, not put in its
    // place.
    EXPECT_STREQ(changeExtension("out.d/app", ".vec"), "out.d/app.vec");
    EXPECT_STREQ(changeExtension("lib.v2/m.o", ".o"), "lib.v2/m.o");
}

}  // namespace
