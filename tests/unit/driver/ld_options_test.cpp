// Unit tests of the ld mode's option scan: GNU ld's spellings into the request's fields, the
// device found in collect2's inputs, ld's messages for a bad command line, the mode's choice
// by program name, and ld's response files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/driver/ld_options.h"
#include "linker/text/link.h"

namespace {

using Args = std::vector<std::string>;

// Puts "ld" in front as the program name, so a test lists only the options it means. When the scan
// ends the run, its LinkExit passes straight through here, so a line expected to fail goes through
// scanOutcome instead.
LinkRequest scanLd(Args args) {
    args.insert(args.begin(), "ld");
    LinkRequest request;
    scanLdOptions(args, request);
    return request;
}

struct Outcome {
    // 0 could not be the default, since --version and --help end the run with status 0, which a
    // test must tell from a scan that simply returned.
    int status = -1;  // -1: the scan did not end the run
    std::string err, out;
};

// Runs a scan that may end the run, and keeps what it printed together with the exit status. The
// scanned request is dropped, so a test of the fields calls scanLd itself.
Outcome scanOutcome(Args args) {
    Outcome outcome;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    try {
        scanLd(std::move(args));
    } catch (const LinkExit& exit) {
        outcome.status = exit.status;
    }
    // Both captures end here whether or not the scan threw. GoogleTest allows one capture of a
    // stream at a time, so one left open would break the next call, and the output would stay
    // hidden.
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
}

// Messages start with the program name, so the expected texts hold only while it is "ld"; TearDown
// puts the usual name back for other tests in the same binary. TearDown runs once per test, so the
// tests that loop over many command lines also call resetLinkState between them. The later cases
// still expect the "ld: " prefix, so that reset must leave the program name alone.
class LdOptionScan : public ::testing::Test {
protected:
    void SetUp() override { diag.program_name = "ld"; }
    void TearDown() override {
        resetLinkState();
        diag.program_name = "bkwlink";
    }
};

// What collect2 passes for avr-gcc -mmcu=atmega328p, as it passes it.
const Args collect2_line = {"-plugin", "/usr/lib/gcc/avr/5.4.0/liblto_plugin.so", "-plugin-opt=/usr/lib/gcc/avr/5.4.0/lto-wrapper",
                            "-plugin-opt=-pass-through=-lgcc", "-mavr5", "-Tdata", "0x800100", "-o", "x.elf",
                            "/usr/lib/avr/lib/avr5/crtatmega328p.o", "-L/usr/lib/gcc/avr/5.4.0/avr5", "-L", "/usr/lib/avr/lib/avr5",
                            "x.o", "--start-group", "-lgcc", "-lm", "-lc", "-latmega328p", "--end-group"};

// One realistic line checked as a whole: the emulation comes from -mavr5, the device from the
// names of the startup object and the device library, and -L is taken both with its directory
// joined and as the next word.
TEST_F(LdOptionScan, Collect2LineFillsTheRequest) {
    const LinkRequest request = scanLd(collect2_line);
    const ElfLinkOptions& elf = request.elf;
    EXPECT_EQ(request.kind, LinkKind::ELF);
    EXPECT_TRUE(elf.ld_mode);
    EXPECT_TRUE(elf.no_startfiles && elf.no_default_libs);  // crt and libraries come from the line itself
    EXPECT_EQ(elf.emulation, "avr5");
    EXPECT_EQ(elf.mcu, "atmega328p");
    EXPECT_EQ(elf.elf_path, "x.elf");
    // An ASSERT, because the next line indexes the first element and must not run on an empty
    // list.
    ASSERT_EQ(elf.section_starts.size(), 1u);
    EXPECT_EQ(elf.section_starts[0], (std::pair<std::string, uint32_t>{".data", 0x800100}));
    EXPECT_EQ(elf.library_dirs, (Args{"/usr/lib/gcc/avr/5.4.0/avr5", "/usr/lib/avr/lib/avr5"}));
    std::vector<std::pair<ElfLinkInput::Kind, std::string>> inputs;
    // Flattened to pairs so that one comparison covers kind, name and order. Order matters because
    // a linker searches libraries where they stand on the line, and the group markers must keep
    // their places around them.
    for (const ElfLinkInput& input : elf.inputs) inputs.emplace_back(input.kind, input.name);
    using K = ElfLinkInput;
    // The plugin path is missing from this list on purpose: -plugin takes the next word as its
    // value, and reading that word as an object would add a ninth input.
    EXPECT_EQ(inputs, (std::vector<std::pair<ElfLinkInput::Kind, std::string>>{
                          {K::FILE_NAME, "/usr/lib/avr/lib/avr5/crtatmega328p.o"},
                          {K::FILE_NAME, "x.o"},
                          {K::GROUP_START, ""},
                          {K::LIBRARY, "gcc"},
                          {K::LIBRARY, "m"},
                          {K::LIBRARY, "c"},
                          {K::LIBRARY, "atmega328p"},
                          {K::GROUP_END, ""}}));
    EXPECT_TRUE(elf.map_path.empty());
    EXPECT_FALSE(request.common.compress);
}

// Each spelling ld takes, and the field it fills.
TEST_F(LdOptionScan, SpellingsAndFields) {
    struct Case {
        Args args;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        bool (*holds)(const LinkRequest&);
    };
    // Every row names x.o because a line without inputs ends the run with "no input files" before
    // there is a request to look at.
    const Case cases[] = {
        {{"x.o"}, [](const LinkRequest& r) { return r.elf.elf_path == "a.out"; }},
        {{"--output=y.elf", "x.o"}, [](const LinkRequest& r) { return r.elf.elf_path == "y.elf"; }},
        {{"-oz.elf", "x.o"}, [](const LinkRequest& r) { return r.elf.elf_path == "z.elf"; }},
        {{"-m", "avrxmega6", "-mavr6", "x.o"}, [](const LinkRequest& r) { return r.elf.emulation == "avr6"; }},
        {{"-Ttext=0x100", "--Tbss", "800300", "x.o"},
         [](const LinkRequest& r) {
             // Addresses are hexadecimal with or without the 0x: "800300" becomes 0x800300, not
             // the decimal number. The starts are kept in command line order.
             return r.elf.section_starts == std::vector<std::pair<std::string, uint32_t>>{{".text", 0x100}, {".bss", 0x800300}};
         }},
        {{"--section-start", ".boot=0x7000", "--section-start=.x=1F", "x.o"},
         [](const LinkRequest& r) {
             // The text before the '=' is the section and the rest its address, so ".x=1F" gives
             // .x at 0x1f; hex digits may be upper case.
             return r.elf.section_starts == std::vector<std::pair<std::string, uint32_t>>{{".boot", 0x7000}, {".x", 0x1f}};
         }},
        {{"-l:libfoo.a", "--library=bar", "x.o"},
         [](const LinkRequest& r) {
             // The colon in -l:libfoo.a asks for a file of exactly that name, so it gets a kind of
             // its own; "bar" stays a bare library name.
             return r.elf.inputs[0].kind == ElfLinkInput::LIBRARY_FILE && r.elf.inputs[0].name == "libfoo.a" &&
                    r.elf.inputs[1].kind == ElfLinkInput::LIBRARY && r.elf.inputs[1].name == "bar";
         }},
        {{"-(", "x.o", "-)"},
         [](const LinkRequest& r) {
             // The short forms leave the same markers as --start-group and --end-group, with x.o
             // as the element between them.
             return r.elf.inputs.size() == 3 && r.elf.inputs[0].kind == ElfLinkInput::GROUP_START &&
                    r.elf.inputs[2].kind == ElfLinkInput::GROUP_END;
         }},
        // A group inside a group is one group.
        {{"--start-group", "-(", "x.o", "-)", "--end-group"}, [](const LinkRequest& r) { return r.elf.inputs.size() == 3; }},
        {{"-Map", "m.map", "--cref", "x.o"}, [](const LinkRequest& r) { return r.elf.map_path == "m.map" && r.elf.cref; }},
        {{"-Map=m.map", "-M", "x.o"}, [](const LinkRequest& r) { return r.elf.map_path == "-"; }},
        {{"-u", "a", "--undefined=b", "-uc", "x.o"},
         [](const LinkRequest& r) { return r.elf.undefined == Args{"a", "b", "c"}; }},
        {{"-e", "start", "x.o"}, [](const LinkRequest& r) { return r.elf.entry == "start"; }},
        {{"--entry=0", "x.o"}, [](const LinkRequest& r) { return r.elf.entry == "0"; }},
        {{"--defsym", "a=1", "--defsym=b=a+2", "x.o"},
         [](const LinkRequest& r) {
             // The expression after the '=' is kept as text and not computed during the scan:
             // "b=a+2" yields the pair b and "a+2".
             return r.elf.defsyms == std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "a+2"}};
         }},
        {{"--wrap", "f", "--wrap=g", "x.o"}, [](const LinkRequest& r) { return r.elf.wraps == Args{"f", "g"}; }},
        {{"-s", "-S", "-q", "-t", "x.o"},
         [](const LinkRequest& r) { return r.elf.strip_all && r.elf.strip_debug && r.elf.emit_relocs && r.elf.trace; }},
        {{"--strip-all", "--strip-debug", "--emit-relocs", "--trace", "x.o"},
         [](const LinkRequest& r) { return r.elf.strip_all && r.elf.strip_debug && r.elf.emit_relocs && r.elf.trace; }},
        {{"--gc-sections", "--print-gc-sections", "x.o"},
         [](const LinkRequest& r) { return r.elf.gc_sections && r.elf.print_gc_sections; }},
        {{"-gc-sections", "--no-gc-sections", "x.o"}, [](const LinkRequest& r) { return !r.elf.gc_sections; }},
        {{"--no-undefined", "--fatal-warnings", "--warn-common", "x.o"},
         [](const LinkRequest& r) { return r.elf.no_undefined && r.elf.fatal_warnings && r.elf.warn_common; }},
        {{"--print-memory-usage", "x.o"}, [](const LinkRequest& r) { return r.common.print_memory_usage; }},
        {{"--compress", "x.o"}, [](const LinkRequest& r) { return r.common.compress && !r.common.compress_max; }},
        {{"--compress=max", "x.o"}, [](const LinkRequest& r) { return r.common.compress && r.common.compress_max; }},
        {{"--no-compress=f*", "--no-compress", "m.o", "-compress-asm", "x.o"},
         [](const LinkRequest& r) {
             // --no-compress takes its pattern after an '=' or as the next word. Here m.o is such
             // a pattern, which is why x.o is the only input left. -compress-asm is an option of
             // its own and must not be read as --compress with something after it.
             return r.elf.no_compress == std::vector<std::string>{"f*", "m.o"} && r.elf.compress_asm &&
                    r.elf.inputs.size() == 1;
         }},
        // Accepted and without effect on the request.
        {{"-O1", "-O", "2", "-static", "-nostdlib", "--as-needed", "--no-as-needed", "--no-warn-mismatch",
          "--pmem-wrap-around=8k", "-plugin", "p.so", "-plugin-opt=-x", "x.o"},
         [](const LinkRequest& r) { return r.elf.inputs.size() == 1 && !r.common.compress && !r.elf.gc_sections; }},
    };
    for (const Case& c : cases) {
        const LinkRequest request = scanLd(c.args);
        // The command line is joined only to name the failing row in the test's output.
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_TRUE(c.holds(request)) << line;
        // The request is new for each row, but the link state is global, so it is cleared before
        // the next row.
        resetLinkState();
    }
}

