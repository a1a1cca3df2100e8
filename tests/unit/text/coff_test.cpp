// COFF writer: file layout and section range, the ".file" chaining, functions with their
// markers and line numbers, type mapping per dialect, structures and tag back-patching.
// Files are read back with the independent reader in coffreader.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "linker/text/coff.h"
#include "linker/common/intel_hex.h"
#include "linker/text/image_outputs.h"
#include "linker/text/image.h"
#include "linker/text/link.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "tests/unit/text/coffreader.h"

namespace {

using coffreader::aux16;
using coffreader::aux32;

// Drives the COFF writer through its calls in the order a link walks its sources, then reads the
// finished file back and compares it field by field. start gives a test an empty image and an
// attached output file; startWalk goes on to write a few bytes, prepare the tables and open one
// source entry. The test then adds functions, variables, lines and structures, and finish
// completes the file and parses it. Settings, image and writer tables are global, so they are
// reset around each test and again by each start.
constexpr uint32_t FIXED_STAMP = 1700000000;

// Fixture for tests that each write one real file in the temporary directory. The helpers must be
// called in the order start, writeBytes, coffPrepare, the adding calls, finish; startWalk covers
// the first three steps and opens a source entry.
class CoffTest : public testing::Test {
protected:
    std::string path;

    void SetUp() override {
        resetLinkState();
        // The writer takes the header's time stamp from this variable, which lets a test compare
        // it with a constant. ExactBytesOfASmallFile unsets it and checks against the clock
        // instead.
        setenv("SOURCE_DATE_EPOCH", std::to_string(FIXED_STAMP).c_str(), 1);
        // The test's own name is part of the path, so two tests of this fixture do not write to
        // the same file.
        path = testing::TempDir() + "bkw_coff_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".cof";
    }
    void TearDown() override {
        resetLinkState();
        unsetenv("SOURCE_DATE_EPOCH");
        std::remove(path.c_str());
    }

