// Disassembler texts and listing files, and a cross-check of every instruction word against
// GNU avr-objdump (skipped where binutils-avr is not installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "linker/compress/disassembler.h"
#include "linker/text/link.h"
#include "linker/text/relocate.h"
#include "linker/common/diagnostics.h"
#include "linker/text/image.h"
#include "linker/compress/avr_model.h"
#include "tests/unit/compress/testmodel.h"

namespace {

// The tests fill regions with instruction words, pass them to disassemble or to the listing
// writers, and compare the text, the captured stderr and the records left in the region. The
// decoder also reads the shared model, so a test that needs other settings must change them after
// SetUp and before it decodes.
class Disassembler : public ::testing::Test {
protected:
    void SetUp() override {
        resetLinkState();
        resetModel();
        // With two-word calls 0x940E and 0x940C are real CALL and JMP instructions that take their
        // address from the next word. With a call size of 1 the same words decode as one-word
        // placeholders.
        model.call_size = 2;
    }
    // The model outlives a single test, so a changed setting such as a call size of 1 must not
    // leak into the next one.
    void TearDown() override { resetModel(); }

    // start_pc is the word address of the first word, while set_word counts from the start of the
    // region. With start_pc 0x40, words[1] is decoded at pc 0x41.
    static std::unique_ptr<CodeRegion> region_of(uint32_t start_pc, const std::vector<uint16_t>& words) {
        auto region = region_new(uint32_t(words.size()), start_pc, nullptr, true);
        for (uint32_t i = 0; i < words.size(); ++i) region->set_word(i, words[i]);
        return region;
    }

