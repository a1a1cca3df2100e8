// The ELF link's readers and its errors: a table of broken objects and archives, each of
// which must give an error naming what is wrong (never a crash), and small links of
// hand-made objects through the whole driver (relocation range errors, undefined symbols,
// mixing text modules with ELF input, orphan sections).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "linker/elf/link.h"
#include "linker/elf/object_reader.h"
#include "linker/elf/stubs.h"
#include "linker/driver/driver.h"
#include "linker/text/link.h"
#include "linker/text/settings.h"

namespace {

namespace fs = std::filesystem;

// One symbol table entry to be written. The high half of info is the binding and the low half the
// type, so 0x12 is a global function, 0x11 a global object and 0x10 a global without a type. A
// shndx of 1 is .text, and 0 leaves the symbol undefined.
struct Sym {
    std::string name;
    uint32_t value;
    uint8_t info;
    uint16_t shndx;
};
// One RELA entry to be written. The symbol index counts the two entries buildObject puts in front,
// so syms[0] is symbol 2 and syms[1] is symbol 3.
struct Rel {
    uint32_t offset, symbol, type;
    int32_t addend;
};

// Little-endian, like the AVR objects themselves. The vector must already reach past the written
// bytes, since neither this nor put32 grows it.
void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A relocatable AVR object: .text (the given bytes), .rela.text, .symtab, .strtab, .shstrtab.
// Symbols: null, the .text section symbol, then `syms` (locals first, as ELF wants).
struct Built {
    std::vector<uint8_t> bytes;
    // The three offsets let a test overwrite a single field of the finished file without working
    // out the layout again.
    size_t shoff = 0;      // section header table
    size_t symtab_off = 0; // symbol table contents
    size_t rela_off = 0;   // relocation contents
};

// Appends the parts in file order and notes where each starts; the section headers come after the
// contents and the ELF header is filled in last, because both need those offsets. first_global is
// an index into syms, so 0 means that the given symbols have no locals among them.
Built buildObject(const std::vector<uint8_t>& text, const std::vector<Sym>& syms, const std::vector<Rel>& rels,
                  uint32_t first_global) {
    Built b;
    std::vector<uint8_t>& v = b.bytes;
    // Room for the 52-byte ELF header, written at the end once the offset of the section table is
    // known.
    v.assign(52, 0);
    const size_t text_off = v.size();
    v.insert(v.end(), text.begin(), text.end());
    while (v.size() % 4) v.push_back(0);
    // The text was padded to a multiple of 4, and entries of 12 bytes keep that alignment, so the
    // symbol table can follow without padding of its own.
    b.rela_off = v.size();
    for (const Rel& r : rels) {
        size_t at = v.size();
        v.resize(at + 12);
        put32(v, at, r.offset);
        // The symbol index takes the upper 24 bits and the type the low 8: symbol 3 with type 18
        // gives 0x312.
        put32(v, at + 4, r.symbol << 8 | r.type);
        put32(v, at + 8, uint32_t(r.addend));
    }
    // Offset 0 has to be an empty string, because symbols without a name point there.
    std::string strtab(1, '\0');
    b.symtab_off = v.size();
    // ELF's null symbol, then the section symbol: info 3 is a local symbol of type section, and
    // its section index 1 is .text.
    std::vector<Sym> all = {{"", 0, 0, 0}, {"", 0, 3, 1}};
    all.insert(all.end(), syms.begin(), syms.end());
    for (const Sym& s : all) {
        size_t at = v.size();
        v.resize(at + 16);
        uint32_t name = 0;
        if (!s.name.empty()) {
            name = uint32_t(strtab.size());
            strtab += s.name;
            strtab += '\0';
        }
        put32(v, at, name);
        put32(v, at + 4, s.value);
        put32(v, at + 8, 0);
        v[at + 12] = s.info;
        put16(v, at + 14, s.shndx);
    }
    const size_t strtab_off = v.size();
    v.insert(v.end(), strtab.begin(), strtab.end());
    // The numbers 1, 7, 18, 26 and 34 given to sh below are offsets into this text, so a changed
    // name shifts those after it. asOrphan also relies on finding .text here between two NUL
    // bytes.
    const std::string shstr = std::string("\0.text\0.rela.text\0.symtab\0.strtab\0.shstrtab\0", 44);
    const size_t shstr_off = v.size();
    v.insert(v.end(), shstr.begin(), shstr.end());
    while (v.size() % 4) v.push_back(0);
    b.shoff = v.size();
    // Six headers of 40 bytes. Number 0 is left all zero, as ELF wants for the null section.
    v.resize(v.size() + 6 * 40, 0);
    // Fills in header number i. The address at offset 12 is not written and stays zero, since a
    // relocatable object has no addresses yet.
    auto sh = [&](int i, uint32_t name, uint32_t type, uint32_t flags, size_t off, size_t size, uint32_t link,
                  uint32_t info, uint32_t align, uint32_t entsize) {
        size_t at = b.shoff + size_t(i) * 40;
        put32(v, at, name);
        put32(v, at + 4, type);
        put32(v, at + 8, flags);
        put32(v, at + 16, uint32_t(off));
        put32(v, at + 20, uint32_t(size));
        put32(v, at + 24, link);
        put32(v, at + 28, info);
        put32(v, at + 32, align);
        put32(v, at + 36, entsize);
    };
    sh(1, 1, elf::SHT_PROGBITS, elf::SHF_ALLOC | elf::SHF_EXECINSTR, text_off, text.size(), 0, 0, 1, 0);
    // For a RELA section, link names the symbol table (3) and info the section to be patched (1,
    // .text).
    sh(2, 7, elf::SHT_RELA, 0x40, b.rela_off, rels.size() * 12, 3, 1, 4, 12);
    // Here link is the string table (4), and info is the index of the first symbol that is not
    // local. The 2 added stands for the null and the section symbol.
    sh(3, 18, elf::SHT_SYMTAB, 0, b.symtab_off, all.size() * 16, 4, first_global + 2, 4, 16);
    sh(4, 26, elf::SHT_STRTAB, 0, strtab_off, strtab.size(), 0, 0, 1, 0);
    sh(5, 34, elf::SHT_STRTAB, 0, shstr_off, shstr.size(), 0, 0, 1, 0);
    // The magic, then 1 for 32-bit, 1 for little-endian and 1 for the version. The broken objects
    // below change bytes 4 and 5.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(v.data(), ident, sizeof ident);
    // Type 1 is a relocatable file and machine 83 is AVR.
    put16(v, 16, 1);
    put16(v, 18, 83);
    put32(v, 20, 1);
    put32(v, 32, uint32_t(b.shoff));
    put32(v, 36, 5);  // avr5
    put16(v, 40, 52);
    put16(v, 46, 40);
    // Six sections, and on the next line the index of the one that holds their names.
    put16(v, 48, 6);
    put16(v, 50, 5);
    return b;
}

// main: rjmp to `target` (R_AVR_13_PCREL) and a call (R_AVR_CALL) to it.
Built goodObject() {
    // As little-endian words: 0xC000 (RJMP), 0x940E 0x0000 (CALL) and 0x9508 (RET). The address
    // fields are zero until the link applies the relocations.
    std::vector<uint8_t> text = {0x00, 0xC0, 0x0E, 0x94, 0x00, 0x00, 0x08, 0x95};
    // Symbol 3 is target, at byte 6, which is the RET. Both relocations use it: type 3 at offset 0
    // for the RJMP and type 18 at offset 2 for the CALL.
    return buildObject(text, {{"main", 0, 0x12, 1}, {"target", 6, 0x12, 1}},
                       {{0, 3, 3, 0}, {2, 3, 18, 0}}, 0);
}

// Gives an empty string when the object reads. A failure without a message becomes "(empty
// message)", so that it cannot pass for success in the tests that compare with the empty string.
std::string readError(const std::vector<uint8_t>& bytes) {
    auto buffer = elf::Bytes::copy(bytes);
    elf::Object object;
    std::string error;
    if (elf::readObject(buffer, 0, buffer->size(), object, error)) return "";
    return error.empty() ? "(empty message)" : error;
}

TEST(ElfReadTest, TheGoodObjectReads) {
    Built b = goodObject();
    auto buffer = elf::Bytes::copy(b.bytes);
    elf::Object object;
    std::string error;
    ASSERT_TRUE(elf::readObject(buffer, 0, buffer->size(), object, error)) << error;
    // The null section counts as well, and so do the null and the section symbol among the four
    // symbols.
    EXPECT_EQ(object.sections.size(), 6u);
    EXPECT_EQ(object.sections[1].name, ".text");
    ASSERT_EQ(object.symbols.size(), 4u);
    EXPECT_EQ(object.symbols[2].name, "main");
    // buildObject was given 0 and added its own two entries.
    EXPECT_EQ(object.first_global, 2u);
    // Relocations are looked up by the section they patch, so those of .rela.text are found under
    // 1, not 2.
    ASSERT_EQ(object.relocations[1].size(), 2u);
    EXPECT_EQ(object.relocations[1][1].type, 18u);
}

struct BadCase {
    const char* what;
    // Changes the finished bytes in place, mostly one field at a time.
    std::function<void(Built&)> spoil;
    const char* expected;  // part of the message
};

// In the edits, b.shoff + n * 40 is the header of section n (1 .text, 2 .rela.text, 3 .symtab),
// and the number added selects the field: 4 type, 16 offset, 20 size, 24 link, 28 info, 32
// alignment, 36 entry size. Thus shoff + 3 * 40 + 28 set to 3 claims that symbol 2 is local, while
// main, which is symbol 2, is global.
TEST(ElfReadTest, BrokenObjectsGiveErrorsNamingTheFault) {
    const std::vector<BadCase> cases = {
        {"truncated to the magic", [](Built& b) { b.bytes.resize(4); }, "not an ELF"},
        {"truncated header", [](Built& b) { b.bytes.resize(40); }, "truncated ELF header"},
        {"64-bit", [](Built& b) { b.bytes[4] = 2; }, "64-bit"},
        {"big-endian", [](Built& b) { b.bytes[5] = 2; }, "big-endian"},
        {"bad class", [](Built& b) { b.bytes[4] = 7; }, "bad ELF class"},
        {"wrong machine", [](Built& b) { put16(b.bytes, 18, 3); }, "wrong machine 3"},
        {"executable", [](Built& b) { put16(b.bytes, 16, 2); }, "not a relocatable"},
        {"no section table", [](Built& b) { put32(b.bytes, 32, 0); }, "no section header table"},
        {"section table past the end", [](Built& b) { put32(b.bytes, 32, 0x7FFFFFF0); }, "past the end"},
        {"too many sections", [](Built& b) { put16(b.bytes, 48, 500); }, "past the end"},
        {"header size", [](Built& b) { put16(b.bytes, 46, 64); }, "section header size"},
        {"cut before the section table", [](Built& b) { b.bytes.resize(b.shoff + 100); }, "past the end"},
        {"section contents past the end",
         [](Built& b) { put32(b.bytes, b.shoff + 40 + 16, 0xFFFFFF00); }, "past the end of the file"},
        {"section size past the end", [](Built& b) { put32(b.bytes, b.shoff + 40 + 20, 0x10000); }, "past the end"},
        {"bad alignment", [](Built& b) { put32(b.bytes, b.shoff + 40 + 32, 3); }, "bad alignment"},
        {"name table index", [](Built& b) { put16(b.bytes, 50, 9); }, "not a string table"},
        {"name outside the name table", [](Built& b) { put32(b.bytes, b.shoff + 40, 5000); }, "outside the name table"},
        {"symbol table entry size", [](Built& b) { put32(b.bytes, b.shoff + 3 * 40 + 36, 12); }, "multiple of 16"},
        {"symbol string table", [](Built& b) { put32(b.bytes, b.shoff + 3 * 40 + 24, 1); }, "not a string table"},
        {"first global out of range", [](Built& b) { put32(b.bytes, b.shoff + 3 * 40 + 28, 40); }, "out of range"},
        {"symbol section index", [](Built& b) { put16(b.bytes, b.symtab_off + 2 * 16 + 14, 77); }, "section index 77 out of range"},
        {"symbol name offset", [](Built& b) { put32(b.bytes, b.symtab_off + 2 * 16, 9999); }, "outside the string table"},
        {"global among the locals", [](Built& b) { put32(b.bytes, b.shoff + 3 * 40 + 28, 3); }, "non-local symbol among the locals"},
        {"relocation symbol index", [](Built& b) { put32(b.bytes, b.rela_off + 4, 50u << 8 | 3); }, "symbol index 50 out of range"},
        {"relocation offset", [](Built& b) { put32(b.bytes, b.rela_off, 0x100); }, "past the section's end"},
        {"relocation against a missing section", [](Built& b) { put32(b.bytes, b.shoff + 2 * 40 + 28, 99); }, "target section 99 missing"},
        {"relocation entry size", [](Built& b) { put32(b.bytes, b.shoff + 2 * 40 + 36, 8); }, "expected 12"},
        {"REL instead of RELA", [](Built& b) { put32(b.bytes, b.shoff + 2 * 40 + 4, 9); }, "RELA expected"},
        {"relocation symbol table", [](Built& b) { put32(b.bytes, b.shoff + 2 * 40 + 24, 4); }, "is not the symbol table"},
    };
    for (const BadCase& c : cases) {
        // A fresh object for each case, so that one fault cannot hide behind the one before.
        Built b = goodObject();
        c.spoil(b);
        const std::string error = readError(b.bytes);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

// The section header table is the last thing in the file, so even a cut of one byte damages it and
// no shorter length can be a valid object. The loop starts with an empty file and stops before the
// full size, which would read without error.
TEST(ElfReadTest, EveryTruncationIsAnErrorNotACrash) {
    Built b = goodObject();
    for (size_t size = 0; size < b.bytes.size(); ++size) {
        std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.begin() + long(size));
        EXPECT_NE(readError(cut), "") << "size " << size;
    }
}

// Writes the ar format: the magic, then for each member a 60-byte text header and its data. Names
// must have at most 15 characters, because the slash that ends them shares the 16-character
// column.
std::vector<uint8_t> archiveOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
    std::vector<uint8_t> v = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};
    for (const auto& [name, data] : members) {
        // The columns add up to 16 + 12 + 6 + 6 + 8 + 10 + 2 = 60. The last place is for
        // snprintf's terminator, which is not copied into the archive.
        char header[61];
        std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", (name + "/").c_str(), "0", "0", "0",
                      "644", data.size());
        v.insert(v.end(), header, header + 60);
        v.insert(v.end(), data.begin(), data.end());
        // Headers start at even offsets. The padding byte is not counted in the member's size
        // field.
        if (v.size() & 1) v.push_back('\n');
    }
    return v;
}