    void start(int version, int debug_level, uint32_t image_size = 0x10064) {
        // Tests call start in a loop over versions or cases, so each round must drop what the
        // previous one left. Settings a test wants to change must therefore be set after this
        // call.
        resetLinkState();
        settings.coff_version = version;
        settings.debug_level = debug_level;
        FILE* stream = std::fopen(path.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        coffAttach(stream, "out\\program_file.cof");  // 20 characters: two pieces
        // 0xFF is the fill value the tests later expect wherever a byte was never written.
        createCodeImage(0xFF, image_size);
    }
    // The pattern makes each byte depend on its address, so contents copied from a shifted place
    // do not match: 0x10 gives 0x73 and 0x11 gives 0x7A. Both ends must lie inside the image made
    // by start, since nothing is checked here.
    static void writeBytes(uint32_t from, uint32_t to) {  // inclusive
        CodeImage* image = findCodeImage(0);
        for (uint32_t a = from; a <= to; ++a) {
            image->data[a] = uint8_t(a * 7 + 3);
            // The section range is taken from these marks, not from the data, so a byte set
            // without its mark would not count as written.
            image->written[a] = 1;
        }
    }
    // coffComplete has to come first, because the reader opens the file anew by its path. A parse
    // problem fails the test but still returns what was read, so the callers assert sizes and
    // pointers before they use them.
    coffreader::File finish() {
        coffComplete();
        coffreader::File file;
        std::string problem = coffreader::parse(coffreader::readBytes(path), file);
        EXPECT_EQ(problem, "");
        return file;
    }
    // A prepared file at debug level 1 with one source entry open.
    void startWalk(int version, const std::string& source = "src\\main.c") {
        start(version, 1);
        // 0x40 bytes of code, a multiple of 4, so that .text ends at 128 + 0x40 without rounding;
        // the line offsets in later tests count on this.
        writeBytes(0, 0x3F);
        coffPrepare();
        coffOpenFile(source);
    }
};

// Intel HEX records back into address -> byte.
std::map<uint32_t, uint8_t> parseHex(const std::string& text) {
    std::map<uint32_t, uint8_t> bytes;
    uint32_t segment = 0;
    size_t at = 0;
    while ((at = text.find(':', at)) != std::string::npos) {
        auto hex = [&](size_t i, size_t n) {
            // Reads n hex digits, counted from the first digit after the colon of the current
            // record.
            return uint32_t(std::stoul(text.substr(at + 1 + i, n), nullptr, 16));
        };
        // A record holds two digits of count, four of address and two of type, so its data begin
        // at digit 8.
        uint32_t count = hex(0, 2), address = hex(2, 4), type = hex(6, 2);
        // An extended segment record applies to the data records after it: 1000 becomes the base
        // 0x10000.
        if (type == 2) segment = hex(8, 4) << 4;
        if (type == 0)
            for (uint32_t i = 0; i < count; ++i)
                bytes[segment + address + i] = uint8_t(hex(8 + 2 * i, 2));
        // Step past this colon, or find would return the same record for ever.
        ++at;
    }
    return bytes;
}

TEST_F(CoffTest, DebugLevelZeroHoldsFileTextAndBssOnly) {
    struct Case {
        int version;
        uint16_t optional_flags;
    };
    // Each version has its own optional flags. Bit 1 is clear in all three, as no structure is
    // written here; StructuresUnionsAndBitFields checks that it gets set.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 5}}) {
        SCOPED_TRACE(c.version);
        start(c.version, 0);
        writeBytes(0x0000, 0x0101);
        coffPrepare();
        coffreader::File f = finish();

        EXPECT_EQ(f.magic, 0x0A12);
        EXPECT_EQ(f.time_stamp, FIXED_STAMP);
        // 128 is the size of all headers: 20 bytes of file header, 28 of optional header and two
        // section headers of 40. The symbol table follows the contents directly.
        EXPECT_EQ(f.symbol_offset, 128u + 0x104);  // no line numbers at level 0
        EXPECT_EQ(f.flags, 0x00FF);
        EXPECT_EQ(f.optional_magic, 0xC0DE);
        EXPECT_EQ(f.optional_flags, c.optional_flags);
        EXPECT_TRUE(f.optional_rest_zero);

        const coffreader::Section& text = f.sections[0];
        EXPECT_EQ(text.name, ".text");
        EXPECT_EQ(text.physical, 0u);
        EXPECT_EQ(text.virtual_address, 0u);
        EXPECT_EQ(text.size, 0x104u);  // 258 bytes rounded up
        EXPECT_EQ(text.contents, 128u);
        EXPECT_EQ(text.relocations, 0u);
        // The line offset is filled in even with no lines: 128 + 0x104 = 388, the same place as
        // the symbol table.
        EXPECT_EQ(text.line_offset, 388u);
        EXPECT_EQ(text.relocation_count, 0);
        EXPECT_EQ(text.line_count, 0);
        EXPECT_EQ(text.flags, 0x20u);
        const coffreader::Section& bss = f.sections[1];
        EXPECT_EQ(bss.name, ".bss");
        EXPECT_EQ(bss.physical, 0x60u);
        EXPECT_EQ(bss.virtual_address, 0x60u);
        EXPECT_EQ(bss.size, 0u);
        EXPECT_EQ(bss.contents, 0u);
        EXPECT_EQ(bss.line_offset, 0u);
        EXPECT_EQ(bss.flags, 0x40u);

        ASSERT_EQ(f.symbols.size(), 3u);
        // The header counts auxiliary entries as symbols too: .file with two pieces of name makes
        // 3, .text and .bss with one each make 2 and 2, so 7 in all.
        EXPECT_EQ(f.symbol_count, 2u + 1 + 2 + 2);
        const coffreader::Symbol& file = f.symbols[0];
        EXPECT_EQ(file.name, ".file");
        EXPECT_EQ(file.storage, 103);
        EXPECT_EQ(file.section, -2);
        EXPECT_EQ(coffreader::fileName(file), "out\\program_file.cof");
        ASSERT_EQ(file.aux.size(), 2u);
        const coffreader::Symbol& ts = f.symbols[1];
        const coffreader::Symbol& bs = f.symbols[2];
        EXPECT_EQ(file.value, bs.index);  // the last ".file" ends up pointing to ".bss"
        EXPECT_EQ(ts.name, ".text");
        EXPECT_EQ(ts.storage, 3);
        EXPECT_EQ(ts.section, 1);
        EXPECT_EQ(ts.value, 0u);
        ASSERT_EQ(ts.aux.size(), 1u);
        EXPECT_EQ(aux32(ts.aux[0], 0), 0x104u);
        EXPECT_EQ(aux16(ts.aux[0], 4), 0);
        EXPECT_EQ(aux16(ts.aux[0], 6), 0);
        EXPECT_EQ(bs.name, ".bss");
        EXPECT_EQ(bs.storage, 3);
        EXPECT_EQ(bs.section, 2);
        EXPECT_EQ(bs.value, 0x60u);
        ASSERT_EQ(bs.aux.size(), 1u);
        EXPECT_EQ(aux32(bs.aux[0], 0), 0u);
        EXPECT_FALSE(f.has_string_table);  // every name fits into 8 bytes

        // Contents are the image bytes; the two rounding bytes are unwritten and carry the fill.
        ASSERT_EQ(f.text.size(), 0x104u);
        // The flash file is written from the same image by separate code, so it serves as a second
        // witness for the section contents.
        FILE* hex = std::tmpfile();
        writeFlashFile(hex);
        // The stream is written and then read, and C requires a repositioning call between the
        // two.
        std::rewind(hex);
        std::string hex_text;
        for (int ch; (ch = std::fgetc(hex)) != EOF;) hex_text += char(ch);
        std::fclose(hex);
        std::map<uint32_t, uint8_t> flash = parseHex(hex_text);
        // The HEX file holds only the 0x102 written bytes, while the section has 0x104; the two
        // rounding bytes are checked on their own below.
        ASSERT_EQ(flash.size(), 0x102u);
        for (uint32_t a = 0; a < 0x102; ++a) ASSERT_EQ(f.text[a], flash[a]) << a;
        EXPECT_EQ(f.text[0x102], 0xFF);
        EXPECT_EQ(f.text[0x103], 0xFF);
    }
}

TEST_F(CoffTest, SectionRangeEdges) {
    struct Case {
        const char* what;
        uint32_t image_size, flash_top;
        int64_t first, last;  // written range, -1 for none
        uint32_t address, size;
    };
    // Sizes are rounded up to 4 from the first written byte, not to an aligned address. In the
    // last row the search stops at 0x1FFF and finds 2 bytes, which round to 4, so the section also
    // takes in 0x2000 and 0x2001.
    const Case cases[] = {
        {"nothing written", 0x10064, 0xFFFF, -1, -1, 0, 0},
        {"single byte", 0x10064, 0xFFFF, 0x200, 0x200, 0x200, 4},
        {"exact multiple of 4", 0x10064, 0xFFFF, 0x10, 0x17, 0x10, 8},
        // Rounding reaches past the image end: padded with fill, nothing read outside.
        {"last image byte", 0x103, 0xFFFF, 0x100, 0x102, 0x100, 4},
        // Bytes above the flash top are outside the searched range.
        {"only above the flash top", 0x10064, 0x1FFF, 0x3000, 0x3001, 0, 0},
        {"only the flash-top byte", 0x10064, 0x1FFF, 0x1FFF, 0x1FFF, 0x1FFF, 4},
        {"straddles the flash top", 0x10064, 0x1FFF, 0x1FFE, 0x2005, 0x1FFE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(1, 0, c.image_size);
        // Must stand between start, which resets the settings, and coffPrepare, after which the
        // range is expected to be fixed.
        settings.flash_top = c.flash_top;
        if (c.first >= 0) writeBytes(uint32_t(c.first), uint32_t(c.last));
        coffPrepare();
        coffreader::File f = finish();
        EXPECT_EQ(f.sections[0].virtual_address, c.address);
        EXPECT_EQ(f.sections[0].size, c.size);
        EXPECT_EQ(f.symbol_offset, 128 + c.size);
        ASSERT_EQ(f.text.size(), c.size);
        for (uint32_t i = 0; i < c.size; ++i) {
            uint32_t a = c.address + i;
            // Decided by the written range alone, not by the flash top: when rounding reaches
            // 0x2000 and 0x2001 in the last case, those bytes were written and must show their
            // pattern instead of the fill.
            bool written = c.first >= 0 && a >= c.first && a <= c.last;
            EXPECT_EQ(f.text[i], written ? uint8_t(a * 7 + 3) : 0xFF) << a;
        }
        ASSERT_EQ(f.symbols.size(), 3u);
        EXPECT_EQ(aux32(f.symbols[1].aux[0], 0), c.size);
    }
}

// Lowest byte first: 0x0A12 in two bytes becomes 12 0A.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
// Short names are padded with zeros to 8 bytes; a longer one would be cut, so this suits only
// names that need no string table.
void putName(std::vector<uint8_t>& out, const char* name) {
    std::string n(name);
    n.resize(8, '\0');
    out.insert(out.end(), n.begin(), n.end());
}

// Byte for byte against a file assembled by hand; the time stamp is masked.
TEST_F(CoffTest, ExactBytesOfASmallFile) {
    unsetenv("SOURCE_DATE_EPOCH");
    start(2, 0);
    // Attaching again replaces the long name given by start. Five characters need a single
    // auxiliary entry, which keeps the expected bytes short.
    coffAttach(std::fopen(path.c_str(), "wb"), "a.cof");
    writeBytes(0x10, 0x12);
    // The clock is read before and after the writer runs, so the stamp can be checked even if a
    // second passes in between.
    uint32_t before = uint32_t(std::time(nullptr));
    coffPrepare();
    coffComplete();
    uint32_t after = uint32_t(std::time(nullptr));
    std::vector<uint8_t> got = coffreader::readBytes(path);

    std::vector<uint8_t> want;
    // File header: two sections, a zero in place of the stamp, the symbol table at 128 + 4, and 6
    // symbols, which are three entries with one auxiliary entry each.
    putLe(want, 0x0A12, 2), putLe(want, 2, 2), putLe(want, 0, 4);
    putLe(want, 128 + 4, 4), putLe(want, 6, 4), putLe(want, 28, 2), putLe(want, 0xFF, 2);
    // 20 bytes of file header and 28 of optional header end at 48, so the resize clears the rest
    // of the optional header.
    putLe(want, 0xC0DE, 2), putLe(want, 5, 2), want.resize(48, 0);
    putName(want, ".text"), putLe(want, 0x10, 4), putLe(want, 0x10, 4), putLe(want, 4, 4);
    putLe(want, 128, 4), putLe(want, 0, 4), putLe(want, 132, 4), putLe(want, 0, 4),
        putLe(want, 0x20, 4);
    // The .bss header starts at 88 and its name and two addresses reach 104. Zeros fill the size,
    // offsets and counts up to 124, and the flags complete the 128 bytes.
    putName(want, ".bss"), putLe(want, 0x60, 4), putLe(want, 0x60, 4), want.resize(124, 0);
    putLe(want, 0x40, 4);
    for (uint32_t a = 0x10; a <= 0x12; ++a) want.push_back(uint8_t(a * 7 + 3));
    // Three bytes were written, so one fill byte completes the four.
    want.push_back(0xFF);
    // The value 4 is the index of .bss: .file stands at 0 and .text at 2, each followed by one
    // auxiliary entry. 0xFFFE is section -2 in 16 bits.
    putName(want, ".file"), putLe(want, 4, 4), putLe(want, 0xFFFE, 2), putLe(want, 0, 2);
    want.push_back(103), want.push_back(1);
    // 8 bytes of padded name and 10 zeros make up an 18-byte auxiliary entry.
    putName(want, "a.cof"), want.resize(want.size() + 10, 0);
    putName(want, ".text"), putLe(want, 0x10, 4), putLe(want, 1, 2), putLe(want, 0, 2);
    want.push_back(3), want.push_back(1);
    putLe(want, 4, 4), want.resize(want.size() + 14, 0);
    putName(want, ".bss"), putLe(want, 0x60, 4), putLe(want, 2, 2), putLe(want, 0, 2);
    want.push_back(3), want.push_back(1);
    want.resize(want.size() + 18, 0);

    ASSERT_EQ(got.size(), want.size());
    uint32_t stamp = coffreader::u32(&got[4]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // The stamp was taken out above; zero its four bytes to match the mask in the expected file.
    for (int i = 4; i < 8; ++i) got[i] = 0;
    EXPECT_EQ(got, want);
}

TEST_F(CoffTest, SourceEntriesFunctionsAndLines) {
    const std::string source = "src\\drivers\\uart_interrupts2.c";
    ASSERT_EQ(source.size(), 30u);
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        startWalk(version, source);
        coffAddStructures({}, COFF_FILE_SCOPE);
        coffAddFunction("main", 12, 0x210, "fI", 0x20);
        coffBlockBegin(12, 0x210);
        coffAddStructures({}, COFF_FUNCTION_SCOPE);
        coffAddVariable("count", uint32_t(-3), "I", 'l', COFF_FUNCTION_SCOPE);
        coffAddLine(1, 0x210);
        coffAddLine(2, 0x214);
        coffBlockEnd(15, 0x21C);
        coffAddLine(4, 0x21C);
        coffFunctionEnd(15);
        coffAddFunction("interrupt_handler", 20, 0x230, "fV", 6);
        // This function never closes its block, so it gets no .eb and its .ef comes right after
        // .bb.
        coffBlockBegin(20, 0x230);
        coffAddLine(1, 0x230);
        coffFunctionEnd(20);
        coffAddVariable("exactly8", 0x100, "C", 's', COFF_FILE_SCOPE);
        coffAddVariable("counter_global", 0x102, "I", 'e', COFF_FILE_SCOPE);
        coffCloseFile();
        coffOpenFile("b.c");
        coffCloseFile();
        coffFinishSymbols();
        coffreader::File f = finish();

        const uint32_t line_offset = 128 + 0x40;
        // Four coffAddLine calls and one opening entry for each of the two functions.
        ASSERT_EQ(f.lines.size(), 6u);
        EXPECT_EQ(f.sections[0].line_count, 6);
        EXPECT_EQ(f.sections[0].line_offset, line_offset);
        EXPECT_EQ(f.symbol_offset, line_offset + 6 * 6);

        const coffreader::Symbol* file1 = f.find(".file");
        const coffreader::Symbol* file2 = f.find(".file", 1);
        ASSERT_TRUE(file1 && file2);
        EXPECT_EQ(file1->index, 0u);
        // Version 0 keeps only the part after the last backslash, which also takes fewer auxiliary
        // entries; the later versions keep the whole path.
        EXPECT_EQ(coffreader::fileName(*file1), version == 0 ? "uart_interrupts2.c" : source);
        EXPECT_EQ(file1->aux.size(), version == 0 ? 2u : 3u);
        // The .file entries form a chain: each one's value is the index of the next, and the last
        // points to .bss.
        EXPECT_EQ(file1->value, file2->index);
        EXPECT_EQ(file2->value, f.find(".bss")->index);

        const coffreader::Symbol* main = f.find("main");
        const coffreader::Symbol* handler = f.find("interrupt_handler");
        ASSERT_TRUE(main && handler);
        // Names of up to 8 characters are stored in the symbol itself; interrupt_handler has 17
        // and goes to the string table.
        EXPECT_FALSE(main->long_name);
        EXPECT_TRUE(handler->long_name);
        EXPECT_EQ(main->storage, 2);
        EXPECT_EQ(main->section, 1);
        EXPECT_EQ(main->value, 0x210u);
        // The low four bits hold the base type and the bits above hold what is derived from it:
        // 0x20 for a function plus 4 for I, or plus 12 for V.
        EXPECT_EQ(main->type, 0x24);
        EXPECT_EQ(handler->type, 0x2C);
        ASSERT_EQ(main->aux.size(), 1u);
        EXPECT_EQ(aux32(main->aux[0], 4), 0x20u);
        EXPECT_EQ(aux32(main->aux[0], 8), line_offset);
        EXPECT_EQ(aux32(main->aux[0], 12), handler->index);
        // Offsets 8 and 12 of the auxiliary entry lead to the function's first line entry and to
        // the next function's symbol. main owns four line entries of 6 bytes, so the handler's run
        // starts 24 bytes later; 0 ends the chain.
        EXPECT_EQ(aux32(handler->aux[0], 8), line_offset + 4 * 6);
        EXPECT_EQ(aux32(handler->aux[0], 12), 0u);

        struct Expected {
            uint32_t symbol_or_address;
            uint16_t line;
        };
        const Expected lines[] = {{main->index, 0}, {0x210, 1},          {0x214, 2},
                                  {0x21C, 4},       {handler->index, 0}, {0x230, 1}};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(f.lines[i].symbol_or_address, lines[i].symbol_or_address) << i;
            EXPECT_EQ(f.lines[i].line, lines[i].line) << i;
        }

        // The markers follow their function in walk order.
        struct Marker {
            const char* name;
            uint32_t index;
            uint8_t storage;
            uint32_t value, line;
        };
        // The function and each marker take two entries and the local count takes one. From main
        // that gives .bf at 2, .bb at 4, count at 6, .eb at 7 and .ef at 9. A single
        // coffBlockBegin produces both .bf and .bb.
        const Marker markers[] = {
            {".bf", main->index + 2, 101, 0x210, 12},    {".bb", main->index + 4, 100, 0x210, 12},
            {".eb", main->index + 7, 100, 0x21C, 15},    {".ef", main->index + 9, 101, 0, 15},
            {".bf", handler->index + 2, 101, 0x230, 20}, {".ef", handler->index + 6, 101, 0, 20},
        };
        for (const Marker& m : markers) {
            const coffreader::Symbol* s = f.at(m.index);
            ASSERT_TRUE(s) << m.index;
            EXPECT_EQ(s->name, m.name);
            EXPECT_EQ(s->storage, m.storage);
            EXPECT_EQ(s->section, 1);
            EXPECT_EQ(s->value, m.value);
            ASSERT_EQ(s->aux.size(), 1u);
            EXPECT_EQ(aux32(s->aux[0], 4), m.line);
        }

        const coffreader::Symbol* local = f.find("count");
        EXPECT_EQ(local->storage, 1);
        EXPECT_EQ(local->section, -1);
        // A negative offset keeps its bit pattern as an unsigned 32-bit value.
        EXPECT_EQ(local->value, uint32_t(-3));
        EXPECT_EQ(local->type, 4);
        const coffreader::Symbol* stat = f.find("exactly8");
        ASSERT_TRUE(stat);
        EXPECT_FALSE(stat->long_name);  // eight characters, no terminator
        EXPECT_EQ(stat->storage, 3);
        EXPECT_EQ(stat->section, 2);
        const coffreader::Symbol* global = f.find("counter_global");
        // Only version 2 gives an external variable a storage class of its own; the older ones
        // store it like a static.
        EXPECT_EQ(global->storage, version == 2 ? 5 : 3);
        EXPECT_EQ(global->section, 2);
        EXPECT_EQ(global->value, 0x102u);
        EXPECT_EQ(f.optional_flags & 2, 0);  // no structure written
    }
}

TEST_F(CoffTest, RegisterVariablesListTheirRegisters) {
    struct Case {
        uint32_t value;
        const char* type;
        uint32_t list;
    };
    // The value lists one register per byte, lowest first, and fills unused places with 0xFF. 24
    // with a two-byte type gives 18 19 FF FF. Only the low byte of the start counts, and it wraps:
    // 0xFE gives FE FF 00 01, where FF is a real entry.
    const Case cases[] = {
        {24, "I", 0xFFFF1918}, {0x116, "L", 0x19181716}, {0xFE, "l", 0x0100FFFE},
        {5, "c", 0xFFFFFF05},  {5, "C", 0xFFFFFF05},     {30, "pC", 0xFFFF1F1E},
    };
    startWalk(2);
    for (const Case& c : cases)
        coffAddVariable(std::string("r_") + c.type, c.value, c.type, 'r', COFF_FUNCTION_SCOPE);
    coffCloseFile();
    coffreader::File f = finish();
    for (const Case& c : cases) {
        const coffreader::Symbol* s = f.find(std::string("r_") + c.type);
        ASSERT_TRUE(s) << c.type;
        EXPECT_EQ(s->storage, 17);
        EXPECT_EQ(s->section, -1);
        EXPECT_EQ(s->value, c.list) << c.type;
    }
}

TEST_F(CoffTest, TypeMappingPerDialect) {
    struct Case {
        const char* type;
        CoffScope scope;
        uint16_t mapped;
        int16_t section;
        size_t aux_old, aux_s2;  // auxiliary entries for S0/S1 and for S2
    };
    // Derivations stack in pairs of bits above the base, the innermost lowest: A[6:3]pI is 4 for
    // I, 1 << 4 for the pointer and 3 << 6 for the array, which makes 0xD4. A leading k moves a
    // file-scope variable to section 1, but a k behind p, A or f does not.
    const Case cases[] = {
        {"pC", COFF_FILE_SCOPE, 0x12, 2, 0, 1},
        {"kI", COFF_FILE_SCOPE, 0x04, 1, 0, 0},
        {"kI", COFF_FUNCTION_SCOPE, 0x04, -1, 0, 0},
        {"A[6:3]pI", COFF_FILE_SCOPE, 0xD4, 2, 1, 2},
        {"pkC", COFF_FILE_SCOPE, 0x12, 2, 0, 1},
        {"A[24:2:3:2:2]kC", COFF_FILE_SCOPE, 0x32, 2, 1, 1},
        {"A[48:2:3:2:2:2]C", COFF_FILE_SCOPE, 0x32, 2, 1, 1},
        {"fkV", COFF_FILE_SCOPE, 0x2C, 2, 0, 0},
        {"ppc", COFF_FILE_SCOPE, 0x5C, 2, 0, 2},
        {"-", COFF_FILE_SCOPE, 0, 2, 0, 0},
        {"S", COFF_FILE_SCOPE, 3, 2, 0, 0},
        {"D", COFF_FILE_SCOPE, 6, 2, 0, 0},
        {"X", COFF_FILE_SCOPE, 8, 2, 0, 0},
        {"s", COFF_FILE_SCOPE, 13, 2, 0, 0},
        {"l", COFF_FILE_SCOPE, 15, 2, 0, 0},
    };
    const std::string const_warning =
        "warning: Studio version below 4.06 does not support 'const' data type\n";
    const std::string dimension_warning =
        "warning: COFF debug format does not support more than 4 dimensions in array type\n";
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        startWalk(version);
        testing::internal::CaptureStderr();
        // Variables are named v0, v1 and so on by their row, so the checks below can pick a row by
        // number; reordering the table would break them.
        int n = 0;
        for (const Case& c : cases)
            coffAddVariable("v" + std::to_string(n++), 0x100, c.type, 's', c.scope);
        std::string messages = testing::internal::GetCapturedStderr();
        coffCloseFile();
        coffreader::File f = finish();

        std::string want = version == 2 ? "" : const_warning;  // the first pointer, once per run
        // Five dimensions occur in just one row, so that warning comes once, and after the one
        // caused by the first pointer.
        EXPECT_EQ(messages, want + dimension_warning);
        n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            const coffreader::Symbol* s = f.find("v" + std::to_string(n++));
            ASSERT_TRUE(s);
            EXPECT_EQ(s->type, c.mapped);
            EXPECT_EQ(s->section, c.section);
            EXPECT_EQ(s->aux.size(), version == 2 ? c.aux_s2 : c.aux_old);
        }
        // at throws when the auxiliary entry is missing, so the test fails instead of reading past
        // the end.
        auto aux = [&](int which, size_t i) {
            return f.find("v" + std::to_string(which))->aux.at(i);
        };
        if (version == 2) {
            // For a pointer, offset 6 holds its size of two bytes and offset 8 tells a plain
            // target, 2, from a const one, 1.
            EXPECT_EQ(aux16(aux(0, 0), 6), 2);
            EXPECT_EQ(aux16(aux(0, 0), 8), 2);
            EXPECT_EQ(aux16(aux(4, 0), 8), 1);  // pointer to const
            EXPECT_EQ(aux16(aux(3, 1), 6), 2);  // A[6:3]pI: array first, then the pointer
        }
        const coffreader::Aux array = aux(3, 0);
        EXPECT_EQ(aux16(array, 6), 6);
        EXPECT_EQ(aux16(array, 8), 3);
        EXPECT_EQ(aux16(array, 10), 0);
        // Offset 16 holds what is left after dividing the total by the dimensions: 6 / 3 = 2, the
        // size of one pointer.
        EXPECT_EQ(aux16(array, 16), 2);
        for (int which : {5, 6}) {
            const coffreader::Aux dims = aux(which, 0);
            EXPECT_EQ(aux16(dims, 6), which == 5 ? 24 : 48);
            EXPECT_EQ(aux16(dims, 8), 2);
            EXPECT_EQ(aux16(dims, 10), 3);
            EXPECT_EQ(aux16(dims, 12), 2);
            EXPECT_EQ(aux16(dims, 14), 2);
            // Four dimensions cover 2 * 3 * 2 * 2 = 24 elements. With a fifth one the total of 48
            // leaves 2, so the dropped dimension survives as the element size.
            EXPECT_EQ(aux16(dims, 16), which == 5 ? 1 : 2);
        }
    }
}