    // A file that cannot be opened gives an empty string, so a missing listing shows up as a
    // failed comparison in the caller.
    static std::string read_file(const std::string& name) {
        std::ifstream in(name);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

// pc is the word address of words[0], and length is the number of words the decoder must report as
// used. It can be less than words.size(): PUSH is given a second word to show that it does not
// consume it.
struct WordCase {
    std::vector<uint16_t> words;
    uint32_t pc;
    const char* text;
    uint32_t length;
};

// The texts are compared character for character, so spelling, padding and the tabs of the LPM
// form are part of what is fixed here. Relative destinations are pc + 1 + offset: 0xF7D9 at 0x100
// holds the 7-bit offset 0x7B, which is -5, and so leads to 0x0FC.
TEST_F(Disassembler, WordTable) {
    const WordCase cases[] = {
        {{0x0000}, 0, "    NOP", 1},
        {{0x0200}, 0, "    UNKOWN", 1},
        {{0x0300}, 0, "    UNKOWN", 1},
        {{0x8180}, 0, "    LDD     R24,Z+0", 1},
        {{0xAE0F}, 0, "    STD     Y+63,R0", 1},
        {{0xBE0F}, 0, "    OUT     0x3F,R0", 1},
        {{0xB78F}, 0, "    IN      R24,0x3F", 1},
        {{0x9601}, 0, "    ADIW    R24,0x01", 1},
        {{0x9BB3}, 0, "    SBIS    0x16,3", 1},
        {{0x9478}, 0, "    SEI", 1},
        {{0x94F8}, 0, "    CLI", 1},
        {{0x9508}, 0, "    RET", 1},
        {{0x9518}, 0, "    RETI", 1},
        {{0x95A8}, 0, "    WDR", 1},
        {{0x95C8}, 0, "    LPM", 1},
        {{0x9409}, 0, "    IJMP", 1},
        {{0x9509}, 0, "    ICALL", 1},
        {{0x9404}, 0, "    NULL    R0", 1},
        {{0x940B}, 0, "    // (3) - 940B", 1},
        {{0x9003}, 0, "    // (0) - 9003", 1},
        {{0x9203}, 0, "    // (1) - 9203", 1},
        {{0x91E0, 0x0100}, 0, "    LDS     R30,0x0100", 2},
        {{0xCFFF}, 0x100, "    RJMP    -0x0001           ; Destination: 0x000100", 1},
        {{0xC000}, 0x100, "    RJMP    +0x0000           ; Destination: 0x000101", 1},
        {{0xF7D9}, 0x100, "    BRNE    -0x05             ; Destination: 0x0000FC", 1},
        // Forms the table above does not reach.
        {{0x9185}, 0, " LPM\t\tR24,Z+", 1},
        {{0x93EF, 0}, 0, "    PUSH    R30", 1},
        {{0x9210, 0x0060}, 0, "    STS     0x0060,R1", 2},
        {{0x940E, 0x0120}, 0, "    CALL    0x000120", 2},
        {{0x95F8}, 0, "    // (2) - 95F8", 1},
        {{0x950B}, 0, "    // (3) - 950B", 1},
        {{0xD7FF}, 0, "    RCALL   +0x07FF           ; Destination: 0x000800", 1},
        {{0xF40C}, 0x10, "    BRGE    +0x01             ; Destination: 0x000012", 1},
        {{0xFDE7}, 0, "    SBRC    R30,7", 1},
    };
    testing::internal::CaptureStderr();  // the CALL target lies outside its tiny region
    for (const WordCase& c : cases) {
        auto region = region_of(c.pc, c.words);
        char text[DISASSEMBLY_TEXT_SIZE];
        // The expected text is attached because all rows share this line, and without it a wrong
        // length would not tell which row failed.
        EXPECT_EQ(disassemble(model, c.pc, *region, text), c.length) << c.text;
        EXPECT_STREQ(text, c.text);
    }
    // The warnings are dropped on purpose, but the capture must still be ended, since GoogleTest
    // allows just one stderr capture at a time.
    testing::internal::GetCapturedStderr();
}

// Under one-word calls the word itself holds no target, so the decoder takes it from far_targets.
// The keys are byte addresses, twice the pc, and the values are word addresses that appear
// unchanged between the angle brackets.
TEST_F(Disassembler, PlaceholderTextsUnderOneWordCalls) {
    model.call_size = 1;
    far_targets.append(2 * 0x40, 0x1000);
    far_targets.append(2 * 0x41, 0x0010);
    far_targets.sort();
    auto region = region_of(0x40, {0x940E, 0x940C});
    char text[DISASSEMBLY_TEXT_SIZE];
    EXPECT_EQ(disassemble(model, 0x40, *region, text), 1u);
    EXPECT_STREQ(text, "    RCALL   <0x001000>");
    EXPECT_EQ(disassemble(model, 0x41, *region, text), 1u);
    EXPECT_STREQ(text, "    RJMP   <0x000010>");
}

// The reference listing puts the CALL at word 0x34 right after word 1, which no contiguous
// region produces; the words between are NOPs here and the comparison leaves them out.
TEST_F(Disassembler, ListingExample) {
    // Zero is the encoding of NOP, so every word not set below lists as a NOP.
    std::vector<uint16_t> words(0x38, 0x0000);
    // The offset 0x33 counts from the following word: 0 + 1 + 0x33 = 0x34.
    words[0] = 0xC033;                      // RJMP to 0x34
    words[1] = 0xE08F;                      // LDI R24,0x0F
    words[0x34] = 0x940E;                   // CALL 0x120
    words[0x35] = 0x0120;
    // 0x36 + 1 + 0x10 = 0x47, which is past the last word of the region at 0x37.
    words[0x36] = 0xD010;                   // RCALL to 0x47
    words[0x37] = 0x9508;                   // RET
    auto region = region_of(0, words);
    const std::string name = testing::TempDir() + "example.dis";
    testing::internal::CaptureStderr();
    writeListing(model, *region, name.c_str());
    std::string warnings = testing::internal::GetCapturedStderr();
    // The region ends at word 0x37, so the CALL to 0x120 leaves it. The message gives the target
    // in words and again in bytes, 2 x 0x120 = 0x240.
    EXPECT_NE(warnings.find("warning: CALL outside of text area detected. Target is 0x120 "
                            "(Byte address 0x240).\n"),
              std::string::npos);

    std::istringstream lines(read_file(name));
    std::string shown, line;
    int nops = 0;
    while (std::getline(lines, line)) {
        // The match is on the whole line, padding included, so a NOP that carried an address or a
        // mark would stay in the compared text and fail there.
        if (line == "               NOP") {
            ++nops;
            continue;
        }
        shown += line + "\n";
    }
    // Words 2 to 0x33 are the fillers: 0x34 - 2 = 0x32.
    EXPECT_EQ(nops, 0x32);
    // An address is printed for the first word and for word 0x34, which the RJMP reaches. The
    // second word of the CALL gets the line <ext> and is not decoded as an instruction.
    EXPECT_EQ(shown,
              "[0000]         RJMP    +0x0033           ; Destination: 0x000034\n"
              "               LDI     R24,0x0F\n"
              "[0034] L       CALL    0x000120\n"
              "                  <ext>\n"
              "        X      RCALL   +0x0010           ; Destination: 0x000047\n"
              "        X      RET\n");
    // Writing a listing also leaves each text and instruction length in the region, indexed by
    // word offset. The CALL at 0x34 has length 2, so the next instruction's record is at 0x36.
    EXPECT_EQ(region->lines[0x34], "    CALL    0x000120");
    EXPECT_EQ(region->records[0x34].length, 2);
    EXPECT_EQ(region->records[0x36].length, 1);
    std::remove(name.c_str());
}

// The marks come from flags set before the call, so the classification inside writeListing must
// add to flags1 and not overwrite it. The RCALL leads to 0x200 + 1 + 0xFF = 0x300.
TEST_F(Disassembler, ListingMarksMiniCallAndDeleted) {
    auto region = region_of(0x200, {0xD0FF, 0x0000});
    region->records[0].flags1 |= WI_MINI_CALL;
    region->records[1].flags1 |= WI_DELETED;
    const std::string name = testing::TempDir() + "marks.ds2";
    writeListing(model, *region, name.c_str());
    EXPECT_EQ(read_file(name),
              "[0200]M X      RCALL   +0x00FF           ; Destination: 0x000300\n"
              "         D     NOP\n");
    std::remove(name.c_str());
}

TEST_F(Disassembler, WithoutFileOnlyClassifies) {
    // LDS occupies words 0 and 1, which puts the RJMP at word 2. Its offset 0xFFD is -3, and 2 + 1
    // - 3 = 0.
    auto region = region_of(0, {0x91E0, 0x0100, 0xCFFD});
    writeListing(model, *region, nullptr);
    EXPECT_EQ(region->records[0].length, 2);
    EXPECT_EQ(region->records[2].length, 1);
    EXPECT_TRUE(region->records[0].flags1 & WI_TARGET);  // the RJMP goes back to word 0
    // Without a file name the texts are not stored, although lengths and target flags are.
    EXPECT_TRUE(region->lines[0].empty());
}

TEST_F(Disassembler, EmptyRegionMakesNoFile) {
    auto region = region_new(0, 0, nullptr, true);
    const std::string name = testing::TempDir() + "empty.vec";
    // A file left by an earlier run would make the check below fail even if this call wrote
    // nothing.
    std::remove(name.c_str());
    writeListing(model, *region, name.c_str());
    EXPECT_FALSE(std::ifstream(name).good());
}

TEST_F(Disassembler, UnwritableListingAbandonsCompressor) {
    auto region = region_of(0, {0x0000});
    // The directory does not exist and opening a file for writing does not create it, so the
    // listing cannot be opened.
    const std::string name = testing::TempDir() + "no-such-dir/x.dis";
    testing::internal::CaptureStderr();
    EXPECT_THROW(writeListing(model, *region, name.c_str()), CompressorAbort);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't write to " + name + "\n");
}

// Vector targets are checked against the text; the reference ends with the listing, also
// when the listing is abandoned.
TEST_F(Disassembler, VectorListingChecksAgainstText) {
    // Two JMP vectors of two words each, with their records at offsets 0 and 2. The text covers
    // 0x40 to 0x13F, so the first target is its first word and the second, 0x900, lies beyond it.
    auto vectors = region_of(0, {0x940C, 0x0040, 0x940C, 0x0900});
    auto text = region_of(0x40, std::vector<uint16_t>(0x100, 0));
    testing::internal::CaptureStderr();
    writeVectorListing(model, *vectors, *text, nullptr);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model.reference_region, nullptr);
    // A target inside the text may move with the code and stays unmarked. The one outside gets
    // WI_KEEP_TARGET, which the retargeting of vectors honours by leaving the address alone.
    EXPECT_FALSE(vectors->records[0].flags3 & WI_KEEP_TARGET);
    EXPECT_TRUE(vectors->records[2].flags3 & WI_KEEP_TARGET);
    // All numbers in the message are hexadecimal, and the byte address is twice the word address:
    // 2 x 0x900 = 0x1200.
    EXPECT_EQ(warnings,
              "warning: JMP outside of text area detected. Target is 0x900 (Byte address 0x1200).\n"
              "  If this is intentional, please ignore this message.\n"
              "  Otherwise, this may indicate an internal error.\n"
              "  Please contact " + support_address() + "\n"
              "  pc 2 k is 900 start 40 size is 100\n");

    testing::internal::CaptureStderr();
    // The missing directory makes the listing throw halfway, and the check after it shows that the
    // reference is cleared on that path too. A region left there would dangle once this test's
    // text is destroyed.
    EXPECT_THROW(writeVectorListing(model, *vectors, *text, (testing::TempDir() + "none/x.vec").c_str()),
                 CompressorAbort);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(model.reference_region, nullptr);
}

// ---- Cross-check against avr-objdump ----------------------------------------------------

constexpr uint16_t FILLER = 0x1234;  // second word of every pair; itself a one-word CPSE

// One instruction as both sides are compared: lower-case mnemonic, operands with numbers
// as values, the length in words. Branch destinations are word addresses.
struct Canonical {
    std::string mnemonic;
    std::vector<std::string> operands;
    // A negative value means that the instruction has no destination, and str() then leaves it
    // out.
    int64_t destination = -1;
    uint32_t length = 1;
    // An RJMP at word 0x100 that jumps to itself becomes "rjmp -1 -> 256 /1": operand, destination
    // and length, the numbers in decimal.
    std::string str() const {
        std::string s = mnemonic;
        for (size_t i = 0; i < operands.size(); ++i) s += (i ? "," : " ") + operands[i];
        if (destination >= 0) s += " -> " + std::to_string(destination);
        return s + " /" + std::to_string(length);
    }
    // Comparing the printed form keeps equality and the failure message in step, so two values
    // that differ also look different in the report.
    bool operator==(const Canonical& o) const { return str() == o.str(); }
};

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    // For an empty or blank string both searches return npos, so that case is answered before any
    // length is computed from them.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A number in either notation becomes its decimal value; registers and pointers stay text.
std::string operand_value(std::string op, int64_t scale = 1) {
    op = lower(trim(op));
    const bool negative = !op.empty() && op[0] == '-';
    // The condition converts to 0 or 1 and so skips exactly one sign character if there is one.
    std::string digits = op.substr(!op.empty() && (op[0] == '-' || op[0] == '+'));
    const bool hex = digits.rfind("0x", 0) == 0;
    if (hex) digits = digits.substr(2);
    // Whatever is not a pure number comes back in lower case with its sign, such as "r24", "z+0"
    // or "-x".
    if (digits.empty() ||
        digits.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") != std::string::npos)
        return op;
    // The scale turns objdump's bytes into words, so ".+4", passed in without its dot and with
    // scale 2, becomes "2". A plus sign is dropped, which makes "+0x07FF" and "2047" equal.
    int64_t v = std::stoll(digits, nullptr, hex ? 16 : 10) / scale;
    return (negative ? "-" : "") + std::to_string(v);
}

std::vector<std::string> split_operands(const std::string& s) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, ',')) out.push_back(trim(item));
    return out;
}