std::string archiveError(const std::vector<uint8_t>& bytes) {
    auto buffer = elf::Bytes::copy(bytes);
    elf::Archive archive;
    std::string error;
    if (elf::readArchive(buffer, archive, error)) return "";
    return error;
}

TEST(ElfReadTest, ArchivesWithAndWithoutIndex) {
    Built b = goodObject();
    std::vector<uint8_t> plain = archiveOf({{"a.o", b.bytes}, {"b.o", b.bytes}});
    auto buffer = elf::Bytes::copy(plain);
    elf::Archive archive;
    std::string error;
    ASSERT_TRUE(elf::readArchive(buffer, archive, error)) << error;
    EXPECT_FALSE(archive.has_index);
    ASSERT_EQ(archive.members.size(), 2u);
    // The slash that ends the name in the header is not part of the name.
    EXPECT_EQ(archive.members[1].name, "b.o");

    // An index naming "main" in the second member (header offset 8 + 60 + size).
    const uint32_t second = uint32_t(8 + 60 + b.bytes.size() + (b.bytes.size() & 1));
    // The index is big-endian, unlike the objects: a count of 1, a 4-byte offset filled in below,
    // then "main" with its NUL and a byte that makes the length an even 14.
    std::vector<uint8_t> index = {0, 0, 0, 1, 0, 0, 0, 0, 'm', 'a', 'i', 'n', 0, 0};
    std::vector<uint8_t> withIndex = archiveOf({{"", index}, {"a.o", b.bytes}, {"b.o", b.bytes}});
    // The index member is named "/" and shifts the members by its own size.
    std::memcpy(withIndex.data() + 8, "/               ", 16);
    // The index member comes first and moves everything behind it by its header of 60 bytes and
    // its 14 bytes of data.
    const uint32_t shifted = second + 60 + uint32_t(index.size());
    // 8 bytes of magic, 60 of header and 4 of count lead to the offset field, which takes the
    // highest byte first.
    withIndex[8 + 60 + 4] = uint8_t(shifted >> 24);
    withIndex[8 + 60 + 5] = uint8_t(shifted >> 16);
    withIndex[8 + 60 + 6] = uint8_t(shifted >> 8);
    withIndex[8 + 60 + 7] = uint8_t(shifted);
    buffer = elf::Bytes::copy(withIndex);
    elf::Archive indexed;
    ASSERT_TRUE(elf::readArchive(buffer, indexed, error)) << error;
    EXPECT_TRUE(indexed.has_index);
    ASSERT_EQ(indexed.index.size(), 1u);
    EXPECT_EQ(indexed.index[0].first, "main");
    EXPECT_EQ(indexed.index[0].second, shifted);
    elf::ArchiveMember member;
    // Members are asked for by the offset of their header, just as the index gives it. The two
    // calls after this one show that the index's own header and an offset inside a header are
    // refused.
    ASSERT_TRUE(elf::archiveMember(indexed, shifted, member, error)) << error;
    EXPECT_EQ(member.name, "b.o");
    EXPECT_FALSE(elf::archiveMember(indexed, 8, member, error));  // the index itself
    EXPECT_FALSE(elf::archiveMember(indexed, shifted + 3, member, error));

    // Broken archives.
    std::vector<uint8_t> cut = plain;
    // Leaves the magic and half of the first member's header.
    cut.resize(8 + 30);
    EXPECT_NE(archiveError(cut).find("truncated member header"), std::string::npos);
    std::vector<uint8_t> badSize = plain;
    // The size column starts at 48 in the header (16 + 12 + 6 + 6 + 8), after the 8 bytes of
    // magic.
    std::memcpy(badSize.data() + 8 + 48, "12x4      ", 10);
    EXPECT_NE(archiveError(badSize).find("bad member size"), std::string::npos);
    std::vector<uint8_t> longSize = plain;
    // A well-formed number this time, so the check against the file's length has to catch it.
    std::memcpy(longSize.data() + 8 + 48, "99999999  ", 10);
    EXPECT_NE(archiveError(longSize).find("past the end"), std::string::npos);
    std::vector<uint8_t> badIndex = withIndex;
    badIndex[8 + 60 + 4] = 0x7F;  // an offset past the end
    EXPECT_NE(archiveError(badIndex).find("names no member"), std::string::npos);
    std::vector<uint8_t> bigIndex = withIndex;
    // Sets the top byte of the count, which makes 0x10000001 entries. Their offsets alone would
    // take about 1 GB, in a member of 14 bytes.
    bigIndex[8 + 60 + 0] = 0x10;
    EXPECT_NE(archiveError(bigIndex).find("more than its size"), std::string::npos);
    std::vector<uint8_t> longName = plain;
    // A slash with a number refers to a table of long names, and this archive has none for 77 to
    // point into.
    std::memcpy(longName.data() + 8, "/77             ", 16);
    EXPECT_NE(archiveError(longName).find("long name offset"), std::string::npos);
}