// The const warning belongs to the run, not to one preparation of the tables.
TEST_F(CoffTest, ConstWarningOncePerRun) {
    const std::string const_warning =
        "warning: Studio version below 4.06 does not support 'const' data type\n";
    startWalk(0);
    testing::internal::CaptureStderr();
    coffAddVariable("p", 0, "pC", 's', COFF_FILE_SCOPE);
    coffAddVariable("q", 0, "pI", 's', COFF_FILE_SCOPE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), const_warning);
    finish();
    // No reset here, unlike in start: the second file belongs to the same run and only the tables
    // are prepared afresh.
    coffAttach(std::fopen(path.c_str(), "wb"), "out\\program_file.cof");
    coffPrepare();
    coffOpenFile("again.c");
    testing::internal::CaptureStderr();
    coffAddVariable("p", 0, "pC", 's', COFF_FILE_SCOPE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    coffreader::File f = finish();
    // The tables did start over, so p is found again with its full pointer type although nothing
    // was printed.
    EXPECT_EQ(f.find("p")->type, 0x12);
}

TEST_F(CoffTest, MalformedTypesStopTheRun) {
    struct Case {
        const char* type;
        const char* condition;
    };
    const Case cases[] = {
        {"A6:3]I", "*p == '['"},        {"A[6]I", "*p == ':'"},  {"A[6:3I", "*p == ']'"},
        {"A[6:1:1:1:1:1", "*p == ']'"}, {"S[tag", "*p == ']'"},  {"F[3]I", "val == 2"},
        {"F[:3]I", "val == 2"},         {"F[3:4I", "*p == ']'"}, {"IC", "*p == 0"},
        {"Q", "tymapper[i]"},           {"", "tymapper[i]"},     {"pF", "tymapper[i]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The exception leaves a source entry half built, so each case needs a new walk.
        startWalk(2);
        testing::internal::CaptureStderr();
        EXPECT_THROW(coffAddVariable("bad", 0, c.type, 's', COFF_FILE_SCOPE), LinkExit);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(std::string("  ") + c.condition + " at "), std::string::npos)
            << messages;
        // When no base type is found, the output must also begin with the whole type string. rfind
        // with position 0 matches only at the very start.
        if (std::string(c.condition) == "tymapper[i]") {
            EXPECT_EQ(messages.rfind("type == " + std::string(c.type) + "\n", 0), 0u) << messages;
        }
    }
}

