// bfd's section ids of an object and the order of ld's stub table (the peer test checks the
// whole against avr-ld; these pin the rules one by one).
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "linker/elf/stubs.h"

namespace {

using namespace elf;

// Checks the stub rules on small hand-made data: which sections receive an id, when stabs are
// merged, how the table orders its stubs and how a jump is encoded. The section tests list headers
// in file order, let objectOf turn them into an Object, and then set the sizes, flags or
// relocations a case needs before calling the function under test. The table and jump tests feed
// in plain numbers and need no object. No state is shared between the tests.
struct Header {
    const char* name;
    uint32_t type, link = 0, info = 0;
};

// Section 0 stays default-made, so header i becomes section i + 1 and the link and info numbers in
// a test count from 1. The symbol table is found by type, the name table by name; with several
// matches the last one counts.
Object objectOf(const std::vector<Header>& headers) {
    Object object;
    object.sections.resize(headers.size() + 1);
    for (size_t i = 0; i < headers.size(); ++i) {
        Section& s = object.sections[i + 1];
        s.name = headers[i].name;
        s.type = headers[i].type;
        s.link = headers[i].link;
        s.info = headers[i].info;
        if (s.type == SHT_SYMTAB) object.symtab = uint32_t(i + 1);
        if (s.name == ".shstrtab") object.shstrndx = uint32_t(i + 1);
    }
    return object;
}

TEST(ElfStubsTest, SectionIdsSkipWhatBfdDoesNotMakeASectionOf) {
    // 1 .text, 2 .rela.text, 3 .data, 4 .rela.debug (against the symbol table: attached),
    // 5 .debug_info, 6 .group, 7 .shstrtab, 8 .symtab, 9 .strtab, 10 .rela.odd (no symbol
    // table link: a section of its own).
    const Object object = objectOf({{".text", SHT_PROGBITS},
                                    {".rela.text", SHT_RELA, 8, 1},
                                    {".data", SHT_PROGBITS},
                                    {".rela.debug_info", SHT_RELA, 8, 5},
                                    {".debug_info", SHT_PROGBITS},
                                    {".group", SHT_GROUP, 8},
                                    {".shstrtab", SHT_STRTAB},
                                    {".symtab", SHT_SYMTAB, 9},
                                    {".strtab", SHT_STRTAB},
                                    {".rela.odd", SHT_RELA, 0, 1}});
    std::vector<uint32_t> ids;
    // The return value is the next free id: five sections take 0x20 to 0x24. A 0 in the list marks
    // a section that gets none.
    EXPECT_EQ(assignSectionIds(object, 0x20, ids), 0x25u);
    // The target of a relocation section is opened with it, before what lies between.
    const std::vector<uint32_t> want = {0, 0x20, 0, 0x21, 0, 0x22, 0x23, 0, 0, 0, 0x24};
    EXPECT_EQ(ids, want);
}

TEST(ElfStubsTest, StringTableComesAfterTheSectionsLinkingToIt) {
    // .stabstr before .stab: bfd opens .stab first.
    const Object object = objectOf({{".stabstr", SHT_STRTAB}, {".stab", SHT_PROGBITS, 1}, {".shstrtab", SHT_STRTAB}});
    std::vector<uint32_t> ids;
    // .stab, section 2, takes 0x11 and .stabstr, section 1, takes 0x12 although it stands first in
    // the file; .shstrtab takes none, so 0x13 is the next free id.
    EXPECT_EQ(assignSectionIds(object, 0x11, ids), 0x13u);
    EXPECT_EQ(ids[1], 0x12u);
    EXPECT_EQ(ids[2], 0x11u);
}

TEST(ElfStubsTest, StabsThatLdMergesMakeItsStringSection) {
    struct Case {
        const char* what;
        const char* stab;
        uint32_t stab_size, stab_flags, strings_size;
        bool strings_relocated, merged;
    };
    // The first two rows merge, with 480 and 24 bytes of whole 12-byte entries. Each later row
    // spoils one condition, such as 25 bytes, which leaves one byte over.
    const Case cases[] = {
        {"gcc -g", ".stab", 12 * 40, 0, 300, false, true},
        {"a numbered stab section", ".stab.1", 24, 0, 10, false, true},
        {"not a stab section", ".stabx", 24, 0, 10, false, false},
        {"no entries", ".stab", 0, 0, 10, false, false},
        {"no strings", ".stab", 24, 0, 0, false, false},
        {"a broken entry", ".stab", 25, 0, 10, false, false},
        {"a mergeable stab section", ".stab", 24, SHF_MERGE, 10, false, false},
        {"relocated strings", ".stab", 24, 0, 10, true, false},
    };
    for (const Case& c : cases) {
        Object object = objectOf({{c.stab, SHT_PROGBITS}, {".stabstr", SHT_STRTAB}, {".shstrtab", SHT_STRTAB}});
        object.sections[1].size = c.stab_size;
        object.sections[1].flags = c.stab_flags;
        object.sections[2].size = c.strings_size;
        // Relocations are indexed by section number, so the list must reach the section count
        // before entry 2, .stabstr, can receive one.
        object.relocations.resize(object.sections.size());
        if (c.strings_relocated) object.relocations[2].push_back(Rela{});
        EXPECT_EQ(mergesStabs(object), c.merged) << c.what;
    }
    Object without = objectOf({{".stab", SHT_PROGBITS}});
    // One whole entry, so that only the absent string section can prevent the merge.
    without.sections[1].size = 12;
    EXPECT_FALSE(mergesStabs(without)) << "no .stabstr";
}

TEST(ElfStubsTest, TableWalksBucketsInOrderNewestFirst) {
    StubTable table;
    std::vector<uint32_t> buckets;
    for (uint32_t k = 0; k < 200; ++k) {
        // 2 * k differs in every round, so no pair repeats and each add must report a new stub,
        // numbered in order of insertion.
        auto [index, fresh] = table.add(0x30 + k % 7, 2 * k);
        EXPECT_TRUE(fresh);
        EXPECT_EQ(index, k);
        char name[32];
        std::snprintf(name, sizeof name, "%08x+%08x", 0x30 + k % 7, 2 * k);
        // The expected bucket comes from hashing the name, section id and offset as eight hex
        // digits each, modulo 4051.
        buckets.push_back(uint32_t(bfdHash(name) % 4051));
    }
    EXPECT_FALSE(table.add(0x30, 0).second);  // the same target names the same stub
    EXPECT_EQ(table.size(), 200u);
    const std::vector<uint32_t> slots = table.slots();
    std::vector<uint32_t> by_slot(slots.size());
    // slots maps a stub to its position; inverting it gives the stubs in table order, so
    // neighbours can be compared.
    for (uint32_t k = 0; k < slots.size(); ++k) by_slot[slots[k]] = k;
    for (size_t s = 1; s < by_slot.size(); ++s) {
        const uint32_t a = by_slot[s - 1], b = by_slot[s];
        EXPECT_TRUE(buckets[a] < buckets[b] || (buckets[a] == buckets[b] && a > b)) << s;
    }
}

TEST(ElfStubsTest, JumpEncoding) {
    uint8_t bytes[4];
    // The operand is a word address: 0x22450 / 2 = 0x11228. The low 16 bits fill the second word
    // as 28 12, and bit 16 goes into the lowest bit of the first, turning 0c into 0d.
    encodeStubJump(0x22450, bytes);  // jmp 0x22450, as avr-objdump shows ld's stub
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x0d, 0x94, 0x28, 0x12}));
    encodeStubJump(0x118, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x0c, 0x94, 0x8c, 0x00}));
}

}  // namespace
