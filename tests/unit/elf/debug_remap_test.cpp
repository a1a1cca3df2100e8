// DWARF through the Code Compressor's map: line rows follow their code (into a replaced copy's
// call, collapsing where their code went, gone where it now shares another copy), the mini
// procedures get line 0, ranges shrink with the code, and a malformed program leaves DWARF out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/debug_remap.h"

namespace {

using namespace elf;

// Old code 0x100-0x120: words 0-3 stay, 4-7 became a call at 0x108, 8-15 follow it; word 12
// was sent into another copy at 0x102; the mini procedures take 0x11a-0x120.
CodeMove sampleMove() {
    CodeMove move;
    move.start = 0x100;
    move.end = 0x120;
    move.main_end = 0x11a;
    move.shrink = 0;
    for (uint32_t w = 0; w < 16; ++w) {
        uint32_t a = w < 4 ? 0x100 + 2 * w : w == 4 ? 0x108 : w < 8 ? 0x10a : 0x10a + 2 * (w - 8);
        if (w == 12) a = 0x102;
        move.code_address.push_back(a);
        move.word_address.push_back(a);
    }
    move.word_address.push_back(0x120);
    return move;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// A DWARF 2 line program of one sequence: a row at each (address, line), ended at end.
std::vector<uint8_t> lineProgram(const std::vector<std::pair<uint32_t, int>>& rows, uint32_t end) {
    std::vector<uint8_t> header = {2, 0, 0, 0, 0, 0, 2, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1,
                                   0, 'a', '.', 'c', 0, 0, 0, 0, 0};
    const uint32_t header_length = uint32_t(header.size() - 6);
    for (int k = 0; k < 4; ++k) header[2 + k] = uint8_t(header_length >> (8 * k));
    std::vector<uint8_t> program;
    int line = 1;
    const auto set_address = [&](uint32_t a) {
        program.insert(program.end(), {0, 5, 2});
        put32(program, a);
    };
    for (const auto& [address, row_line] : rows) {
        set_address(address);
        program.push_back(3);
        program.push_back(uint8_t((row_line - line) & 0x7F));  // small positive steps
        line = row_line;
        program.push_back(1);
    }
    set_address(end);
    program.insert(program.end(), {0, 1, 1});
    std::vector<uint8_t> unit;
    put32(unit, uint32_t(header.size() + program.size()));
    unit.insert(unit.end(), header.begin(), header.end());
    unit.insert(unit.end(), program.begin(), program.end());
    return unit;
}

TEST(DebugRemapTest, CodeAddressesFollowTheMap) {
    const CodeMove move = sampleMove();
    struct Case {
        uint32_t old_address;
        bool ok;
        uint32_t moved;
    } cases[] = {
        {0x80, true, 0x80},          // before the code: as linked
        {0x800100, true, 0x800100},  // data
        {0x108, true, 0x108},        // a replaced copy's start: its call
        {0x10c, true, 0x10a},        // inside it: after the call
        {0x120, true, 0x11a},        // the code's end: before the mini procedures
        {0x10d, false, 0},           // inside an instruction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_address);
        uint32_t moved = 0;
        EXPECT_EQ(movedCodeAddress(move, c.old_address, moved), c.ok);
        if (c.ok) {
            EXPECT_EQ(moved, c.moved);
        }
    }
}

TEST(DebugRemapTest, LineRowsFollowTheirCodeAndTheMiniProceduresGetLineZero) {
    std::vector<DwarfOutputBytes> outputs = {
        {".debug_line", lineProgram({{0x100, 1}, {0x108, 2}, {0x10c, 3}, {0x110, 4}, {0x113, 5}, {0x118, 6}}, 0x120)}};
    remapDwarf(sampleMove(), outputs);
    ASSERT_TRUE(outputs[0].kept);
    std::vector<uint32_t> starts;
    ASSERT_TRUE(statementAddresses(outputs[0].data, starts));
    // Line 3's code went into the call (line 4 follows at once), line 5 is inside an
    // instruction, line 6 shares another copy; then the mini procedures' row.
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x100, 0x108, 0x10a, 0x11a}));
}

TEST(DebugRemapTest, AddressRangesShrinkWithTheCode) {
    std::vector<uint8_t> aranges;
    put32(aranges, 28);
    aranges.insert(aranges.end(), {2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0});
    put32(aranges, 0x108);
    put32(aranges, 0x18);
    put32(aranges, 0);
    put32(aranges, 0);
    std::vector<DwarfOutputBytes> outputs = {{".debug_aranges", aranges}};
    remapDwarf(sampleMove(), outputs);
    ASSERT_TRUE(outputs[0].kept);
    const std::vector<uint8_t>& b = outputs[0].data;
    EXPECT_EQ(b[16] | b[17] << 8, 0x108);
    EXPECT_EQ(b[20] | b[21] << 8, 0x11a - 0x108);
}

TEST(DebugRemapTest, WhatCannotBeMovedIsLeftOut) {
    std::vector<uint8_t> truncated = lineProgram({{0x100, 1}}, 0x120);
    truncated.resize(truncated.size() - 3);
    truncated[0] = uint8_t(truncated.size() - 4);
    std::vector<DwarfOutputBytes> outputs = {{".debug_line", truncated}, {".debug_str", {'x', 0}}};
    testing::internal::CaptureStderr();
    remapDwarf(sampleMove(), outputs);
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outputs[0].kept);
    EXPECT_FALSE(outputs[1].kept);  // DWARF goes whole or not at all
    EXPECT_NE(note.find("DWARF debugging information left out"), std::string::npos);

    // A section this link does not know how to move goes alone.
    std::vector<DwarfOutputBytes> macros = {{".debug_macro", {0, 0, 0, 0}}, {".debug_str", {'x', 0}}};
    testing::internal::CaptureStderr();
    remapDwarf(sampleMove(), macros);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Debugging section .debug_macro left out"),
              std::string::npos);
    EXPECT_FALSE(macros[0].kept);
    EXPECT_TRUE(macros[1].kept);
}