TEST_F(CoffTest, StructuresUnionsAndBitFields) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        startWalk(version);
        // Version 1 prints its const warning at the first pointer; it is captured here and dropped
        // later, because other tests cover it.
        testing::internal::CaptureStderr();
        // The head gives size and tag, each member its offset, name and type; true makes a
        // structure and false a union. node refers to itself and outer to a tag defined only after
        // it, so both ways of resolving a reference are used.
        coffAddStructures({{true, "4 node", {"0 next pS[node]", "2 value I"}},
                           {true, "6 outer", {"0 in S[inner]", "4 tail I"}},  // inner comes later
                           {true, "2 inner", {"0 ready F[0:1]", "0 mode F[1:3]", "1 level C"}},
                           {false, "2 .1", {"0 b C", "0 w S"}}},
                          COFF_FILE_SCOPE);
        coffAddVariable("head", 0x100, "pS[node]", 'e', COFF_FILE_SCOPE);
        coffAddFunction("f", 3, 0x20, "fV", 4);
        coffAddStructures({{true, "2 local", {"0 x I"}}}, COFF_FUNCTION_SCOPE);
        coffAddVariable("l", 2, "S[local]", 'l', COFF_FUNCTION_SCOPE);
        coffAddVariable("m", 4, "S[inner]", 'l', COFF_FUNCTION_SCOPE);
        coffAddVariable("gone", 6, "S[nowhere]", 'l', COFF_FUNCTION_SCOPE);
        coffFunctionEnd(3);
        coffCloseFile();
        testing::internal::CaptureStdout();
        // References still open are settled here, and those that find no tag are reported on
        // standard output, hence the second capture.
        coffFinishSymbols();
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        coffreader::File f = finish();

        EXPECT_EQ(f.optional_flags & 2, 2);
        const coffreader::Symbol* node = f.find("node");
        ASSERT_TRUE(node);
        EXPECT_EQ(node->storage, 10);
        EXPECT_EQ(node->section, 0);
        EXPECT_EQ(node->value, 0u);
        ASSERT_EQ(node->aux.size(), 1u);
        EXPECT_EQ(aux16(node->aux[0], 6), 4);
        const coffreader::Symbol* next = f.at(node->index + 2);
        EXPECT_EQ(next->name, "next");
        EXPECT_EQ(next->storage, 8);
        // 0x10 for the pointer plus 8 for a structure.
        EXPECT_EQ(next->type, 0x18);
        ASSERT_EQ(next->aux.size(), version == 2 ? 2u : 1u);  // pointer (S2), then the tag
        EXPECT_EQ(aux32(next->aux.back(), 0), node->index);   // self-reference resolves at once
        const coffreader::Symbol* value = f.find("value");
        EXPECT_EQ(value->value, 2u);
        EXPECT_EQ(value->type, 4);
        const coffreader::Symbol* end = f.at(value->index + 1);
        EXPECT_EQ(end->name, "");
        EXPECT_EQ(end->storage, 102);
        EXPECT_EQ(end->value, 4u);
        ASSERT_EQ(end->aux.size(), 1u);
        EXPECT_EQ(aux32(end->aux[0], 0), node->index);
        EXPECT_EQ(aux16(end->aux[0], 6), 4);
        // The tag points just past its own members: the end entry takes one place and its
        // auxiliary entry another, hence + 2.
        EXPECT_EQ(aux32(node->aux[0], 12), end->index + 2);

        const coffreader::Symbol* inner = f.find("inner");
        EXPECT_EQ(aux32(f.find("in")->aux.at(0), 0), inner->index);  // patched at the file's end
        const coffreader::Symbol* ready = f.find("ready");
        const coffreader::Symbol* mode = f.find("mode");
        EXPECT_EQ(ready->storage, 18);
        EXPECT_EQ(ready->type, 14);
        EXPECT_EQ(ready->value, 0u);
        // A bit-field's value is a bit position, not a byte offset: F[1:3] starts at bit 1 and is
        // 3 bits wide. Only version 2 stores the width, in an auxiliary entry.
        EXPECT_EQ(mode->value, 1u);
        EXPECT_EQ(f.find("level")->value, 1u);
        ASSERT_EQ(mode->aux.size(), version == 2 ? 1u : 0u);
        if (version == 2) {
            EXPECT_EQ(aux16(mode->aux[0], 6), 3);
        }

        // A tag without a real name, here .1, gets a suffix in the symbol table.
        const coffreader::Symbol* fake = f.find(".1fake");
        ASSERT_TRUE(fake);
        EXPECT_EQ(fake->storage, 12);
        EXPECT_EQ(f.find("b")->storage, 11);
        EXPECT_EQ(f.find("w")->type, 3);

        // back is used because version 2 puts the pointer's auxiliary entry before the one with
        // the tag.
        EXPECT_EQ(aux32(f.find("head")->aux.back(), 0), node->index);
        EXPECT_EQ(aux32(f.find("l")->aux[0], 0), f.find("local")->index);
        // A local variable first has the structures of its function and then those of the file:
        // local is found in the first, inner in the second.
        EXPECT_EQ(aux32(f.find("m")->aux[0], 0), inner->index);
        const coffreader::Symbol* gone = f.find("gone");
        EXPECT_EQ(aux32(gone->aux[0], 0), 0u);
        // The reported index is that of the auxiliary entry waiting for the tag, one after the
        // symbol. Its field stays 0.
        EXPECT_EQ(out, "warning: COFF no struct tag 'nowhere' found for symbol index " +
                           std::to_string(gone->index + 1) + "\n");
    }
}

