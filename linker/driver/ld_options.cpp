// GNU ld's command line for the ELF link (see ld_options.h): one table of ld's options with
// their spellings and what each fills in the request; the walk matches as ld's getopt does
// (a long name after one or two dashes, else a one-letter option) and reports as ld reports.
#include "linker/driver/ld_options.h"

#include <cstdlib>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "linker/common/diagnostics.h"
#include "linker/common/size_report.h"
#include "linker/driver/version.h"
#include "linker/elf/devices.h"
#include "linker/elf/script_parser.h"

namespace {

// ---- how the mode is chosen, and the arguments ----

bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readWholeFile(const std::string& name, std::string& text) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The words of a response file as ld splits them: white space apart, '…' and "…" quote,
// a backslash takes the next character as it is.
std::vector<std::string> responseWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string word;
        char quote = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (!quote && isBlank(c)) break;
            if (c == '\\' && i + 1 < text.size()) {
                word += text[++i];
            } else if (quote) {
                if (c == quote) quote = 0;
                else word += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// ---- messages ----

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    std::fprintf(stderr, "%s: ", diag.program_name.c_str());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

[[noreturn]] void fatal() {
    ++diag.error_count;
    exitLink(1);
}

[[noreturn]] void unrecognized(const std::string& arg) {
    say("unrecognized option '%s'", arg.c_str());
    say("use the --help option for usage information");
    fatal();
}

// ---- emulations and devices ----

// ld's list, in its order.
const char* const emulations[] = {"avr2",      "avr1",      "avr25",     "avr3",      "avr31",     "avr35",
                                  "avr4",      "avr5",      "avr51",     "avr6",      "avrxmega1", "avrxmega2",
                                  "avrxmega3", "avrxmega4", "avrxmega5", "avrxmega6", "avrxmega7", "avrtiny"};

// ld looks for -m before anything else; the last one counts.
void chooseEmulation(const std::vector<std::string>& args, ElfLinkOptions& elf) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.compare(0, 2, "-m") != 0) continue;
        if (arg.size() > 2) {
            elf.emulation = arg.substr(2);
            continue;
        }
        if (i + 1 >= args.size()) {
            say("missing argument to -m");
            fatal();
        }
        elf.emulation = args[++i];
    }
    if (elf.emulation.empty()) return;
    for (const char* known : emulations)
        if (elf.emulation == known) return;
    say("unrecognised emulation mode: %s", elf.emulation.c_str());
    std::fputs("Supported emulations:", stderr);
    for (const char* known : emulations) std::fprintf(stderr, " %s", known);
    std::fputc('\n', stderr);
    fatal();
}

// A device name the ELF link can size: in its table or with a device-specs file.
bool knownDevice(const std::string& name) {
    if (name.empty() || findElfDevice(name)) return !name.empty();
    ElfDevice device{};
    std::string spec_name, spec_arch;
    return elfDeviceFromSpecs(name, device, spec_name, spec_arch);
}

// ---- the scan ----

struct LdScan {
    LinkRequest& request;
    ElfLinkOptions& elf;
    bool version_printed = false;  // -v, --verbose: without inputs the run ends well
    int group_depth = 0;
    std::string device_source;  // the argument that named the device, for the disagreement message
};

void setDevice(LdScan& scan, const std::string& mcu, const std::string& source) {
    if (!knownDevice(mcu)) return;
    if (!scan.elf.mcu.empty() && foldCase(scan.elf.mcu) != foldCase(mcu)) {
        say("%s is for %s, but %s is for %s: one link is for one device", scan.device_source.c_str(),
            scan.elf.mcu.c_str(), source.c_str(), mcu.c_str());
        fatal();
    }
    scan.elf.mcu = mcu;
    scan.device_source = source;
}

void addInputFile(LdScan& scan, const std::string& name) {
    scan.elf.inputs.push_back({ElfLinkInput::FILE_NAME, name});
    // collect2 passes avr-libc's start-up object for the device: crt<mcu>.o.
    const std::string base = baseName(name);
    if (base.size() > 5 && base.compare(0, 3, "crt") == 0 && endsWith(base, ".o"))
        setDevice(scan, base.substr(3, base.size() - 5), base);
}