// One unit of the given version whose DIEs (abbreviation 1: a location of the given form)
// each hold one expression; with its .debug_abbrev.
std::vector<DwarfOutputBytes> expressionUnit(uint16_t version, uint8_t form,
                                             const std::vector<std::vector<uint8_t>>& expressions) {
    std::vector<uint8_t> abbrev = {1, 0x34, 0, 0x02, form, 0, 0, 0};
    std::vector<uint8_t> dies;
    for (const auto& e : expressions) {
        dies.push_back(1);
        dies.push_back(uint8_t(e.size()));
        dies.insert(dies.end(), e.begin(), e.end());
    }
    dies.push_back(0);
    std::vector<uint8_t> info;
    put32(info, uint32_t(7 + dies.size()));
    info.insert(info.end(), {uint8_t(version), 0, 0, 0, 0, 0, 4});
    info.insert(info.end(), dies.begin(), dies.end());
    return {{".debug_info", info}, {".debug_abbrev", abbrev}};
}

TEST(DebugRemapTest, ExpressionsGiveTheCodeWhereItIsEnteredNow) {
    // A function's address (0x110, now 0x10a) behind another operation, a data address, the
    // function's address behind the most negative 64-bit constant, and all in DWARF 2's block form.
    const std::vector<std::vector<uint8_t>> expressions = {
        {0x91, 0x7e, 0x03, 0x10, 0x01, 0, 0},
        {0x03, 0x00, 0x01, 0x80, 0x00},
        {0x11, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7f, 0x03, 0x10, 0x01, 0, 0}};
    for (const auto& [version, form] : {std::pair{4, 0x18}, std::pair{2, 0x0a}}) {
        SCOPED_TRACE(version);
        std::vector<DwarfOutputBytes> outputs = expressionUnit(uint16_t(version), uint8_t(form), expressions);
        remapDwarf(sampleMove(), outputs);
        ASSERT_TRUE(outputs[0].kept);
        const std::vector<uint8_t>& b = outputs[0].data;
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 20), (std::vector<uint8_t>{0x0a, 0x01, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 23, b.begin() + 27), (std::vector<uint8_t>{0x00, 0x01, 0x80, 0}));
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 41, b.begin() + 45), (std::vector<uint8_t>{0x0a, 0x01, 0, 0}));
    }
    // An operation this link does not know could hide an address: DWARF goes.
    std::vector<DwarfOutputBytes> unknown = expressionUnit(4, 0x18, {{0xff, 0x03, 0x10, 0x01, 0, 0}});
    testing::internal::CaptureStderr();
    remapDwarf(sampleMove(), unknown);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("an expression operation"), std::string::npos);
    EXPECT_FALSE(unknown[0].kept);
}

// A stab entry: string index, type, value.
void stab(std::vector<uint8_t>& b, uint32_t strx, uint8_t type, uint32_t value) {
    put32(b, strx);
    b.insert(b.end(), {type, 0, 0, 0});
    put32(b, value);
}
uint32_t stabValue(const std::vector<uint8_t>& b, size_t entry) {
    const uint8_t* p = &b[entry * 12 + 8];
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
}

TEST(DebugRemapTest, StabsFunctionsAndLinesFollowTheirCode) {
    std::vector<uint8_t> entries;
    stab(entries, 1, 0x64, 0x100);  // N_SO
    stab(entries, 5, 0x24, 0x100);  // N_FUN f
    stab(entries, 0, 0x44, 0x0);    // N_SLINE at f
    stab(entries, 0, 0x44, 0x8);    // the replaced copy: its call
    stab(entries, 0, 0x44, 0x10);   // after it
    stab(entries, 0, 0x24, 0x20);   // f's end: the code's
    std::vector<uint8_t> moved = entries;
    ASSERT_TRUE(moveStabs(sampleMove(), moved));
    const uint32_t expected[] = {0x100, 0x100, 0x0, 0x8, 0xa, 0x1a};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(stabValue(moved, k), expected[k]) << k;

    // A line whose code now shares another copy would precede its function's earlier lines.
    std::vector<uint8_t> shared = entries;
    stab(shared, 5, 0x24, 0x100);
    stab(shared, 0, 0x44, 0x10);
    stab(shared, 0, 0x44, 0x18);
    EXPECT_FALSE(moveStabs(sampleMove(), shared));
}

TEST(DebugRemapTest, DamagedProgramsNeverReadPastTheirBytes) {
    const std::vector<uint8_t> whole = lineProgram({{0x100, 1}, {0x108, 2}, {0x110, 4}}, 0x120);
    testing::internal::CaptureStderr();
    for (size_t cut = 0; cut <= whole.size(); ++cut)
        for (size_t at = 0; at < cut; ++at) {
            std::vector<uint8_t> damaged(whole.begin(), whole.begin() + long(cut));
            damaged[at] ^= 0xA5;
            std::vector<DwarfOutputBytes> outputs = {{".debug_line", damaged}};
            remapDwarf(sampleMove(), outputs);
            std::vector<uint32_t> starts;
            if (outputs[0].kept) {
                EXPECT_TRUE(statementAddresses(outputs[0].data, starts));
            }
        }
    testing::internal::GetCapturedStderr();
}

}  // namespace