// The device can come from a crt<device>.o name or from a -l<device> library. Either is enough,
// both may agree, and names such as -lm or crtnothing.o leave the device unset.
TEST_F(LdOptionScan, DeviceFromStartupObjectAndLibrary) {
    EXPECT_EQ(scanLd({"crtatmega8.o", "x.o", "-latmega8"}).elf.mcu, "atmega8");
    EXPECT_EQ(scanLd({"x.o", "-latmega2560"}).elf.mcu, "atmega2560");
    EXPECT_EQ(scanLd({"x.o", "-lm", "-lc", "crtnothing.o"}).elf.mcu, "");  // not devices
    // Two different devices end the scan with status 1, and the message names both inputs so that
    // the user sees which ones disagree.
    const Outcome clash = scanOutcome({"crtatmega8.o", "x.o", "-latmega328p"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "ld: crtatmega8.o is for atmega8, but -latmega328p is for atmega328p: one link is for one device\n");
}

// ld's texts for a bad command line; the run ends with status 1 at the first.
TEST_F(LdOptionScan, BadCommandLinesGetLdsMessages) {
    // The second line of the usage errors. Some errors, such as a bad hex number or a missing -m
    // argument, come without it, so it is added row by row.
    const std::string help = "ld: use the --help option for usage information\n";
    // The spelling decides the message: -Tdata without a value is a "missing argument", while
    // --Tdata without one is an "unrecognized option". The -mavr9 row also holds an unknown --foo,
    // yet only the emulation error is expected, because the scan stops at the first error.
    const std::pair<Args, std::string> cases[] = {
        {{"--foo", "x.o"}, "ld: unrecognized option '--foo'\n" + help},
        {{"x.o", "-o"}, "ld: unrecognized option '-o'\n" + help},
        {{"x.o", "--output"}, "ld: unrecognized option '--output'\n" + help},
        {{"x.o", "-L"}, "ld: unrecognized option '-L'\n" + help},
        {{"x.o", "--Tdata"}, "ld: unrecognized option '--Tdata'\n" + help},
        {{"x.o", "-Tdata"}, "ld: -Tdata: missing argument\n" + help},
        {{"x.o", "-Map"}, "ld: -Map: missing argument\n" + help},
        {{"x.o", "--entry"}, "ld: --entry: missing argument\n" + help},
        {{"x.o", "--gc-sections=1"}, "ld: unrecognized option '--gc-sections=1'\n" + help},
        {{"x.o", "--compress=min"}, "ld: unrecognized option '--compress=min'\n" + help},
        {{"x.o", "-m"}, "ld: missing argument to -m\n"},
        {{"-mavr9", "--foo"},
         "ld: unrecognised emulation mode: avr9\nSupported emulations: avr2 avr1 avr25 avr3 avr31 avr35 avr4 avr5 avr51 "
         "avr6 avrxmega1 avrxmega2 avrxmega3 avrxmega4 avrxmega5 avrxmega6 avrxmega7 avrtiny\n"},
        {{"-Tdata=0x80010g", "x.o"}, "ld: invalid hex number `0x80010g'\n"},
        {{"--section-start=.x", "x.o"}, "ld: invalid argument to option \"--section-start\"\n"},
        {{"--defsym", "x", "x.o"}, "ld:--defsym:1: syntax error\n"},
        {{"--end-group", "x.o"}, "ld: group ended before it began (--help for usage)\n"},
        {{}, "ld: no input files\n"},
        {{"-T", "app.x", "x.o"}, "ld: cannot open linker script file app.x: No such file or directory\n"},
        {{"--script=app.x", "x.o"}, "ld: cannot open linker script file app.x: No such file or directory\n"},
        {{"-o", "/", "x.o"}, "ld: cannot open output file /: Is a directory\n"},
    };
    for (const auto& [args, text] : cases) {
        const Outcome outcome = scanOutcome(args);
        std::string line;
        for (const std::string& arg : args) line += arg + " ";
        EXPECT_EQ(outcome.status, 1) << line;
        // The whole text is compared, so an extra warning or a second error fails the row as
        // surely as a wrong word.
        EXPECT_EQ(outcome.err, text) << line;
        resetLinkState();
    }
}

// Abbreviations as ld's getopt takes them, judged against all of GNU ld's long names (each
// checked with avr-ld 2.26): the option taken, or ld's error for the spelling as given.
TEST_F(LdOptionScan, AbbreviationsAsLdTakesThem) {
    struct Taken {
        Args args;
        bool (*holds)(const LinkRequest&);
    };
    // An abbreviation is taken when one long name fits it: --end can only be --end-group, while
    // --en, refused below, could also be --entry. In --defs=a=1 the first '=' ends the abbreviated
    // name and "a=1" is the value.
    const Taken taken[] = {
        {{"--gc-sec", "x.o"}, [](const LinkRequest& r) { return r.elf.gc_sections; }},
        {{"-print-memory", "x.o"}, [](const LinkRequest& r) { return r.common.print_memory_usage; }},
        {{"--warn-comm", "--fatal", "x.o"}, [](const LinkRequest& r) { return r.elf.warn_common && r.elf.fatal_warnings; }},
        {{"--start-g", "x.o", "--end"}, [](const LinkRequest& r) { return r.elf.inputs.size() == 3; }},
        {{"-Ma", "m.map", "--cr", "x.o"}, [](const LinkRequest& r) { return r.elf.map_path == "m.map" && r.elf.cref; }},
        {{"-Tda", "0x800200", "x.o"},
         [](const LinkRequest& r) { return r.elf.section_starts == std::vector<std::pair<std::string, uint32_t>>{{".data", 0x800200}}; }},
        {{"--defs=a=1", "-und", "b", "x.o"}, [](const LinkRequest& r) { return r.elf.defsyms.size() == 1 && r.elf.undefined == Args{"b"}; }},
        // --output is matched only after two dashes and when nothing else fits: -ou.elf is -o.
        {{"--out=y.elf", "x.o"}, [](const LinkRequest& r) { return r.elf.elf_path == "y.elf"; }},
        {{"-output", "x.o"}, [](const LinkRequest& r) { return r.elf.elf_path == "utput"; }},
        // -l<name> is always the library, even where it spells a long name.
        {{"-library", "x.o"},
         [](const LinkRequest& r) { return r.elf.inputs[0].kind == ElfLinkInput::LIBRARY && r.elf.inputs[0].name == "ibrary"; }},
        {{"--time", "x.o"}, [](const LinkRequest& r) { return r.common.time_phases; }},
        {{"-nostd", "--no-gc", "x.o"}, [](const LinkRequest& r) { return r.elf.inputs.size() == 1 && !r.elf.gc_sections; }},
    };
    for (const Taken& c : taken) {
        const LinkRequest request = scanLd(c.args);
        EXPECT_TRUE(c.holds(request)) << c.args[0];
        resetLinkState();
    }
    // Names that bkwlink itself does not take still count as rivals, so a spelling ld finds
    // ambiguous is not quietly accepted here.
    const char* const refused[] = {
        "--ver",         // verbose, version, version-script, version-exports-section
        "--st", "-sta",  // start-group, static, stats, strip-*
        "--no-w",        // no-warn-mismatch, no-warn-search-mismatch, no-whole-archive
        "--en",          // entry, end-group
        "--li",          // library, library-path
        "--comp",        // bkwlink's compress, ld's compress-debug-sections
        "--noinhibit",   // noinhibit-exec and its hidden synonym noinhibit_exec
        "--nm",          // ld's nmagic, which bkwlink does not take
        "--n",           // ld's no-omagic, the one two-dash-only name left
        "--gc-sec=1",    // gc-sections takes no value
    };
    for (const char* arg : refused) {
        const Outcome outcome = scanOutcome({arg, "x.o"});
        EXPECT_EQ(outcome.status, 1) << arg;
        // The message quotes the argument as typed, dashes and value included, and says
        // "unrecognized" even where several names fit.
        EXPECT_EQ(outcome.err, std::string("ld: unrecognized option '") + arg + "'\nld: use the --help option for usage information\n");
        resetLinkState();
    }
    // Without its value an abbreviation is unrecognized, not "missing argument".
    EXPECT_EQ(scanOutcome({"x.o", "-Tda"}).err, "ld: unrecognized option '-Tda'\nld: use the --help option for usage information\n");
}

// Ending well means leaving through LinkExit with status 0, even when an input file is on the
// line.
TEST_F(LdOptionScan, VersionAndHelpEndWell) {
    const Outcome version = scanOutcome({"--version", "x.o"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("bkwlink"), std::string::npos);
    EXPECT_NE(version.out.find("ld mode"), std::string::npos);
    // -v prints and goes on; alone it ends the run well, as ld's.
    EXPECT_EQ(scanOutcome({"-v"}).status, 0);
    // -1 shows that the scan returned normally: with an input present, -v does not end the run.
    EXPECT_EQ(scanOutcome({"-v", "x.o"}).status, -1);
    const Outcome help = scanOutcome({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help needs only to mention these options, so its layout and wording may change freely.
    for (const char* option : {"-Map", "--start-group", "-Tdata", "--gc-sections", "--compress=max", "--script"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The relaxation's options as avr-gcc -mrelax passes them (the last --relax/--no-relax wins);
// a wrap-around size ld does not know ends the run as ld's does.
TEST_F(LdOptionScan, RelaxOptions) {
    struct Case {
        Args args;
        bool relax;
        // In bytes, with k or K as 1024: 8k is 8192. 64k is 65536, one more than 16 bits can hold.
        uint32_t wrap;
        // On unless --no-call-ret-replacement turns it off, so the row with x.o alone expects
        // true.
        bool call_ret;
    } cases[] = {
        {{"x.o"}, false, 0, true},
        {{"--relax", "--pmem-wrap-around=8k", "x.o"}, true, 8192, true},
        {{"-relax", "--pmem-wrap-around=16K", "--no-call-ret-replacement", "x.o"}, true, 16384, false},
        {{"--relax", "--pmem-wrap-around=64k", "--no-relax", "x.o"}, false, 65536, true},
    };
    // In the last row --no-relax undoes --relax but leaves the wrap-around size at 65536, since
    // the two are separate fields.
    for (const Case& c : cases) {
        const LinkRequest request = scanLd(c.args);
        EXPECT_EQ(request.elf.relax, c.relax) << c.args[0];
        EXPECT_EQ(request.elf.pmem_wrap_around, c.wrap) << c.args[0];
        EXPECT_EQ(request.elf.call_ret_replacement, c.call_ret) << c.args[0];
    }
    // For a size it does not know, the scan prints the help line alone, with no line before it to
    // name the option.
    const Outcome bad = scanOutcome({"--pmem-wrap-around=7k", "x.o"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "ld: use the --help option for usage information\n");
}

// Only the last part of the path counts, so a directory called ld does not choose the mode. The
// name must be ld or end in -ld: gold ends in the same letters without the dash and is refused.
// --flavor=ld works as the first argument, not after x.o.
TEST(LdMode, ChosenByProgramNameOrFlavor) {
    const std::pair<std::vector<const char*>, bool> cases[] = {
        {{"ld", "x.o"}, true},
        {{"/opt/b/lib/bkwlink/ld"}, true},
        {{"avr-ld"}, true},
        {{"/x/my-avr-ld"}, true},
        {{"bkwlink", "--flavor=ld"}, true},
        {{"bkwlink", "x.o", "--flavor=ld"}, false},
        {{"bkwlink"}, false},
        {{"/ld/bkwlink"}, false},
        {{"gold"}, false},
        {{"ld.bfd"}, false},
    };
    for (const auto& [argv, wanted] : cases) {
        std::vector<char*> pointers;
        // The function takes main's char** form, so the const of the literals is cast away;
        // nothing may write through these pointers.
        for (const char* arg : argv) pointers.push_back(const_cast<char*>(arg));
        // The vector has no null pointer after its last element, as a real argv has, so the count
        // must bound the reading.
        EXPECT_EQ(ldModeRequested(int(pointers.size()), pointers.data()), wanted) << argv[0];
    }
}

TEST(LdMode, ResponseFilesAsLdReadsThem) {
    const std::string dir = testing::TempDir();
    const std::string outer = dir + "/ld_outer.rsp", inner = dir + "/ld_inner.rsp";
    // Covers single quotes, double quotes, a backslash before a space, a nested response file and
    // a line break between arguments. The unnamed stream is destroyed at the end of the statement,
    // which closes the file before it is read below.
    std::ofstream(outer) << "-o 'my app.elf' \"a b.o\" c\\ d.o @" << inner << "\n  -lm\n";
    // A tab separates arguments too, and a pair of quotes with nothing inside still counts as an
    // argument.
    std::ofstream(inner) << "--gc-sections\t''\n";
    // Kept in a named string because argv stores a pointer into it, which must stay valid until
    // the call below is done.
    const std::string at_outer = "@" + outer;
    std::vector<char*> argv = {const_cast<char*>("ld"), const_cast<char*>("--flavor=ld"), const_cast<char*>(at_outer.c_str()),
                               const_cast<char*>("@missing.rsp"), const_cast<char*>("@")};
    // The inner file's arguments appear where its @ stood, between "c d.o" and "-lm". The program
    // name stays, --flavor=ld is dropped, and an @ word with no file behind it is passed on as
    // written.
    EXPECT_EQ(gatherLdArguments(int(argv.size()), argv.data()),
              (Args{"ld", "-o", "my app.elf", "a b.o", "c d.o", "--gc-sections", "", "-lm", "@missing.rsp", "@"}));
    std::remove(outer.c_str());
    std::remove(inner.c_str());
}

}  // namespace