void addLibrary(LdScan& scan, const std::string& value) {
    if (!value.empty() && value[0] == ':') {
        scan.elf.inputs.push_back({ElfLinkInput::LIBRARY_FILE, value.substr(1)});
        return;
    }
    scan.elf.inputs.push_back({ElfLinkInput::LIBRARY, value});
    setDevice(scan, value, "-l" + value);  // avr-gcc's -l<mcu>
}

// ld reads these numbers as hexadecimal, "0x" or not.
uint32_t hexValue(const std::string& text) {
    const size_t from = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ? 2 : 0;
    uint64_t value = 0;
    bool digits = from < text.size();
    for (size_t k = from; k < text.size() && digits; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        digits = digit >= 0;
        value = (value << 4 | uint64_t(digit)) & 0xFFFFFFFFu;
    }
    if (!digits) {
        say("invalid hex number `%s'", text.c_str());
        fatal();
    }
    return uint32_t(value);
}

void sectionStart(LdScan& scan, const std::string& section, const std::string& address) {
    scan.elf.section_starts.emplace_back(section, hexValue(address));
}

void sectionStartOption(LdScan& scan, const std::string& value) {
    const size_t eq = value.find('=');
    if (eq == std::string::npos) {
        say("invalid argument to option \"--section-start\"");
        fatal();
    }
    sectionStart(scan, value.substr(0, eq), value.substr(eq + 1));
}

void defineSymbol(LdScan& scan, const std::string& value) {
    const size_t eq = value.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == value.size()) {
        std::fprintf(stderr, "%s:--defsym:1: syntax error\n", diag.program_name.c_str());
        fatal();
    }
    scan.elf.defsyms.emplace_back(value.substr(0, eq), value.substr(eq + 1));
}

void printVersion() { std::printf("bkwlink %s, in ld mode (GNU ld's command line)\n", BKW_VERSION); }

const char* const help_lines[] = {
    "Usage: %s [options] file...",
    "bkwlink in ld mode: GNU ld's command line, as avr-gcc passes it (avr-gcc -B<dir>/).",
    "Options:",
    "  -o FILE, --output FILE      the ELF executable (a.out); nothing else is written",
    "  -m EMULATION                avr1 ... avr6, avrxmega1 ... avrxmega7, avrtiny",
    "  -l NAME, --library NAME     the archive libNAME.a (-l:FILE: FILE) from the -L directories",
    "  -L DIR, --library-path DIR  a directory for -l",
    "  -(, --start-group  -), --end-group",
    "                              search the archives between again and again",
    "  -Tdata ADDR, -Ttext ADDR, -Tbss ADDR, --section-start SECTION=ADDR",
    "                              where a section starts (hexadecimal)",
    "  -T FILE, --script FILE      lay the link out by the linker script FILE",
    "  -u SYM, --undefined SYM     start with SYM undefined",
    "  -e SYM, --entry SYM         the entry address",
    "  --defsym SYM=EXPRESSION     an absolute symbol",
    "  --wrap SYM                  references to SYM go to __wrap_SYM",
    "  --gc-sections, --no-gc-sections, --print-gc-sections",
    "  -Map FILE, -M, --cref       the map (to FILE, or standard output)",
    "  -s, --strip-all  -S, --strip-debug  -q, --emit-relocs",
    "  --print-memory-usage        the memory regions' use on standard output",
    "  --no-undefined, --fatal-warnings, --warn-common, -t, --trace, --verbose, -v, --version",
    "  --compress, --compress=max  the Code Compressor over the linked code",
    "  --no-compress GLOB          leave what GLOB names as linked (function, file, section)",
    "  --compress-asm              the compressor changes assembler objects too",
    "  --compress-keep-lines       each source line's code kept whole, for the debugger",
    "  --report FILE               the size report: a page (FILE.html) or JSON (FILE.json)",
    "  --relax, --no-relax         calls and jumps shortened where they reach, as ld relaxes",
    "  --pmem-wrap-around=SIZE     RJMP/RCALL wrap around a flash of SIZE (8k, 16k, 32k, 64k)",
    "  --no-call-ret-replacement   with --relax, a call before a RET stays a call",
    "  -plugin LIB, -plugin-opt ARG  GCC's LTO plugin, hosted as ld hosts it, and its options",
    "  Accepted and ignored: -O LEVEL, -static, -nostdlib,",
    "  --as-needed, --no-as-needed, --no-warn-mismatch",
};

