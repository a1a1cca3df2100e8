// The size report's record: pieces follow the compressor's moves, the mini procedures become a
// piece of their own, and the JSON (also the page's data) escapes what would end its script.
#include <gtest/gtest.h>

#include <string>

#include "linker/common/size_report.h"

namespace {

ReportPiece piece(const char* name, uint32_t at, uint32_t size) {
    ReportPiece p;
    p.object = "a.o";
    p.section = ".text";
    p.output = ".text";
    p.name = name;
    p.address = p.old_address = at;
    p.size = p.compressed_size = size;
    return p;
}

// Code 0x10..0x30 (16 words) compressed to 0x10..0x24 plus 8 bytes of mini procedures.
SizeReport compressedReport() {
    SizeReport report;
    CompressionFacts& facts = report.compression;
    facts.ran = facts.compressed = true;
    facts.code_start = 0x10;
    facts.code_end = 0x30;
    const uint32_t news[] = {0x10, 0x12, 0x14, 0x14, 0x14, 0x16, 0x18, 0x1A,
                             0x1C, 0x1E, 0x1E, 0x1E, 0x20, 0x22, 0x24, 0x24, 0x24};
    facts.new_address.assign(std::begin(news), std::end(news));
    facts.new_end = 0x2C;
    facts.moved.assign(16, 0);
    for (int w : {1, 2, 3, 9, 10, 11}) facts.moved[size_t(w)] = 1;
    report.flash = {piece("vectors", 0, 0x10), piece("f", 0x10, 0x10), piece("g", 0x20, 0x10),
                    piece("data", 0x30, 6)};
    return report;
}

TEST(SizeReport, PiecesFollowTheCompressedCode) {
    SizeReport report = compressedReport();
    applyCompression(report);
    struct Expected {
        const char* name;
        uint32_t address, compressed, moved;
    } expected[] = {
        {"vectors", 0, 0x10, 0},  // before the code: as linked
        {"f", 0x10, 0x0C, 3},
        {"g", 0x1C, 0x08, 3},     // ends with the code, before the mini procedures
        {"", 0x24, 0x08, 0},      // the mini procedures
        {"data", 0x2C, 6, 0},     // after the code: down by what it saved
    };
    ASSERT_EQ(report.flash.size(), std::size(expected));
    uint32_t total = 0;
    for (size_t k = 0; k < report.flash.size(); ++k) {
        const ReportPiece& p = report.flash[k];
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(p.name, expected[k].name);
        EXPECT_EQ(p.address, expected[k].address);
        EXPECT_EQ(p.compressed_size, expected[k].compressed);
        EXPECT_EQ(p.moved_words, expected[k].moved);
        total += p.compressed_size;
    }
    EXPECT_EQ(report.flash[3].object, "(compressor)");
    EXPECT_EQ(report.flash[3].size, 0u);
    EXPECT_EQ(total, 0x10u + 0x1Cu + 6u);  // the new flash, nothing counted twice
}

// A function entered in another's copy of the same tail has no extent: its share of the code
// stays its section's, so the pieces still tile the flash and add up.
TEST(SizeReport, AFunctionEnteredInSharedCodeKeepsNoExtent) {
    SizeReport report = compressedReport();
    CompressionFacts& facts = report.compression;
    facts.extent_address = facts.new_address;
    facts.entry_address = facts.new_address;
    facts.entry_address[8] = 0x12;  // g's start, sent into f's code
    applyCompression(report);
    ASSERT_EQ(report.flash.size(), 6u);
    const ReportPiece& share = report.flash[2];
    const ReportPiece& g = report.flash[3];
    EXPECT_EQ(share.name, "");
    EXPECT_EQ(share.section, ".text");
    EXPECT_EQ(share.address, 0x1Cu);
    EXPECT_EQ(share.compressed_size, 0x08u);
    EXPECT_EQ(g.name, "g");
    EXPECT_EQ(g.address, 0x12u);
    EXPECT_EQ(g.compressed_size, 0u);
    EXPECT_EQ(g.moved_words, 3u);
    EXPECT_EQ(report.flash[4].object, "(compressor)");
    uint32_t total = 0;
    for (const ReportPiece& p : report.flash) total += p.compressed_size;
    EXPECT_EQ(total, 0x10u + 0x1Cu + 6u);
}

TEST(SizeReport, JsonEscapesWhatWouldEndThePageScript) {
    SizeReport report;
    report.program = "dir/prog";
    report.flash = {piece("a\"b\\c\n</script>", 0, 2)};
    const std::string json = sizeReportJson(report);
    EXPECT_NE(json.find(R"("name":"a\"b\\c\u000a\u003c/script>")"), std::string::npos) << json;
    const std::string page = sizeReportHtml(report);
    EXPECT_EQ(page.find("</script>\",", 0), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing to fetch from elsewhere
}

TEST(SizeReport, ReportPathsByExtension) {
    for (const char* good : {"r.html", "dir.x/r.json"}) EXPECT_TRUE(sizeReportPathValid(good)) << good;
    for (const char* bad : {"", ".html", "r.htm", "r.json.txt", "r"}) EXPECT_FALSE(sizeReportPathValid(bad)) << bad;
}

}  // namespace