// ---- whole links through the driver ----

class ElfLinkTest : public ::testing::Test {
protected:
    fs::path dir;
    // The working directory to return to after the test.
    fs::path old;
    // linkMain runs inside the test process, so the state an earlier link left behind is reset
    // first. The working directory is changed because the tests name their inputs and outputs
    // without a path.
    void SetUp() override {
        resetLinkState();
        old = fs::current_path();
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        dir = fs::temp_directory_path() / ("bkw-elf-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        // The directory has to be left before it is removed.
        fs::current_path(old);
        fs::remove_all(dir);
        resetLinkState();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    // Runs the whole driver as if from a command line, and returns its exit status with the
    // captured standard error in err.
    int link(std::vector<std::string> args, std::string& err) {
        args.insert(args.begin(), "bkwlink");
        // The pointers lead into the strings of args, so args must not change after this loop.
        // That is why the program name is inserted before it.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        int status = linkMain(int(argv.size()), argv.data());
        err = testing::internal::GetCapturedStderr();
        return status;
    }
    // A file that cannot be opened gives an empty string, so a missing output shows up as a failed
    // comparison.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ElfLinkTest, AHandMadeObjectLinksWithoutADevice) {
    write("m.o", goodObject().bytes);
    std::string err;
    ASSERT_EQ(link({"-o", "app", "m.o"}, err), 0) << err;
    // rjmp .+4 (to 6: offset 2 words), call 6 (word 3), ret.
    EXPECT_EQ(read(dir / "app.hex"), ":0800000002C00E9403000895F4\n:00000001FF\n");
    EXPECT_TRUE(fs::exists(dir / "app.map"));
}

TEST_F(ElfLinkTest, ABranchOutOfRangeIsAnErrorNamingObjectSectionOffsetAndSymbol) {
    // BREQ reaches 63 words forward. The target at byte 500 is word 250, which needs an offset of
    // 249.
    std::vector<uint8_t> text(600, 0);
    text[0] = 0x01;
    text[1] = 0xF0;  // breq
    // Symbol 2 is far_away, the first one given, and relocation type 2 is R_AVR_7_PCREL.
    Built b = buildObject(text, {{"far_away", 500, 0x12, 1}}, {{0, 2, 2, 0}}, 0);
    write("m.o", b.bytes);
    std::string err;
    EXPECT_EQ(link({"-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("m.o: section .text+0x0: relocation R_AVR_7_PCREL against `far_away' (target 0x1f4)"),
              std::string::npos) << err;
    EXPECT_NE(err.find("truncated to fit"), std::string::npos) << err;
    // A failed link must not leave a HEX file that could be taken for a good one.
    EXPECT_FALSE(fs::exists(dir / "app.hex"));
}

TEST_F(ElfLinkTest, AnUndefinedSymbolIsNamed) {
    // Section index 0 makes the symbol undefined. The relocation is on the CALL at offset 0.
    Built b = buildObject({0x0E, 0x94, 0, 0}, {{"missing", 0, 0x10, 0}}, {{0, 2, 18, 0}}, 0);
    write("m.o", b.bytes);
    std::string err;
    EXPECT_EQ(link({"-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("m.o: section .text+0x0: undefined reference to `missing'"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, ABrokenObjectIsNamedInTheError) {
    Built b = goodObject();
    put16(b.bytes, 18, 40);  // an ARM object
    write("arm.o", b.bytes);
    std::string err;
    EXPECT_EQ(link({"-o", "app", "arm.o"}, err), 1);
    EXPECT_NE(err.find("arm.o: wrong machine 40"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, TextModulesAndElfObjectsDoNotMix) {
    // The ELF object is given first, and the message has to name the text module as the one that
    // does not belong.
    write("m.o", goodObject().bytes);
    const std::string text = "XL\nH 1 areas 1 global symbols\nM main\nA text size 0 flags 0\nS main Def0000\n";
    write("t.o", std::vector<uint8_t>(text.begin(), text.end()));
    std::string err;
    EXPECT_EQ(link({"-o", "app", "m.o", "t.o"}, err), 1);
    EXPECT_NE(err.find("t.o: not an ELF object or archive"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, AnUnknownDeviceIsRefused) {
    write("m.o", goodObject().bytes);
    std::string err;
    EXPECT_EQ(link({"--mcu=atmega9999", "-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("unknown device 'atmega9999'"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, AnObjectForALargerCoreIsRefused) {
    write("m.o", goodObject().bytes);  // avr5
    std::string err;
    // Without start files and default libraries, the hand-made object is the only input and no
    // installed avr-libc is needed.
    EXPECT_EQ(link({"--mcu=atmega8", "--no-startfiles", "--no-default-libs", "-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("m.o: architecture avr5 is incompatible with the avr4 output for atmega8"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, TheDeviceSizesGiveTheFullnessAndTheMemoryLines) {
    write("m.o", goodObject().bytes);
    std::string err;
    ASSERT_EQ(link({"--mcu=atmega328p", "--no-startfiles", "--no-default-libs", "--print-memory-usage", "-o", "app", "m.o"}, err), 0) << err;
    EXPECT_NE(err.find("Device 0% full."), std::string::npos) << err;
    // The object's 8 bytes are 0.024 percent of 32768, printed as 0.02 here and as 0 in the
    // fullness line. The spaces are part of the expected text, so a change of column widths fails
    // the test.
    EXPECT_NE(err.find("        FLASH:          8 B  0x000000-0x007FFF        32768 B      0.02%"), std::string::npos) << err;
    EXPECT_NE(err.find("          RAM:          0 B  0x000100-0x0008FF         2048 B      0.00%"), std::string::npos) << err;
    EXPECT_NE(err.find("       EEPROM:          0 B  0x000000-0x0003FF         1024 B      0.00%"), std::string::npos) << err;
}

TEST_F(ElfLinkTest, CodeBeyondTheFlashIsRefused) {
    // 8 bytes more than the 8192 of an atmega8.
    std::vector<uint8_t> text(8200, 0);
    Built b = buildObject(text, {{"main", 0, 0x12, 1}}, {}, 0);
    // Offset 36 holds the architecture in the ELF header. Left at avr5, the object would be
    // refused for its core before its size mattered.
    put32(b.bytes, 36, 4);  // avr4
    write("m.o", b.bytes);
    std::string err;
    EXPECT_EQ(link({"--mcu=atmega8", "--no-startfiles", "--no-default-libs", "-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("Not enough space in FLASH. Total of 8200 bytes needed, atmega8 has 8192."), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "app.hex"));
}

// A NOBITS section has a size but no bytes in the file, so the size cannot be checked against the
// file's length. The error has to come from the limit on the output section instead.
TEST_F(ElfLinkTest, AHugeSectionIsAnErrorNotAnAllocation) {
    Built b = goodObject();
    put32(b.bytes, b.shoff + 40 + 4, elf::SHT_NOBITS);  // .text without contents...
    put32(b.bytes, b.shoff + 40 + 20, 0xFFFFFFF0);      // ...of nearly 4 GB
    put32(b.bytes, b.shoff + 2 * 40 + 20, 0);           // and no relocations
    write("m.o", b.bytes);
    std::string err;
    EXPECT_EQ(link({"-o", "app", "m.o"}, err), 1);
    EXPECT_NE(err.find("m.o: section .text: .text would grow beyond 8 MB"), std::string::npos) << err;
}

// The object's one section (.text) under another name of five characters, with other flags
// and type: an orphan section.
Built asOrphan(Built b, const char* name, uint32_t flags, uint32_t type = elf::SHT_PROGBITS) {
    // The NUL in front matters: it keeps the search from stopping at the end of ".rela.text".
    const std::string text("\0.text\0", 7);
    auto at = std::search(b.bytes.begin(), b.bytes.end(), text.begin(), text.end());
    // The name must have exactly five characters, since it overwrites ".text" in place and the
    // other names keep their offsets.
    std::memcpy(&*at + 1, name, 5);
    put32(b.bytes, b.shoff + 40 + 4, type);
    put32(b.bytes, b.shoff + 40 + 8, flags);
    return b;
}

TEST_F(ElfLinkTest, OrphanSectionsGoAfterTheSectionOfTheirKind) {
    // main's words are __start_rwtab and __stop_rwtab; .fast is code, rwtab data, .zero NOBITS.
    write("m.o", buildObject({0, 0, 0, 0}, {{"main", 0, 0x12, 1}, {"__start_rwtab", 0, 0x10, 0}, {"__stop_rwtab", 0, 0x10, 0}},
                             {{0, 3, 4, 0}, {2, 4, 4, 0}}, 0).bytes);
    write("c.o", asOrphan(buildObject({0x08, 0x95}, {{"fast", 0, 0x12, 1}}, {}, 0), ".fast",
                          elf::SHF_ALLOC | elf::SHF_EXECINSTR).bytes);
    // This name is a valid C identifier, as the symbols __start_rwtab and __stop_rwtab need; a
    // name that begins with a dot would not do.
    write("d.o", asOrphan(buildObject({1, 2, 3}, {{"table", 0, 0x11, 1}}, {}, 0), "rwtab", elf::SHF_ALLOC | elf::SHF_WRITE).bytes);
    write("z.o", asOrphan(buildObject({0, 0}, {{"scratch", 0, 0x11, 1}}, {}, 0), ".zero", elf::SHF_ALLOC | elf::SHF_WRITE,
                          elf::SHT_NOBITS).bytes);
    // It defines no symbol and nothing refers to it, so garbage collection has no reason to keep
    // it.
    write("u.o", asOrphan(buildObject({9, 9}, {}, {}, 0), ".none", elf::SHF_ALLOC).bytes);
    for (const bool gc : {false, true}) {
        std::string err;
        std::vector<std::string> args = {"-o", "app", "m.o", "c.o", "d.o", "z.o", "u.o"};
        // rwtab is left out of the roots on purpose: main's references to its start and stop
        // symbols have to keep it.
        if (gc) args.insert(args.end(), {"--gc-sections", "--undefined=main", "--undefined=fast", "--undefined=scratch"});
        ASSERT_EQ(link(args, err), 0) << err;
        // .text, then .fast (and the read-only .none after it unless collected); rwtab at
        // the data origin, loaded after them, its start and end in main's words.
        const std::string hex = read(dir / "app.hex");
        // The first two words are 0x0060 and 0x0063, the low 16 bits of rwtab's start and end.
        // Then come the RET, the two bytes 09 09 of .none when it is kept, and the table 01 02 03:
        // 9 bytes with collection, 11 without.
        EXPECT_EQ(hex, gc ? ":0900000060006300089501020391\n:00000001FF\n"
                          : ":0B00000060006300089509090102037D\n:00000001FF\n") << gc;
        const std::string map = read(dir / "app.map");
        // The load address is the amount of code in front: 4 bytes of main and 2 of .fast, and 2
        // more when .none stays.
        EXPECT_NE(map.find(gc ? "rwtab              0x00800060 0x00000003 load 0x00000006"
                              : "rwtab              0x00800060 0x00000003 load 0x00000008"), std::string::npos) << map;
        // The NOBITS orphan follows the (removed, empty) .bss: after rwtab in the data region.
        EXPECT_NE(map.find(".zero              0x00800063 0x00000002 load 0x00800063"), std::string::npos) << map;
        // True in both runs: .none is missing from the map exactly when sections are collected.
        EXPECT_EQ(map.find(".none") == std::string::npos, gc) << map;
    }
}

// The Code Compressor over a hand-made program of 3002 words with no vectors: ORI, three
// copies of a 4-word sequence, 2985 words that repeat nothing, an RJMP to the third copy
// (relocated) and a RET. Where the 8 KB flash of a device without CALL wraps, the RJMP may
// reach back by wrapping (as ld lets it for the avr2, avr25 and avr4 cores) and the RCALLs
// of the copies reach the mini procedure after the code only by wrapping; elsewhere the
// compressor leaves the code as linked. The settings of the text-module link stay untouched.
TEST_F(ElfLinkTest, TheCompressorWrapsWhereTheFlashWraps) {
    const uint16_t seq[] = {0xE001, 0x9513, 0x0F20, 0x2732};  // LDI, INC, ADD, EOR
    std::vector<uint16_t> words = {0x6040};
    // The copies start at words 1, 6 and 11. A different word follows each of them, so the
    // repeated sequence cannot be longer than four words.
    for (uint16_t k = 0; k < 3; ++k) {
        words.insert(words.end(), std::begin(seq), std::end(seq));
        words.push_back(uint16_t(0x6050 | k));
    }
    // Register and immediate both come from k, so no word occurs twice. The register part starts
    // at r17, which keeps the filler apart from the LDI to r16 in seq.
    for (uint32_t k = 0x100; words.size() < 3000; ++k)  // LDI r17.. with every immediate
        words.push_back(uint16_t(0xE000 | (k & 0xF0) << 4 | (k >> 8) << 4 | (k & 0xF)));
    // Word 3000, the place of the RJMP added for each case.
    const uint32_t jump = uint32_t(words.size());
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Goes into the object's header as its architecture, and has to suit the device of the
        // case.
        uint32_t mach;
        bool wrapping_jump;  // else the RJMP jumps to itself
        const char* note;    // null: compressed
    } cases[] = {
        {"ATmega8 -O", {"--mcu=atmega8", "-O"}, 4, true, nullptr},
        {"ATmega8 --compress=max", {"--mcu=atmega8", "--compress=max"}, 4, true, nullptr},
        {"ATtiny85 -O", {"--mcu=attiny85", "-O"}, 25, true, nullptr},
        {"ATmega328P: its flash does not wrap", {"--mcu=atmega328p", "-O"}, 4, true,
         "a transfer that reaches its target by wrapping around the flash"},
        {"no device", {"-O"}, 4, true, "a transfer that reaches its target by wrapping around the flash"},
        {"no device, no wrapping transfer", {"-O"}, 4, false,
         "code longer than an RCALL reaches (2K words) on a device without CALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> program = words;
        // 0xC000 gets its offset from the relocation. 0xCFFF holds -1, which leads back to the
        // instruction itself and needs none.
        program.push_back(c.wrapping_jump ? 0xC000 : 0xCFFF);
        program.push_back(0x9508);
        std::vector<uint8_t> text;
        for (uint16_t w : program) text.insert(text.end(), {uint8_t(w), uint8_t(w >> 8)});
        std::vector<Rel> rels;
        // Symbol 3 is third, at byte 22, which is word 11. Going back from word 3001 takes -2990,
        // beyond the -2048 of an RJMP, while going forward over the end of a 4096-word flash takes
        // 1106.
        if (c.wrapping_jump) rels.push_back({2 * jump, 3, 3, 0});  // R_AVR_13_PCREL against `third'
        Built b = buildObject(text, {{"main", 0, 0x12, 1}, {"third", 22, 0x12, 1}}, rels, 0);
        put32(b.bytes, 36, c.mach);
        write("m.o", b.bytes);
        std::vector<std::string> args = c.args;
        // The object names no compiler: it is assembler the compressor may change only so.
        args.insert(args.end(), {"--compress-asm", "--no-startfiles", "--no-default-libs", "-o", "app", "m.o"});
        std::string err;
        ASSERT_EQ(link(args, err), 0) << err;
        // The text-module link's settings are global, so a value changed for the ELF link's
        // compressor would still be visible here.
        EXPECT_EQ(settings.wrap_size, 0u);
        EXPECT_EQ(settings.flash_top, 0xFFFFu);
        // The flash as words, from the HEX records.
        std::vector<uint16_t> flash;
        std::istringstream hex(read(dir / "app.hex"));
        for (std::string line; std::getline(hex, line);) {
            // Byte i of a record, two hex digits each, after the colon. Bytes 0 to 3 are the
            // count, the two address bytes and the type; the data starts at 4.
            const auto byte = [&](size_t i) { return uint8_t(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
            // Type 0 is data. The length is tested first, so that byte 3 is not read from a line
            // too short to have one.
            if (line.size() < 11 || byte(3) != 0) continue;
            const uint32_t at = uint32_t(byte(1) << 8 | byte(2));
            if (flash.size() < (at + byte(0)) / 2) flash.resize((at + byte(0)) / 2);
            // Two bytes make a word, low byte first. This relies on records with an even address
            // and an even count.
            for (uint32_t i = 0; i + 1 < byte(0); i += 2) flash[(at + i) / 2] = uint16_t(byte(4 + i) | byte(5 + i) << 8);
        }
        // Where the RJMP or RCALL at word pc leads, plainly.
        const auto target = [&](uint32_t pc) {
            // The low 12 bits are a signed offset from the next word: 0xFFF is -1. The result is
            // not reduced to the flash size, so a target below 0 or from 4096 up shows that the
            // transfer wraps.
            const int32_t k = flash[pc] & 0x0FFF;
            return int64_t(pc) + 1 + (k & 0x800 ? k - 0x1000 : k);
        };
        if (c.note) {
            EXPECT_NE(err.find(std::string("Code Compressor not run: ") + c.note + "."), std::string::npos) << err;
            std::vector<uint16_t> linked = program;
            // 11 is the word of the third copy. The offset -2990 in 12 bits is 0x452, so the word
            // becomes 0xC452 whether or not the flash wraps.
            if (c.wrapping_jump) linked[jump] = uint16_t(0xC000 | ((11 - int(jump) - 1) & 0xFFF));
            EXPECT_EQ(flash, linked);
            continue;
        }
        EXPECT_EQ(err.find("Code Compressor not run"), std::string::npos) << err;
        EXPECT_NE(err.find("3002 words before Code Compression"), std::string::npos) << err;
        ASSERT_LT(flash.size(), program.size());
        // Each copy is an RCALL that leaves the flash below word 0 and, wrapped, reaches the
        // mini procedure; the RJMP, 9 words further down, still wraps to the third call.
        for (uint32_t pc : {1u, 3u, 5u}) {
            SCOPED_TRACE(pc);
            ASSERT_EQ(flash[pc] & 0xF000, 0xD000);
            // The mini procedure lies near word 2993, beyond the 2047 words an RCALL reaches
            // forward, so the call must go backwards past word 0.
            EXPECT_LT(target(pc), 0);
            // The mask is a reduction by 4096 words, the 8 KB of flash.
            const uint32_t mini = uint32_t(target(pc) & 0xFFF);
            ASSERT_LT(mini + 4, flash.size());
            // The four words of the sequence, closed by a RET (0x9508).
            EXPECT_EQ(std::vector<uint16_t>(flash.begin() + mini, flash.begin() + mini + 5),
                      std::vector<uint16_t>({seq[0], seq[1], seq[2], seq[3], 0x9508}));
        }
        // Each of the three copies shrank from four words to one, which moves the RJMP from word
        // 3000 to 2991.
        const uint32_t moved = jump - 3 * 3;
        ASSERT_EQ(flash[moved] & 0xF000, 0xC000);
        EXPECT_GE(target(moved), 4096);
        // The third copy is now the RCALL at word 5, so the jump had to be retargeted: 2992 plus
        // 1109 is 4101, and 4101 less 4096 is 5.
        EXPECT_EQ(target(moved) & 0xFFF, 5);
    }
}

TEST(ElfHashTest, MatchesBfdHash) {
    // bfd_hash_hash of "main" on a 64-bit host, worked by hand from the definition.
    uint64_t h = 0;
    // The bytes are taken as unsigned, so that a character above 127 would not be sign-extended
    // before it is added.
    for (unsigned char c : std::string("main")) {
        // The cast makes the shift a 64-bit one. The carries above bit 31 come back down through
        // the shift by 2 and so affect the result.
        h += c + (uint64_t(c) << 17);
        h ^= h >> 2;
    }
    // The length, 4 for "main", is mixed in last and in the same way as a character.
    h += 4 + (4ull << 17);
    h ^= h >> 2;
    EXPECT_EQ(bfdHash("main"), h);
}

}  // namespace