[[noreturn]] void help() {
    std::printf(help_lines[0], diag.program_name.c_str());
    std::printf("\n");
    for (size_t k = 1; k < std::size(help_lines); ++k) std::printf("%s\n", help_lines[k]);
    exitLink(0);
}

// ---- long names and their abbreviations ----

// GNU ld 2.26's long option names, from `avr-ld --help` (Debian's binutils-avr 2.26, the avr
// emulation's own included) and the one hidden synonym its abbreviations show (noinhibit_exec);
// sorted as strcmp sorts. Abbreviations are judged against all of them.
constexpr const char* ld_long_names[] = {
    "Bdynamic", "Bshareable", "Bstatic", "Bsymbolic", "Bsymbolic-functions", "EB", "EL", "Map", "Qy", "Tbss",
    "Tdata", "Tldata-segment", "Trodata-segment", "Ttext", "Ttext-segment", "Ur", "accept-unknown-input-arch",
    "allow-multiple-definition", "allow-shlib-undefined", "architecture", "as-needed", "assert", "auxiliary",
    "build-id", "call_shared", "check-sections", "compress-debug-sections", "copy-dt-needed-entries", "cref", "dT",
    "dc", "debug-relax", "debug-stubs", "default-imported-symver", "default-script", "default-symver", "defsym",
    "demangle", "detailed-mem-usage", "discard-all", "discard-locals", "discard-none", "dn", "dp", "dy",
    "dynamic-linker", "dynamic-list", "dynamic-list-cpp-new", "dynamic-list-cpp-typeinfo", "dynamic-list-data",
    "embedded-relocs", "emit-relocs", "end-group", "entry", "error-unresolved-symbols", "export-dynamic",
    "fatal-warnings", "filter", "fini", "flto", "flto-partition", "force-exe-suffix", "format", "fuse-ld",
    "gc-sections", "gpsize", "hash-size", "help", "ignore-unresolved-symbol", "init", "just-symbols", "library",
    "library-path", "map-whole-files", "mri-script", "nmagic", "no-accept-unknown-input-arch",
    "no-allow-shlib-undefined", "no-as-needed", "no-call-ret-replacement", "no-check-sections",
    "no-copy-dt-needed-entries", "no-define-common", "no-demangle", "no-dynamic-linker", "no-export-dynamic",
    "no-fatal-warnings", "no-gc-sections", "no-keep-memory", "no-map-whole-files", "no-omagic",
    "no-print-gc-sections", "no-relax", "no-strip-discarded", "no-stubs", "no-undefined", "no-undefined-version",
    "no-warn-mismatch", "no-warn-search-mismatch", "no-whole-archive", "noinhibit-exec", "noinhibit_exec",
    "non-bit-addressable-registers-mask", "non_shared", "nostdlib", "oformat", "omagic", "orphan-handling",
    "output", "pic-executable", "pie", "plugin", "plugin-opt", "pmem-wrap-around", "pop-state", "print-gc-sections",
    "print-map", "print-memory-usage", "print-output-format", "print-sysroot", "push-state", "qmagic",
    "reduce-memory-overheads", "relax", "relocatable", "require-defined", "retain-symbols-file", "rpath",
    "rpath-link", "script", "section-start", "shared", "soname", "sort-common", "sort-section",
    "spare-dynamic-tags", "split-by-file", "split-by-reloc", "start-group", "static", "stats", "strip-all",
    "strip-debug", "strip-discarded", "sysroot", "target-help", "task-link", "trace", "trace-symbol",
    "traditional-format", "undefined", "unique", "unresolved-symbols", "verbose", "version",
    "version-exports-section", "version-script", "warn-alternate-em", "warn-common", "warn-constructors",
    "warn-multiple-gp", "warn-once", "warn-section-align", "warn-shared-textrel", "warn-unresolved-symbols",
    "whole-archive", "wrap",
};

static_assert(std::is_sorted(std::begin(ld_long_names), std::end(ld_long_names),
                             [](std::string_view a, std::string_view b) { return a < b; }));