Canonical canonical_ours(const std::string& text, uint32_t length) {
    Canonical c;
    c.length = length;
    std::string body = trim(text);
    // Both spellings of an undecoded word are folded into one mnemonic that matches objdump's
    // .word. The length is set before this return, so it still takes part in the comparison.
    if (body.rfind("//", 0) == 0 || body == "UNKOWN") {
        c.mnemonic = "unknown";
        return c;
    }
    size_t semicolon = body.find(';');
    if (semicolon != std::string::npos) {
        // The search for "0x" starts at the semicolon because the operand before it is hexadecimal
        // as well.
        c.destination = std::stoll(body.substr(body.find("0x", semicolon)), nullptr, 16);
        body = trim(body.substr(0, semicolon));
    }
    // Most texts pad with blanks but the LPM form uses tabs, so either one ends the mnemonic.
    size_t gap = body.find_first_of(" \t");
    c.mnemonic = lower(body.substr(0, gap));
    if (gap != std::string::npos)
        for (const std::string& op : split_operands(body.substr(gap))) c.operands.push_back(operand_value(op));
    return c;
}

// objdump prints byte offsets and byte addresses for transfers; our texts use words.
Canonical canonical_objdump(const std::string& bytes, const std::string& text) {
    Canonical c;
    // One word prints as two byte pairs, "0e 94", which is 5 characters, and two words print as
    // 11.
    c.length = trim(bytes).size() > 6 ? 2 : 1;
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, '\t')) fields.push_back(trim(field));
    c.mnemonic = fields[0];
    if (c.mnemonic == ".word") {
        c.mnemonic = "unknown";
        return c;
    }
    std::vector<std::string> ops = fields.size() > 1 ? split_operands(fields[1]) : std::vector<std::string>{};
    // Relative operands start with a dot, as in ".+4". The dot must go before operand_value, which
    // would otherwise keep the operand as text.
    const bool relative = !ops.empty() && ops.back().rfind(".", 0) == 0;
    if (relative) {
        c.operands.push_back(operand_value(ops.back().substr(1), 2));
        // The third field is the comment with the target's byte address. Its semicolon is cut off
        // and the address halved to give words.
        c.destination = std::stoll(trim(fields[2].substr(1)), nullptr, 16) / 2;
        return c;
    }
    // JMP and CALL operands are byte addresses and need halving, while other operands such as
    // registers, immediates and I/O addresses are plain values.
    const bool absolute = c.mnemonic == "jmp" || c.mnemonic == "call";
    for (const std::string& op : ops) c.operands.push_back(operand_value(op, absolute ? 2 : 1));
    // A zero displacement is plain LD/ST for objdump and LDD/STD in our listings.
    if (c.mnemonic == "ld" && (c.operands[1] == "y" || c.operands[1] == "z"))
        c.mnemonic = "ldd", c.operands[1] += "+0";
    if (c.mnemonic == "st" && (c.operands[0] == "y" || c.operands[0] == "z"))
        c.mnemonic = "std", c.operands[0] += "+0";
    return c;
}