TEST_F(CoffTest, TagLookupAcrossSourceEntries) {
    startWalk(2, "lib\\io.c");
    coffAddStructures({{true, "2 shared", {"0 x I"}}}, COFF_FILE_SCOPE);
    coffAddFunction("g", 1, 0, "fV", 2);
    coffAddStructures({{true, "2 inside", {"0 y I"}}}, COFF_FUNCTION_SCOPE);
    coffFunctionEnd(1);
    // A function without structures of its own does not see its predecessor's.
    coffAddFunction("h", 2, 2, "fV", 2);
    coffAddVariable("after_g", 0, "S[inside]", 'l', COFF_FUNCTION_SCOPE);
    coffFunctionEnd(2);
    coffCloseFile();
    // The same path in another area: earlier entries are searched; another path's are not.
    coffOpenFile("LIB\\IO.C");
    coffAddStructures({}, COFF_FILE_SCOPE);
    coffAddVariable("same_path", 0, "S[shared]", 's', COFF_FILE_SCOPE);
    // inside belongs to a function of the earlier entry, so a file-scope variable does not find it
    // even under the same path.
    coffAddVariable("in_function", 0, "S[inside]", 's', COFF_FILE_SCOPE);
    coffCloseFile();
    coffOpenFile("other.c");
    coffAddVariable("other_path", 0, "S[shared]", 's', COFF_FILE_SCOPE);
    coffCloseFile();
    testing::internal::CaptureStdout();
    coffFinishSymbols();
    std::string out = testing::internal::GetCapturedStdout();
    coffreader::File f = finish();

    EXPECT_EQ(aux32(f.find("same_path")->aux[0], 0), f.find("shared")->index);
    uint32_t after_g = f.find("after_g")->index + 1;
    uint32_t in_function = f.find("in_function")->index + 1;
    uint32_t other_path = f.find("other_path")->index + 1;
    // The warnings come in the order in which the references were added, not grouped by tag.
    EXPECT_EQ(out, "warning: COFF no struct tag 'inside' found for symbol index " +
                       std::to_string(after_g) + "\n" +
                       "warning: COFF no struct tag 'inside' found for symbol index " +
                       std::to_string(in_function) + "\n" +
                       "warning: COFF no struct tag 'shared' found for symbol index " +
                       std::to_string(other_path) + "\n");
}