// ld takes these only after two dashes, and only when no other name fits ("-omagic" is -o).
const char* const ld_two_dashes_only[] = {"no-omagic", "oformat", "omagic", "output"};

// bkwlink's own long options in ld mode, abbreviated as ld's are.
const char* const own_long_names[] = {"compress", "compress-asm", "compress-keep-lines", "no-compress", "report", "time-phases"};

enum class NameMatch { FOUND, NONE, AMBIGUOUS };

bool twoDashesOnly(const char* name) {
    for (const char* only : ld_two_dashes_only)
        if (std::strcmp(only, name) == 0) return true;
    return false;
}

bool startsWith(const char* text, const std::string& prefix) { return std::strncmp(text, prefix.c_str(), prefix.size()) == 0; }

// One pass of ld's getopt over a set of names: an exact name, else the one name the text
// abbreviates; two or more are ambiguous.
struct NamePass {
    const char* found = nullptr;
    int matches = 0;
    bool exact = false;
    void offer(const char* name, const std::string& text) {
        if (exact || !startsWith(name, text)) return;
        exact = text.size() == std::strlen(name);
        if (exact || matches++ == 0) found = name;
    }
    NameMatch result() const { return exact || matches == 1 ? NameMatch::FOUND : matches ? NameMatch::AMBIGUOUS : NameMatch::NONE; }
};

// The long name `text` stands for, as ld finds it: first among the names one or two dashes
// may start, then (after two dashes) among the two-dash-only ones.
NameMatch matchLongName(const std::string& text, bool two_dashes, std::string& full) {
    NamePass first, second;
    const char* const* from = std::lower_bound(std::begin(ld_long_names), std::end(ld_long_names), text,
                                               [](const char* name, const std::string& t) { return std::strcmp(name, t.c_str()) < 0; });
    for (const char* const* at = from; at != std::end(ld_long_names) && startsWith(*at, text); ++at)
        (twoDashesOnly(*at) ? second : first).offer(*at, text);
    for (const char* name : own_long_names) first.offer(name, text);
    const NamePass& taken = first.result() == NameMatch::FOUND || !two_dashes || second.result() != NameMatch::FOUND ? first : second;
    if (taken.result() == NameMatch::FOUND) full = taken.found;
    return taken.result();
}

// ---- the table ----

enum class Takes { NOTHING, VALUE, OPTIONAL };  // OPTIONAL: only after '='

struct LdOptionRule {
    const char* long_name;  // after one or two dashes; null: none
    char letter;            // -x; 0: none
    Takes takes;
    // The spelling of the option without its value that ld reports as "<spelling>: missing
    // argument"; any other spelling without a value is an unrecognized option to ld.
    const char* missing_spelling;
    void (*apply)(LdScan& scan, const std::string& arg, const std::string& value);
};

using S = LdScan&;
using A = const std::string&;

void ignore(S, A, A) {}