// Deliberate differences: words our listings spell, decode or reject otherwise.
struct Difference {
    // A word belongs to an entry when (word & mask) == value. Mask 0xFE0F with value 0x9404 leaves
    // bits 4 to 8 free and so covers 32 words.
    uint16_t mask, value;
    const char* why;
};
const Difference DIFFERENCES[] = {
    {0xFE00, 0x0200, "MULS, MULSU, FMUL*: the 0x0000 group knows only NOP, MOVW, CPC, SBC, ADD"},
    {0xFE0E, 0x9006, "ELPM Rd,Z(+) has no entry in the load group"},
    {0xFE0C, 0x9204, "XCH, LAS, LAC, LAT have no entry in the store group"},
    {0xFE0F, 0x9404, "index 4 of the one-operand names is the mnemonic \"NULL\""},
    {0xFF0F, 0x940B, "DES has no name in the one-operand table"},
    {0xFE0F, 0x9409, "the IJMP/ICALL test ignores bits 4-7: EIJMP, EICALL and reserved words"},
    {0xFF8F, 0x9508, "RET/RETI ignore bits 5-6 of the control group's 0x0108 form"},
    {0xFFEF, 0x9588, "BREAK (0x9598) is decoded by w & 0x00E0 alone and so is SLEEP"},
    {0xFFFF, 0x95B8, "reserved 0x95B8 is decoded by w & 0x00E0 alone and so is WDR"},
    {0xFFFF, 0x95D8, "ELPM (0x95D8) is decoded by w & 0x00E0 alone and so is LPM"},
    {0xFFEF, 0x95E8, "SPM and SPM Z+ fall to the control group's unknown text"},
    {0xF808, 0xF808, "BLD, BST, SBRC, SBRS ignore bit 3, which objdump requires clear"},
};