// Past the first sizes of every table, and past the pending-reference limit.
TEST_F(CoffTest, LargeTablesAndPendingOverflow) {
    startWalk(2);
    coffAddFunction("long_function_name", 1, 0, "fV", 2);
    for (int i = 0; i < 1500; ++i) coffAddLine(i + 1, uint32_t(2 * i));
    coffFunctionEnd(1500);
    testing::internal::CaptureStderr();
    // One reference more than the table of 2048 can hold.
    for (int i = 0; i < 2049; ++i)
        coffAddVariable("unresolved_" + std::to_string(i), 0, "S[none]", 's', COFF_FILE_SCOPE);
    std::string overflow = testing::internal::GetCapturedStderr();
    coffCloseFile();
    testing::internal::CaptureStdout();
    coffFinishSymbols();
    std::string out = testing::internal::GetCapturedStdout();
    coffreader::File f = finish();

    EXPECT_EQ(overflow, "warning: internal error - COFF backpatch table overflowed\n");
    size_t warnings = 0;
    for (size_t at = 0; (at = out.find("no struct tag 'none'", at)) != std::string::npos; ++at)
        ++warnings;
    // The reference that did not fit is announced once when it is added and not looked up later,
    // so 2048 lookups fail, not 2049.
    EXPECT_EQ(warnings, 2048u);
    EXPECT_EQ(f.lines.size(), 1501u);
    EXPECT_EQ(f.lines[1500].symbol_or_address, 2998u);
    EXPECT_EQ(f.lines[1500].line, 1500);
    const coffreader::Symbol* last = f.find("unresolved_2048");
    // The variable whose reference was dropped still gets its symbol.
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->long_name);
    // .bss and its auxiliary entry come last, so the header's count must end right behind them
    // even after the tables have grown.
    EXPECT_EQ(f.symbol_count, f.find(".bss")->index + 2);
}