const LdOptionRule ld_rules[] = {
    {"output", 'o', Takes::VALUE, nullptr, [](S s, A, A v) { s.elf.elf_path = v; }},
    {nullptr, 'm', Takes::VALUE, nullptr, ignore},  // chosen before the walk
    {"Tdata", 0, Takes::VALUE, "-Tdata", [](S s, A, A v) { sectionStart(s, ".data", v); }},
    {"Ttext", 0, Takes::VALUE, "-Ttext", [](S s, A, A v) { sectionStart(s, ".text", v); }},
    {"Tbss", 0, Takes::VALUE, "-Tbss", [](S s, A, A v) { sectionStart(s, ".bss", v); }},
    {"section-start", 0, Takes::VALUE, "--section-start", [](S s, A, A v) { sectionStartOption(s, v); }},
    {"library-path", 'L', Takes::VALUE, "--library-path", [](S s, A, A v) { s.elf.library_dirs.push_back(v); }},
    {"library", 'l', Takes::VALUE, "--library", [](S s, A, A v) { addLibrary(s, v); }},
    // ld accepts a group inside a group as one group.
    {"start-group", '(', Takes::NOTHING, nullptr,
     [](S s, A, A) {
         if (s.group_depth++ == 0) s.elf.inputs.push_back({ElfLinkInput::GROUP_START, {}});
     }},
    {"end-group", ')', Takes::NOTHING, nullptr,
     [](S s, A, A) {
         if (s.group_depth == 0) {
             say("group ended before it began (--help for usage)");
             fatal();
         }
         if (--s.group_depth == 0) s.elf.inputs.push_back({ElfLinkInput::GROUP_END, {}});
     }},
    {"plugin", 0, Takes::VALUE, "-plugin",
     [](S s, A, A v) {
         s.elf.lto_plugin = true;
         s.elf.plugin_path = v;
     }},
    {"plugin-opt", 0, Takes::VALUE, "-plugin-opt", [](S s, A, A v) { s.elf.plugin_options.push_back(v); }},
    {"Map", 0, Takes::VALUE, "-Map", [](S s, A, A v) { s.elf.map_path = v; }},
    {nullptr, 'M', Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.map_path = "-"; }},
    {"cref", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.cref = true; }},
    {"undefined", 'u', Takes::VALUE, "--undefined", [](S s, A, A v) { s.elf.undefined.push_back(v); }},
    {"entry", 'e', Takes::VALUE, "--entry", [](S s, A, A v) { s.elf.entry = v; }},
    {"defsym", 0, Takes::VALUE, "--defsym", [](S s, A, A v) { defineSymbol(s, v); }},
    {"wrap", 0, Takes::VALUE, "--wrap", [](S s, A, A v) { s.elf.wraps.push_back(v); }},
    {"strip-all", 's', Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.strip_all = true; }},
    {"strip-debug", 'S', Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.strip_debug = true; }},
    {"gc-sections", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.gc_sections = true; }},
    {"no-gc-sections", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.gc_sections = false; }},
    {"print-gc-sections", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.print_gc_sections = true; }},
    {"no-print-gc-sections", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.print_gc_sections = false; }},
    {"as-needed", 0, Takes::NOTHING, nullptr, ignore},     // no shared libraries here
    {"no-as-needed", 0, Takes::NOTHING, nullptr, ignore},
    {nullptr, 'O', Takes::VALUE, nullptr, ignore},          // ld's optimisation level changes nothing here
    {"static", 0, Takes::NOTHING, nullptr, ignore},
    {"Bstatic", 0, Takes::NOTHING, nullptr, ignore},
    {"nostdlib", 0, Takes::NOTHING, nullptr, ignore},       // only -L directories are searched anyway
    {"no-undefined", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.no_undefined = true; }},
    {"fatal-warnings", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.fatal_warnings = true; }},
    {"no-fatal-warnings", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.fatal_warnings = false; }},
    {"warn-common", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.warn_common = true; }},
    {"demangle", 0, Takes::OPTIONAL, nullptr, [](S s, A, A) { s.elf.demangle = true; }},
    {"no-demangle", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.demangle = false; }},
    {"no-warn-mismatch", 0, Takes::NOTHING, nullptr, ignore},
    {"emit-relocs", 'q', Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.emit_relocs = true; }},
    {"print-memory-usage", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.request.common.print_memory_usage = true; }},
    {"trace", 't', Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.trace = true; }},
    {"verbose", 0, Takes::OPTIONAL, nullptr,
     [](S s, A, A) {
         printVersion();
         std::printf("  using the default script of emulation %s\n", s.elf.emulation.empty() ? "avr2" : s.elf.emulation.c_str());
         s.version_printed = true;
     }},
    {nullptr, 'v', Takes::NOTHING, nullptr,
     [](S s, A, A) {
         printVersion();
         s.version_printed = true;
     }},
    {nullptr, 'V', Takes::NOTHING, nullptr,
     [](S s, A, A) {
         printVersion();
         s.version_printed = true;
     }},
    {"version", 0, Takes::NOTHING, nullptr,
     [](S, A, A) {
         printVersion();
         exitLink(0);
     }},
    {"help", 0, Takes::NOTHING, nullptr, [](S, A, A) { help(); }},
    {"relax", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.relax = true; }},
    {"no-relax", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.relax = false; }},
    // The avr emulation's own options: the flash size relaxation lets rjmp wrap around in
    // (the relocations' wrap-around is the architecture's, as ld decides it).
    {"pmem-wrap-around", 0, Takes::VALUE, nullptr,
     [](S s, A, A v) {
         static const std::pair<const char*, uint32_t> sizes[] = {{"8k", 8192}, {"16k", 16384}, {"32k", 32768}, {"64k", 65536}};
         for (const auto& [text, size] : sizes) {
             std::string upper = text;
             upper.back() = 'K';
             if (v == text || v == upper) {
                 s.elf.pmem_wrap_around = size;
                 return;
             }
         }
         say("use the --help option for usage information");
         fatal();
     }},
    {"no-call-ret-replacement", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.call_ret_replacement = false; }},
    {"script", 'T', Takes::VALUE, "--script",
     [](S s, A arg, A v) {
         // Read as ld reads it (here, with the -L directories given so far): a script that
         // cannot be read or parsed is reported where it fails.
         const elf::ScriptOpener open = elf::scriptFileOpener(s.elf.library_dirs);
         std::string shown, text, message;
         if (!open(v, shown, text, message)) {
             say("cannot open linker script file %s: %s", v.c_str(), message.c_str());
             fatal();
         }
         const elf::ParsedScript script = elf::parseScript(shown, text, open);
         if (!script.error.empty()) {
             say("%s", script.error.c_str());
             fatal();
         }
         if (s.elf.script) {
             say("%s %s: one linker script only (another -T came before)", arg.c_str(), v.c_str());
             fatal();
         }
         // SEARCH_DIR adds to the -L directories where ld reads the script, after those before it.
         for (const elf::ScriptCommand& c : script.commands)
             if (c.kind == elf::ScriptCommand::SEARCH_DIR)
                 s.elf.library_dirs.insert(s.elf.library_dirs.end(), c.names.begin(), c.names.end());
         s.elf.script = std::make_shared<const elf::ParsedScript>(script);
         s.elf.script_position = s.elf.inputs.size();
     }},
    {"compress", 0, Takes::OPTIONAL, nullptr,
     [](S s, A arg, A v) {
         if (!v.empty() && v != "max") unrecognized(arg + "=" + v);
         s.request.common.compress = true;
         s.request.common.compress_max = v == "max";
     }},
    {"time-phases", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.request.common.time_phases = true; }},
    {"no-compress", 0, Takes::VALUE, "--no-compress", [](S s, A, A v) { s.elf.no_compress.push_back(v); }},
    {"compress-asm", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.compress_asm = true; }},
    {"compress-keep-lines", 0, Takes::NOTHING, nullptr, [](S s, A, A) { s.elf.compress_keep_lines = true; }},
    {"report", 0, Takes::VALUE, "--report",
     [](S s, A, A v) {
         if (!sizeReportPathValid(v)) {
             say("--report needs a file ending in .html or .json, not '%s'", v.c_str());
             fatal();
         }
         s.request.common.report_path = v;
     }},
};

