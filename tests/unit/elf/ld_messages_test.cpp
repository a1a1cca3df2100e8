// The ELF link's messages in ld mode against what avr-ld 2.26 prints for the same objects
// (ld_messages/README): locations with their "In function" lines, undefined references,
// multiple definitions, truncated relocations, region overflows and missing inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/elf/link.h"
#include "linker/elf/request.h"

namespace {

const std::string dir = std::string(BKW_SOURCE_DIR) + "/tests/unit/elf/ld_messages/";
const char* const ld = "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld";

struct Case {
    const char* name;
    std::vector<std::string> objects;  // in ld_messages/; "-l<name>" a library, "!<path>" a path as is
    const char* mcu;
    bool startfiles;
    std::vector<std::pair<std::string, std::string>> defsyms;
    const char* want;  // avr-ld's standard error, collect2's last line left out
};

// In ld mode the request is what the ld command line of avr-gcc -mmcu=atmega328p gives: the
// emulation, -Tdata, the start-up object and the libraries in a group, nothing added.
std::string link(const Case& c, bool ld_mode, int& status) {
    ElfLinkRequest request;
    request.ld_mode = ld_mode;
    request.mcu = c.mcu;
    request.no_startfiles = !c.startfiles;
    request.elf_path = "x.elf";
    request.output_base = testing::TempDir() + "ld_messages_out";
    request.defsyms = c.defsyms;
    const bool device = ld_mode && *c.mcu;
    if (ld_mode) {
        request.no_startfiles = request.no_default_libs = true;
        request.elf_path = testing::TempDir() + "x.elf";
    }
    if (device) {
        request.emulation = "avr5";
        request.section_starts.emplace_back(".data", 0x800100);
        request.library_dirs = {"/usr/lib/gcc/avr/5.4.0/avr5", "/usr/lib/avr/lib/avr5", "/usr/lib/gcc/avr/5.4.0",
                                "/usr/lib/avr/lib"};
        if (c.startfiles)
            request.inputs.push_back({ElfLinkInput::FILE_NAME, std::string("/usr/lib/avr/lib/avr5/crt") + c.mcu + ".o"});
    }
    for (const std::string& o : c.objects) {
        if (o.compare(0, 2, "-l") == 0) request.inputs.push_back({ElfLinkInput::LIBRARY, o.substr(2)});
        else if (o[0] == '!') request.inputs.push_back({ElfLinkInput::FILE_NAME, o.substr(1)});
        else request.inputs.push_back({ElfLinkInput::FILE_NAME, dir + o});
    }
    if (device) {
        request.inputs.push_back({ElfLinkInput::GROUP_START, ""});
        for (const char* lib : {"gcc", "m", "c"}) request.inputs.push_back({ElfLinkInput::LIBRARY, lib});
        request.inputs.push_back({ElfLinkInput::LIBRARY, c.mcu});
        request.inputs.push_back({ElfLinkInput::GROUP_END, ""});
    }
    const std::string saved_name = diag.program_name;
    diag.program_name = ld;
    diag.error_count = 0;
    testing::internal::CaptureStderr();
    try {
        status = runElfLink(request);
    } catch (const LinkExit& exit) {
        status = exit.status;
    }
    std::string text = testing::internal::GetCapturedStderr();
    diag.program_name = saved_name;
    diag.error_count = 0;
    // The objects are named as ld was given them: without the directory.
    for (size_t at; (at = text.find(dir)) != std::string::npos;) text.erase(at, dir.size());
    const std::string temp = testing::TempDir();
    for (size_t at; (at = text.find(temp)) != std::string::npos;) text.erase(at, temp.size());
    return text;
}

// Each text checked against avr-ld (through avr-gcc -mmcu=atmega328p, or avr-ld -mavr5 for the
// missing inputs) by hand.
const Case cases[] = {
    // STT_FILE names the source; "In function" once per run of messages in one function; a
    // reference from data lies in no function.
    {"undefined", {"main.o", "data.o"}, "", false, {},
     "main.o: In function `other':\n"
     "main.c:(.text+0x0): undefined reference to `foo'\n"
     "main.o: In function `main':\n"
     "main.c:(.text.startup+0x4): undefined reference to `foo'\n"
     "main.c:(.text.startup+0xa): undefined reference to `bar'\n"
     "main.c:(.text.startup+0xe): undefined reference to `bar'\n"
     "main.c:(.text.startup+0x14): undefined reference to `foo'\n"
     "data.o:(.data+0x0): undefined reference to `foo'\n"},
    // No file symbol: the "In function" line every time; five in a row, then "more follow";
    // past a function's end still in it; a local label in .data counts as a function.
    {"undefined_without_file", {"many.o"}, "", false, {},
     "many.o: In function `main':\n(.text+0x0): undefined reference to `foo'\n"
     "many.o: In function `main':\n(.text+0x4): undefined reference to `foo'\n"
     "many.o: In function `main':\n(.text+0x8): undefined reference to `foo'\n"
     "many.o: In function `main':\n(.text+0xc): undefined reference to `foo'\n"
     "many.o: In function `main':\n(.text+0x10): undefined reference to `foo'\n"
     "many.o:(.text+0x14): more undefined references to `foo' follow\n"
     "many.o: In function `main':\n(.text+0x1c): undefined reference to `bar'\n"
     "many.o: In function `main':\n(.text+0x20): undefined reference to `foo'\n"
     "many.o: In function `main':\n(.text+0x26): undefined reference to `foo'\n"
     "many.o: In function `obj':\n(.data+0x0): undefined reference to `foo'\n"
     "many.o:(.text.nofunc+0x2): undefined reference to `foo'\n"},
    {"multiple_definition", {"md1.o", "md2.o"}, "", false, {},
     "md2.o:(.data.x+0x0): multiple definition of `x'\n"
     "md1.o:(.data.x+0x0): first defined here\n"
     "md2.o: In function `f':\n"
     "md2.c:(.text.f+0x0): multiple definition of `f'\n"
     "md1.o:md1.c:(.text.f+0x0): first defined here\n"},
    {"truncated_branches", {"tr.o"}, "atmega328p", false, {},
     "tr.o: In function `main':\n"
     "tr.c:(.text+0x0): relocation truncated to fit: R_AVR_7_PCREL against `no symbol'\n"
     "tr.c:(.text+0x2): relocation truncated to fit: R_AVR_7_PCREL against `no symbol'\n"
     "tr.c:(.text+0x4): relocation truncated to fit: R_AVR_13_PCREL against `no symbol'\n"
     "tr.c:(.text+0x6): relocation truncated to fit: R_AVR_13_PCREL against `no symbol'\n"},
    // An I/O port out of range is ld's range warning; a global by where it is defined.
    {"truncated_data", {"tr2.o", "tr3.o"}, "atmega328p", false, {{"bad", "0x50"}},
     "tr2.o: In function `main':\n"
     "(.text+0x0): relocation truncated to fit: R_AVR_7_PCREL against `no symbol'\n"
     "tr2.o: In function `main':\n"
     "(.text+0x2): relocation truncated to fit: R_AVR_13_PCREL against `no symbol'\n"
     "tr2.o: In function `main':\n"
     "(.text+0xa): warning: internal error: out of range error\n"
     "tr2.o: In function `main':\n"
     "(.text+0xe): relocation truncated to fit: R_AVR_8 against `no symbol'\n"
     "tr3.o:(.data+0x0): relocation truncated to fit: R_AVR_8 against symbol `far' defined in .text.big section in "
     "tr2.o\n"},
    // .text and .data together too big for flash: by how much, as two sections are loaded.
    {"flash_overflow", {"bb.o"}, "atmega328p", true, {},
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: x.elf section `.text' will not fit in region `text'\n"
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: region `text' overflowed by 444 bytes\n"},
    // .data has its address from -Tdata: once per sizing pass.
    {"ram_overflow", {"ram.o"}, "atmega328p", true, {},
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: address 0x800cb8 of x.elf section `.data' is not within region "
     "`data'\n"
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: address 0x800cb8 of x.elf section `.data' is not within region "
     "`data'\n"},
    {"eeprom_overflow", {"ee.o"}, "atmega328p", true, {},
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: x.elf section `.eeprom' will not fit in region `eeprom'\n"
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: region `eeprom' overflowed by 976 bytes\n"},
    // Every missing input is reported before the link stops.
    {"missing_inputs", {"!nofile.o", "-lfoo", "main.o", "-lbar"}, "", false, {},
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: cannot find nofile.o: No such file or directory\n"
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: cannot find -lfoo\n"
     "/usr/lib/gcc/avr/5.4.0/../../../avr/bin/ld: cannot find -lbar\n"},
    // A section of a COMDAT group is named with the group's signature.
    {"group_sections", {"group.o"}, "", false, {},
     "group.o: In function `_Z1gv':\n"
     "group.cc:(.text._Z1gv[_Z1gv]+0x4): undefined reference to `_Z7missingi'\n"
     "group.o: In function `_ZN1SILi3EE1fEv':\n"
     "group.cc:(.text._ZN1SILi3EE1fEv[_ZN1SILi3EE1fEv]+0x4): undefined reference to `_Z7missingi'\n"},
};

TEST(ElfLdMessagesTest, TextsAreAvrLds) {
    for (const Case& c : cases) {
        int status = 0;
        EXPECT_EQ(link(c, true, status), c.want) << c.name;
        EXPECT_EQ(status, 1) << c.name;
    }
}

// 1900 bytes of .data from 0x800100 fit the 2 KB of RAM: avr-ld links it without a word.
TEST(ElfLdMessagesTest, DataThatFitsIsNoOverflow) {
    int status = 1;
    EXPECT_EQ(link({"fits", {"fit.o"}, "atmega328p", true, {}, ""}, true, status), "");
    EXPECT_EQ(status, 0);
}

// The own command line keeps its forms: one line per undefined symbol, "!ERROR " prefixes.
TEST(ElfLdMessagesTest, OwnFormsStay) {
    int status = 0;
    EXPECT_EQ(link(cases[0], false, status),
              "!ERROR main.o: section .text+0x0: undefined reference to `foo'\n"
              "!ERROR main.o: section .text.startup+0xa: undefined reference to `bar'\n");
    EXPECT_EQ(link(cases[2], false, status),
              "!ERROR md2.o: multiple definition of `x'; first defined in md1.o\n"
              "!ERROR md2.o: multiple definition of `f'; first defined in md1.o\n");
}

}  // namespace
