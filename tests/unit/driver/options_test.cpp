// Unit tests of the driver's option scan: the request each kind of link gets, where the two
// kinds give an option different meanings, and what an ELF link refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/driver/options.h"
#include "linker/text/link.h"

namespace {

LinkRequest scan(LinkKind kind, std::vector<std::string> args) {
    args.insert(args.begin(), "bkwlink");
    LinkRequest request;
    request.kind = kind;
    scanLinkOptions(args, request);
    return request;
}

// The status a scan ends the run with; -1 when it does not end it.
int scanStatus(LinkKind kind, std::vector<std::string> args) {
    try {
        scan(kind, std::move(args));
    } catch (const LinkExit& exit) {
        return exit.status;
    }
    return -1;
}

class OptionScan : public ::testing::Test {
protected:
    void TearDown() override { resetLinkState(); }
};

TEST_F(OptionScan, LibraryDirectoryReplacedInTextAddedInElf) {
    EXPECT_EQ(scan(LinkKind::TEXT, {"-L", "a", "-Lb", "m.rel"}).text.library_dir, "b");
    const std::vector<std::string> dirs = scan(LinkKind::ELF, {"-L", "a", "-Lb", "m.o"}).elf.library_dirs;
    EXPECT_EQ(dirs, (std::vector<std::string>{"a", "b"}));
}

TEST_F(OptionScan, OutputBase) {
    struct Case {
        LinkKind kind;
        std::vector<std::string> args;
        const char* base;
        bool write_elf;
    } cases[] = {
        {LinkKind::TEXT, {"a.b.rel"}, "a", false},          // the first input, to its first dot
        {LinkKind::TEXT, {"-o", "out/app.x", "a.rel"}, "out/app", false},
        {LinkKind::TEXT, {"-ldev"}, "libdev", false},
        {LinkKind::ELF, {"a.b.o"}, "a.b", false},           // to its last dot
        {LinkKind::ELF, {"-o", "out/app.elf", "m.o"}, "out/app", true},
        {LinkKind::ELF, {"m.o", "-oapp"}, "app", false},
        {LinkKind::ELF, {"-lm"}, "a", false},               // no input file: ld's a.out
        {LinkKind::ELF, {"-o", "out/.app", "m.o"}, "out/", false},  // the one rule of both
    };
    for (const Case& c : cases) {
        const LinkRequest request = scan(c.kind, c.args);
        EXPECT_EQ(request.common.output_base, c.base) << c.args.front();
        EXPECT_EQ(request.elf.write_elf, c.write_elf) << c.args.front();
    }
}

TEST_F(OptionScan, CommonOptionsInBothKinds) {
    for (LinkKind kind : {LinkKind::TEXT, LinkKind::ELF}) {
        const LinkRequest request = scan(kind, {"-D", "--time-phases", "-D", "--compress=max", "--print-memory-usage", "m.o"});
        EXPECT_EQ(request.common.diag_level, 2);
        EXPECT_TRUE(request.common.time_phases);
        EXPECT_TRUE(request.common.compress && request.common.compress_max);
        EXPECT_TRUE(request.common.print_memory_usage);
    }
    EXPECT_EQ(scan(LinkKind::TEXT, {"-Dx", "m.rel"}).common.diag_level, 1);  // a classic letter
}

TEST_F(OptionScan, WhatTheCompressorKeepsIsAnElfLinksOption) {
    const LinkRequest request = scan(LinkKind::ELF, {"--no-compress=isr_*", "--compress-asm", "--no-compress=u.o", "m.o"});
    EXPECT_EQ(request.elf.no_compress, (std::vector<std::string>{"isr_*", "u.o"}));
    EXPECT_TRUE(request.elf.compress_asm);
    for (const char* arg : {"--no-compress=", "--compress-asm=yes"})
        EXPECT_EQ(scanStatus(LinkKind::ELF, {arg, "m.o"}), 1) << arg;
    EXPECT_EQ(scanStatus(LinkKind::TEXT, {"--no-compress=f", "m.rel"}), 1);  // the usage
}

TEST_F(OptionScan, ElfWithoutDeviceLinksOnlyWhatIsNamed) {
    const LinkRequest bare = scan(LinkKind::ELF, {"m.o"});
    EXPECT_TRUE(bare.elf.no_startfiles && bare.elf.no_default_libs);
    const LinkRequest device = scan(LinkKind::ELF, {"--mcu=atmega8", "m.o"});
    EXPECT_EQ(device.elf.mcu, "atmega8");
    EXPECT_FALSE(device.elf.no_startfiles || device.elf.no_default_libs);
}

// The text link's letters take anything after them; an ELF link spells its short options
// exactly and refuses the text link's own.
TEST_F(OptionScan, ElfRefusesTextOptions) {
    for (const char* arg : {"-R", "-bdata:0x100", "-fcoff", "-Ox", "-mx", "-Dx", "-l", "--wrap=", ""})
        EXPECT_EQ(scanStatus(LinkKind::ELF, {arg, "m.o"}), 1) << arg;
    EXPECT_EQ(scanStatus(LinkKind::ELF, {"m.o", "-o"}), 1);  // a missing value
    EXPECT_EQ(scanStatus(LinkKind::TEXT, {"-R", "-Ox", "-mx", "-Wx", "m.rel"}), -1);
}

// --relax and the flash size it may wrap in belong to the ELF link; a size ld does not know
// is refused, and the text link knows neither.
TEST_F(OptionScan, RelaxAndWrapAround) {
    const LinkRequest request = scan(LinkKind::ELF, {"--relax", "--pmem-wrap-around=32K", "m.o"});
    EXPECT_TRUE(request.elf.relax);
    EXPECT_EQ(request.elf.pmem_wrap_around, 32768u);
    EXPECT_FALSE(scan(LinkKind::ELF, {"m.o"}).elf.relax);
    EXPECT_EQ(scanStatus(LinkKind::ELF, {"--pmem-wrap-around=7k", "m.o"}), 1);
    EXPECT_EQ(scanStatus(LinkKind::TEXT, {"--relax", "m.rel"}), 1);
}

TEST_F(OptionScan, ElfLinkDecidedByDeviceOrInput) {
    EXPECT_EQ(decideLinkKind({"bkwlink", "m.rel", "--mcu=atmega8"}), LinkKind::ELF);
    EXPECT_EQ(decideLinkKind({"bkwlink", "-mcu=atmega8", "no-such-file.o"}), LinkKind::TEXT);
}

}  // namespace