// The rule and the value of an option argument at args[i]; i moves past a value taken from the
// next argument.
void applyOption(LdScan& scan, const std::vector<std::string>& args, size_t& i) {
    const std::string& arg = args[i];
    const bool two_dashes = arg.compare(0, 2, "--") == 0;
    const std::string body = arg.substr(two_dashes ? 2 : 1);
    const size_t eq = body.find('=');
    const std::string name = body.substr(0, eq);
    const std::string spelling = arg.substr(0, arg.size() - body.size() + name.size());  // without "=value"
    // A long name after one or two dashes, or its abbreviation; a single letter after one dash
    // is the letter, and so is -l<name> always (ld reads it as --library=<name>).
    const bool library_letter = !two_dashes && body.size() > 1 && body[0] == 'l';
    if ((two_dashes || body.size() > 1) && !library_letter) {
        std::string full;
        const NameMatch match = matchLongName(name, two_dashes, full);
        if (match == NameMatch::AMBIGUOUS || (two_dashes && match == NameMatch::NONE)) unrecognized(arg);
        for (const LdOptionRule& rule : ld_rules) {
            if (match != NameMatch::FOUND) break;
            if (!rule.long_name || full != rule.long_name) continue;
            if (rule.takes == Takes::NOTHING) {
                if (eq != std::string::npos) unrecognized(arg);
                rule.apply(scan, spelling, {});
                return;
            }
            if (eq != std::string::npos) {
                rule.apply(scan, spelling, body.substr(eq + 1));
                return;
            }
            if (rule.takes == Takes::OPTIONAL) {
                rule.apply(scan, spelling, {});
                return;
            }
            if (i + 1 >= args.size()) {
                if (!rule.missing_spelling || arg != rule.missing_spelling) unrecognized(arg);
                say("%s: missing argument", arg.c_str());
                say("use the --help option for usage information");
                fatal();
            }
            rule.apply(scan, spelling, args[++i]);
            return;
        }
        if (match == NameMatch::FOUND) unrecognized(arg);  // one of ld's that bkwlink does not take
    }
    for (const LdOptionRule& rule : ld_rules) {
        if (!rule.letter || body.empty() || body[0] != rule.letter) continue;
        const std::string letter = "-" + std::string(1, rule.letter);
        if (rule.takes == Takes::NOTHING) {
            if (body.size() != 1) unrecognized(arg);
            rule.apply(scan, letter, {});
            return;
        }
        if (body.size() > 1) {
            rule.apply(scan, letter, body.substr(1));
            return;
        }
        if (i + 1 >= args.size()) unrecognized(arg);
        rule.apply(scan, letter, args[++i]);
        return;
    }
    unrecognized(arg);
}