// Both decoders read the same words, both results are reduced to Canonical, and each mismatch must
// fall under an entry of DIFFERENCES.
TEST_F(Disassembler, AgreesWithObjdumpOnEveryWord) {
    if (std::system("command -v avr-objdump >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "avr-objdump (binutils-avr) is not installed";

    // Word i at word address 2i, followed by the filler as second word.
    auto region = region_new(2 * 65536, 0, nullptr, true);
    // The filler keeps objdump's linear decoding in step. A two-word instruction consumes it and a
    // one-word instruction leaves it to decode alone, so each pair starts afresh at byte address 4
    // x i.
    for (uint32_t i = 0; i < 65536; ++i) {
        region->set_word(2 * i, uint16_t(i));
        region->set_word(2 * i + 1, FILLER);
    }
    const std::string bin = testing::TempDir() + "allwords.bin";
    const std::string dump = testing::TempDir() + "allwords.lst";
    {
        // The enclosing block closes the stream, and so flushes the file, before objdump reads it.
        std::ofstream out(bin, std::ios::binary);
        out.write(reinterpret_cast<const char*>(region->bytes), 4 * 65536);
    }
    // The options make objdump decode the whole file as raw AVR code, since a bare binary has no
    // sections or architecture to go by.
    const std::string command = "avr-objdump -D -b binary -m avr:6 " + bin + " > " + dump;
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::map<uint32_t, Canonical> peer;
    std::ifstream listing(dump);
    std::string text;
    while (std::getline(listing, text)) {
        // "   addr:\tbytes \tmnemonic\toperands\t; comment"
        size_t colon = text.find(":\t");
        size_t bytes_end = colon == std::string::npos ? colon : text.find('\t', colon + 2);
        if (bytes_end == std::string::npos) continue;
        std::string address_text = trim(text.substr(0, colon));
        // Headings and other lines without a hexadecimal address before the colon are skipped, as
        // stoul would throw on text it cannot parse.
        if (address_text.empty() || address_text.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        uint32_t address = uint32_t(std::stoul(address_text, nullptr, 16));
        // Addresses that are not a multiple of 4 belong to fillers. Byte address 8, for example,
        // is word value 2.
        if (address % 4 == 0)
            peer[address / 4] = canonical_objdump(text.substr(colon + 2, bytes_end - colon - 2),
                                                  text.substr(bytes_end + 1));
    }
    // The map must be complete, because peer[w] below would silently create a default entry for a
    // missing word.
    ASSERT_EQ(peer.size(), 65536u);

    testing::internal::CaptureStderr();  // JMP/CALL targets beyond the region warn
    std::vector<Canonical> ours(65536);
    char buffer[DISASSEMBLY_TEXT_SIZE];
    for (uint32_t i = 0; i < 65536; ++i) {
        uint32_t n = disassemble(model, 2 * i, *region, buffer);
        ours[i] = canonical_ours(buffer, n);
    }
    testing::internal::GetCapturedStderr();

    std::vector<int> used(std::size(DIFFERENCES), 0);
    int mismatches = 0;
    for (uint32_t w = 0; w < 65536; ++w) {
        if (ours[w] == peer[w]) continue;
        bool allowed = false;
        // The loop does not stop at the first match, so every entry that covers the word is
        // counted as used.
        for (size_t d = 0; d < std::size(DIFFERENCES); ++d)
            if ((w & DIFFERENCES[d].mask) == DIFFERENCES[d].value) allowed = true, ++used[d];
        // Only the first 20 unexplained words are printed, but all of them are counted.
        if (!allowed && ++mismatches <= 20)
            ADD_FAILURE() << std::hex << "word 0x" << w << ": ours " << ours[w].str()
                          << ", objdump " << peer[w].str();
    }
    EXPECT_EQ(mismatches, 0);
    // An entry that no mismatch needs is an error too, so the table cannot keep exceptions the
    // decoder has outgrown.
    for (size_t d = 0; d < std::size(DIFFERENCES); ++d)
        EXPECT_GT(used[d], 0) << "no word needs: " << DIFFERENCES[d].why;
    std::remove(bin.c_str());
    std::remove(dump.c_str());
}

}  // namespace