// A peer reading of the file by GNU binutils, when the installed build knows AVR COFF.
TEST_F(CoffTest, ObjdumpReadsTheFile) {
    FILE* probe = popen("avr-objdump -i 2>/dev/null", "r");
    std::string targets;
    if (probe) {
        for (int ch; (ch = std::fgetc(probe)) != EOF;) targets += char(ch);
        pclose(probe);
    }
    // The list of targets decides whether the test can run at all; it stays empty when the program
    // is not installed, which also leads to the skip.
    if (targets.find("coff-avr") == std::string::npos)
        GTEST_SKIP() << "avr-objdump missing or built without the coff-avr target";
    startWalk(2);
    coffAddFunction("main", 1, 0, "fI", 0x40);
    coffAddLine(1, 0);
    coffFunctionEnd(1);
    coffCloseFile();
    finish();
    // Error output is joined in, so a failed check shows what the program complained about.
    FILE* dump = popen(("avr-objdump -h -t '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(dump, nullptr);
    std::string text;
    for (int ch; (ch = std::fgetc(dump)) != EOF;) text += char(ch);
    EXPECT_EQ(pclose(dump), 0) << text;
    // Size 0x40 comes from startWalk, both addresses are 0, and the contents begin at 0x80, right
    // after the 128 bytes of headers.
    EXPECT_NE(text.find(".text         00000040  00000000  00000000  00000080"), std::string::npos)
        << text;
    EXPECT_NE(text.find("main"), std::string::npos) << text;
    EXPECT_NE(text.find(".bss"), std::string::npos) << text;
}

}  // namespace