bool hasInputs(const ElfLinkOptions& elf) {
    for (const ElfLinkInput& input : elf.inputs)
        if (input.kind != ElfLinkInput::GROUP_START && input.kind != ElfLinkInput::GROUP_END) return true;
    return false;
}

}  // namespace

bool ldModeRequested(int argc, char** argv) {
    if (argc > 1 && argv[1] && std::strcmp(argv[1], "--flavor=ld") == 0) return true;
    if (argc < 1 || !argv[0]) return false;
    const std::string name = baseName(argv[0]);
    return name == "ld" || endsWith(name, "-ld");
}

std::vector<std::string> gatherLdArguments(int argc, char** argv) {
    std::vector<std::string> args;
    args.emplace_back(argc > 0 && argv[0] ? argv[0] : "ld");
    const int first = argc > 1 && argv[1] && std::strcmp(argv[1], "--flavor=ld") == 0 ? 2 : 1;
    // The walk keeps the cost linear: a file's words go on the stack ahead of what follows.
    std::vector<std::string> pending;
    for (int k = argc - 1; k >= first; --k) pending.emplace_back(argv[k]);
    int expansions = 0;
    while (!pending.empty()) {
        std::string arg = std::move(pending.back());
        pending.pop_back();
        std::string text;
        if (arg.size() < 2 || arg[0] != '@' || !readWholeFile(arg.substr(1), text)) {
            args.push_back(std::move(arg));  // ld keeps an @word it cannot read as it is
            continue;
        }
        if (++expansions > 2000) {
            std::fprintf(stderr, "%s: error: too many @-files encountered\n", args[0].c_str());
            exitLink(1);
        }
        std::vector<std::string> words = responseWords(text);
        for (auto word = words.rbegin(); word != words.rend(); ++word) pending.push_back(std::move(*word));
    }
    return args;
}

void scanLdOptions(const std::vector<std::string>& args, LinkRequest& request) {
    request.kind = LinkKind::ELF;
    ElfLinkOptions& elf = request.elf;
    elf.ld_mode = true;
    // ld links what its command line names: collect2 passes the start-up object and libraries.
    elf.no_startfiles = elf.no_default_libs = true;
    // ld demangles its messages unless collect2 runs it, which demangles them itself.
    elf.demangle = std::getenv("COLLECT_NO_DEMANGLE") == nullptr;
    LdScan scan{request, elf, false, 0, {}};
    chooseEmulation(args, elf);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') applyOption(scan, args, i);
        else addInputFile(scan, arg);
    }
    if (!hasInputs(elf)) {
        if (scan.version_printed) exitLink(0);
        say("no input files");
        fatal();
    }
    if (elf.elf_path.empty()) elf.elf_path = "a.out";
    struct stat info {};
    if (stat(elf.elf_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        say("cannot open output file %s: %s", elf.elf_path.c_str(), std::strerror(EISDIR));
        fatal();
    }
    // The compressor's listings (-D is not ld's) and any other file of the own mode's naming.
    request.common.output_base = stripExtension(elf.elf_path, false);
}
