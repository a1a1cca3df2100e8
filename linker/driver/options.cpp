// The option scan: one walk over the arguments for either kind of link, one table of options
// with the kinds of link that accept each. The classic letters of a text link take anything
// after the letter; an ELF link's short options are spelled exactly, as ld's.
#include "linker/driver/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "linker/common/diagnostics.h"
#include "linker/common/size_report.h"
#include "linker/driver/version.h"
#include "linker/elf/script_parser.h"
#include "linker/text/inputs.h"

namespace {

const char* const usage_lines[] = {
    "Usage: [options] file [file ...] [-l<f>]",
    "  -btext: expression",
    "  -bdata: expression",
    "  -b<name>: expression",
    "  -d   global symbol = expression",
    "  -F<pat>: (AVR|K8Q) fill unused memory with <pat>",
    "  -f<format>: -fmots19 | -fintelhex | -fcoff | -fihx_coff",
    "  -L<dir> library search path",
    "  -l<f> Search library archive lib<f>.a",
    "  -m   Generate map file as <file>.mp",
    "  -o<file> Name output file",
    "  -R   do not link in startup or library file",
    "  @<file> Obtain options from file",
    "  -Sx  Atmel Studio COFF version",
    "   S0: Studio 3.x; S1: Stduio 4.0 - 4.05; S2: Studio 4.06+",
};

// The long options: the one place for what this linker adds to its classic command line.
const char* const extension_lines[] = {
    "Extensions:",
    "  --help                 print this text and exit",
    "  --version              print the version and exit",
    "  --print-memory-usage   after the link, the bytes used in flash, RAM and EEPROM",
    "  --time-phases          at the end, each phase's time and share on standard error",
    "  --report=<file>        where the flash, RAM and EEPROM go, before and after the Code",
    "                         Compressor: a page (<file>.html) or JSON (<file>.json)",
    "  --compress=max         the Code Compressor's strong mode (implies -O)",
    "  --mcu=<device>         link avr-gcc ELF objects for the device, with its start-up",
    "                         object and libraries (ELF input alone links without them)",
    "                         An ELF link takes -o, -l, -L (adds a directory), -m, -O, -D",
    "                         and the long options here.",
    "  --gc-sections          drop the sections nothing reaches",
    "  --relax                shorten calls and jumps where they reach, as avr-gcc -mrelax",
    "  --pmem-wrap-around=<n>k  with --relax, rjmp may wrap around flash of n KB (8, 16, 32, 64)",
    "  --elf                  also write <file>.elf",
    "  --strip-all            <file>.elf without symbols nor debugging sections (ld's -s)",
    "  --strip-debug          <file>.elf without debugging sections (ld's -S)",
    "  --emit-relocs          <file>.elf keeps the relocations (ld's -q)",
    "  --no-startfiles        leave out the start-up object",
    "  --no-default-libs      leave out the default libraries",
    "  --undefined=<symbol>   treat symbol as undefined, pulling it from the archives",
    "  --defsym=<symbol>=<expression>  define an absolute symbol (numbers and symbols, + and -)",
    "  --section-start=<section>=<address>  place an output section (also --Ttext=, --Tdata=, --Tbss=)",
    "  --script=<file>        lay the link out by a GNU ld linker script",
    "  --wrap=<symbol>        references to symbol go to __wrap_<symbol>, __real_<symbol> to it",
    "  --Map=<file>           also write GNU ld's map to file (- for standard output)",
    "  --cref                 with --Map, the cross-reference table",
    "  --plugin=<path>        GCC's LTO plugin for -flto objects (default: avr-gcc's)",
    "  -O, --compress=max     the Code Compressor over the linked code, as above",
    "                         It leaves assembler objects and functions with cycle-exact",
    "                         delays as linked, and whatever a glob names:",
    "  --no-compress=<glob>   functions, object files or archive members, input sections",
    "  --compress-asm         let the Code Compressor change assembler objects too",
    "  --compress-keep-lines  keep each source line's code whole, for the debugger",
};

[[noreturn]] void usage() {
    for (const char* line : usage_lines) std::printf("%s\n", line);
    exitLink(1);
}

// ---- the scan's state and the kinds of link ----

enum : unsigned { IN_TEXT = 1, IN_ELF = 2, IN_BOTH = IN_TEXT | IN_ELF };

struct Scan {
    LinkRequest& request;
    bool refused = false;  // an ELF link's option error: reported, and the link does not run

    bool elf() const { return request.kind == LinkKind::ELF; }
    CommonLinkRequest& common() { return request.common; }
    TextLinkOptions& text() { return request.text; }
    ElfLinkOptions& elf_part() { return request.elf; }

    // An option this kind of link does not take.
    void refuse(const std::string& arg) {
        if (!elf()) usage();
        reportError("option '%s' is not available in an ELF link (--mcu or ELF input)", arg.c_str());
        refused = true;
    }
    void missingValue(const std::string& arg) {
        if (!elf()) {
            reportError("option '%s' needs a value", arg.c_str());
            usage();
        }
        reportError("option %s needs a value", arg.c_str());
        refused = true;
    }
};

// ---- what each option does ----

// strtol would skip leading white space; a number here starts at once or there is none.
long readLong(const std::string& text, int base) {
    return std::isspace(uint8_t(text.c_str()[0])) ? 0 : std::strtol(text.c_str(), nullptr, base);
}

// Decimal with optional sign up to the first non-digit; no digits give 0.
int attachedDecimal(const std::string& text) { return int(readLong(text, 10)); }

// The first input names the outputs unless -o did: up to its first dot in a text link, its
// last in an ELF link.
void addTextInput(Scan& scan, const std::string& name) {
    scan.text().inputs.push_back(name);
    if (scan.common().output_base.empty()) scan.common().output_base = stripExtension(name, true);
}

void addElfInput(Scan& scan, const std::string& name) {
    scan.elf_part().inputs.push_back({ElfLinkInput::FILE_NAME, name});
    if (scan.common().output_base.empty()) scan.common().output_base = stripExtension(name, false);
}

void selectOutputFormat(Scan& scan, const std::string& word) {
    TextLinkOptions& text = scan.text();
    if (word == "intelhex") {
        text.write_hex = true;
        text.write_coff = false;
    } else if (word == "coff") {
        text.write_hex = false;
        text.write_coff = true;
    } else if (word == "ihx_coff") {
        text.write_hex = text.write_coff = true;
    } else if (word == "mots19") {
        reportError("Motorola S19 output not supported for AVR");
        exitLink(1);
    } else {
        reportError("unknown output format: %s", word.c_str());
        usage();
    }
}

// ld reads a section start as hexadecimal, with or without "0x".
bool parseHexAddress(const std::string& text, uint32_t& address) {
    size_t pos = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ? 2 : 0;
    if (pos == text.size()) return false;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu) return false;
    }
    address = uint32_t(value);
    return true;
}

// --section-start=<section>=<address>, or --T<section>=<address> for .text, .data, .bss.
void sectionStart(Scan& scan, const std::string& arg) {
    std::string section, address_text;
    if (arg[2] == 's') {
        const std::string text = arg.substr(16);
        const size_t eq = text.rfind('=');
        if (eq != std::string::npos && eq > 0) {
            section = text.substr(0, eq);
            address_text = text.substr(eq + 1);
        }
    } else {
        const size_t eq = arg.find('=');
        section.assign(1, '.').append(arg, 3, eq - 3);
        address_text = arg.substr(eq + 1);
    }
    uint32_t address = 0;
    if (section.empty() || !parseHexAddress(address_text, address)) {
        reportError("%s needs a section and a hexadecimal address, as in --section-start=.text=0x7000", arg.c_str());
        scan.refused = true;
    } else {
        scan.elf_part().section_starts.emplace_back(section, address);
    }
}

void selectReport(Scan& scan, const std::string& path) {
    if (sizeReportPathValid(path)) {
        scan.common().report_path = path;
        return;
    }
    reportError("--report needs a file ending in .html or .json, not '%s'", path.c_str());
    if (!scan.elf()) exitLink(1);
    scan.refused = true;
}

// --script=<file>: read and parsed at once, as ld reads -T (INCLUDE from the -L directories
// given so far).
void readScript(Scan& scan, const std::string& path) {
    const elf::ScriptOpener open = elf::scriptFileOpener(scan.elf_part().library_dirs);
    std::string shown, text, message;
    if (!open(path, shown, text, message)) {
        reportError("cannot open linker script file %s: %s", path.c_str(), message.c_str());
        scan.refused = true;
        return;
    }
    const elf::ParsedScript script = elf::parseScript(shown, text, open);
    if (!script.error.empty()) {
        reportError("%s", script.error.c_str());
        scan.refused = true;
    } else if (scan.elf_part().script) {
        reportError("--script=%s: one linker script only", path.c_str());
        scan.refused = true;
    } else {
        for (const elf::ScriptCommand& c : script.commands)
            if (c.kind == elf::ScriptCommand::SEARCH_DIR)
                scan.elf_part().library_dirs.insert(scan.elf_part().library_dirs.end(), c.names.begin(), c.names.end());
        scan.elf_part().script = std::make_shared<const elf::ParsedScript>(script);
    }
}

void defineSymbol(Scan& scan, const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == text.size()) {
        reportError("--defsym needs <symbol>=<expression>, not '%s'", text.c_str());
        scan.refused = true;
    } else {
        scan.elf_part().defsyms.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    }
}

[[noreturn]] void help(Scan& scan) {
    for (const char* line : usage_lines) std::printf("%s\n", line);
    for (const char* line : extension_lines) std::printf("%s\n", line);
    exitLink(scan.refused ? 1 : 0);  // an ELF link may have reported an option already
}

// ---- the table ----

// How a spelling matches an argument, and where the value comes from.
enum class Form {
    EXACT,          // the argument is the spelling
    ATTACHED,       // the argument starts with it; the value is the rest, maybe empty
    ATTACHED_SOME,  // as ATTACHED, with at least one character of value
    VALUE,          // the rest, or when there is none the next argument
};

struct OptionRule {
    const char* spelling;
    Form form;
    unsigned kinds;  // IN_TEXT, IN_ELF
    void (*apply)(Scan& scan, const std::string& arg, const std::string& value);
};

using S = Scan&;
using A = const std::string&;

// The first rule that matches and is for the kind of link is taken; an argument that none
// matches is refused. A spelling that means something else in the other kind has a rule for each.
const OptionRule option_rules[] = {
    // Both kinds.
    {"--help", Form::EXACT, IN_BOTH, [](S s, A, A) { help(s); }},
    {"--print-memory-usage", Form::EXACT, IN_BOTH, [](S s, A, A) { s.common().print_memory_usage = true; }},
    {"--time-phases", Form::EXACT, IN_BOTH, [](S s, A, A) { s.common().time_phases = true; }},
    {"--report=", Form::ATTACHED, IN_BOTH, [](S s, A, A v) { selectReport(s, v); }},
    {"--compress=max", Form::EXACT, IN_BOTH, [](S s, A, A) { s.common().compress = s.common().compress_max = true; }},
    {"--version", Form::EXACT, IN_BOTH,
     [](S s, A, A) {
         std::printf("bkwlink %s\n", BKW_VERSION);
         exitLink(s.refused ? 1 : 0);
     }},
    // The text link's classic letters.
    {"-b", Form::VALUE, IN_TEXT, [](S s, A, A v) { s.text().base_definitions.push_back(v); }},
    {"-d", Form::VALUE, IN_TEXT, [](S s, A, A v) { s.text().global_definitions.push_back(v); }},
    {"-D", Form::ATTACHED, IN_TEXT, [](S s, A, A) { ++s.common().diag_level; }},
    {"-e", Form::ATTACHED, IN_TEXT,
     [](S s, A arg, A) {
         if (arg != "-elim" && arg.rfind("-elim:", 0) != 0) s.refuse(arg);
     }},
    {"-f", Form::VALUE, IN_TEXT, [](S s, A, A v) { selectOutputFormat(s, v); }},
    {"-F", Form::VALUE, IN_TEXT,
     [](S s, A, A v) {
         s.text().fill_value = int32_t(readLong(v, 0));
         s.text().fill_given = true;
     }},
    {"-g", Form::ATTACHED, IN_TEXT, [](S s, A, A v) { s.text().debug_level = v.empty() ? 1 : attachedDecimal(v); }},
    {"-l", Form::ATTACHED, IN_TEXT, [](S s, A, A v) { addTextInput(s, "lib" + v + ".a"); }},
    {"-L", Form::VALUE, IN_TEXT, [](S s, A, A v) { s.text().library_dir = v; }},  // the last one counts
    {"-m", Form::ATTACHED, IN_TEXT, [](S, A, A) {}},
    {"-o", Form::VALUE, IN_TEXT, [](S s, A, A v) { s.common().output_base = stripExtension(v, false); }},
    {"-O", Form::ATTACHED, IN_TEXT, [](S s, A, A) { s.common().compress = true; }},
    {"-R", Form::ATTACHED, IN_TEXT, [](S s, A, A) { ++s.text().no_default_files; }},
    {"-S", Form::ATTACHED, IN_TEXT, [](S s, A, A v) { s.text().coff_version = attachedDecimal(v); }},
    {"-u", Form::VALUE, IN_TEXT, [](S s, A, A v) { s.text().startup_name = v; }},
    {"-W", Form::ATTACHED, IN_TEXT, [](S s, A, A) { s.text().wrap_size = 8192; }},
    // The ELF link: ld's options as long options, and the short ones spelled exactly.
    {"--mcu=", Form::ATTACHED, IN_ELF, [](S s, A, A v) {
         if (v.empty()) {
             reportError("--mcu needs a device name");
             s.refused = true;
         } else {
             s.elf_part().mcu = v;
         }
     }},
    {"--gc-sections", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().gc_sections = true; }},
    {"--relax", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().relax = true; }},
    {"--pmem-wrap-around=", Form::ATTACHED, IN_ELF,
     [](S s, A, A v) {
         for (const uint32_t size : {8u, 16u, 32u, 64u})
             if (v == std::to_string(size) + "k" || v == std::to_string(size) + "K") {
                 s.elf_part().pmem_wrap_around = size * 1024;
                 return;
             }
         reportError("--pmem-wrap-around takes 8k, 16k, 32k or 64k");
         s.refused = true;
     }},
    {"--strip-all", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().strip_all = true; }},
    {"--strip-debug", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().strip_debug = true; }},
    {"--emit-relocs", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().emit_relocs = true; }},
    {"--undefined=", Form::ATTACHED, IN_ELF, [](S s, A, A v) { s.elf_part().undefined.push_back(v); }},
    {"--wrap=", Form::ATTACHED_SOME, IN_ELF, [](S s, A, A v) { s.elf_part().wraps.push_back(v); }},
    {"--Map=", Form::ATTACHED_SOME, IN_ELF, [](S s, A, A v) { s.elf_part().map_path = v; }},
    {"--cref", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().cref = true; }},
    {"--plugin=", Form::ATTACHED_SOME, IN_ELF, [](S s, A, A v) { s.elf_part().plugin_path = v; }},
    {"--section-start=", Form::ATTACHED, IN_ELF, [](S s, A arg, A) { sectionStart(s, arg); }},
    {"--Ttext=", Form::ATTACHED, IN_ELF, [](S s, A arg, A) { sectionStart(s, arg); }},
    {"--Tdata=", Form::ATTACHED, IN_ELF, [](S s, A arg, A) { sectionStart(s, arg); }},
    {"--Tbss=", Form::ATTACHED, IN_ELF, [](S s, A arg, A) { sectionStart(s, arg); }},
    {"--defsym=", Form::ATTACHED, IN_ELF, [](S s, A, A v) { defineSymbol(s, v); }},
    {"--script=", Form::ATTACHED_SOME, IN_ELF, [](S s, A, A v) { readScript(s, v); }},
    {"--no-startfiles", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().no_startfiles = true; }},
    {"--no-default-libs", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().no_default_libs = true; }},
    {"--elf", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().write_elf = true; }},
    {"--no-compress=", Form::ATTACHED_SOME, IN_ELF, [](S s, A, A v) { s.elf_part().no_compress.push_back(v); }},
    {"--compress-asm", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().compress_asm = true; }},
    {"--compress-keep-lines", Form::EXACT, IN_ELF, [](S s, A, A) { s.elf_part().compress_keep_lines = true; }},
    {"-O", Form::EXACT, IN_ELF, [](S s, A, A) { s.common().compress = true; }},
    {"-D", Form::EXACT, IN_ELF, [](S s, A, A) { ++s.common().diag_level; }},
    {"-m", Form::EXACT, IN_ELF, [](S, A, A) {}},  // the map is always written
    {"-o", Form::VALUE, IN_ELF,
     [](S s, A, A v) {
         s.common().output_base = stripExtension(v, false);
         // "-o app.elf" asks for the executable by its name.
         if (v.size() > 4 && v.compare(v.size() - 4, 4, ".elf") == 0 && s.common().output_base + ".elf" == v)
             s.elf_part().write_elf = true;
     }},
    {"-L", Form::VALUE, IN_ELF, [](S s, A, A v) { s.elf_part().library_dirs.push_back(v); }},  // each one adds
    {"-l", Form::ATTACHED_SOME, IN_ELF,
     [](S s, A, A v) {
         ElfLinkInput library;
         library.kind = ElfLinkInput::LIBRARY;
         library.name = v;
         s.elf_part().inputs.push_back(std::move(library));
     }},
};

bool matches(const OptionRule& rule, const std::string& arg) {
    const size_t length = std::strlen(rule.spelling);
    if (rule.form == Form::EXACT) return arg == rule.spelling;
    if (arg.compare(0, length, rule.spelling) != 0) return false;
    return rule.form != Form::ATTACHED_SOME || arg.size() > length;
}

// Input kinds by their first bytes: ELF ("\x7fELF") or GNU ar ("!<arch>\n"); a thin archive
// ("!<thin>\n") too, so that the ELF link's reader says what it is.
bool looksLikeElfInput(const std::string& path) {
    const std::string* bytes = prereadFile(path);
    if (!bytes) return false;
    const size_t got = std::min<size_t>(bytes->size(), 8);
    const char* head = bytes->data();
    if (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
    return got == 8 && (std::memcmp(head, "!<arch>\n", 8) == 0 || std::memcmp(head, "!<thin>\n", 8) == 0);
}

}  // namespace

LinkKind decideLinkKind(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].rfind("--mcu=", 0) == 0) return LinkKind::ELF;
    std::vector<std::string> candidates;
    for (size_t i = 1; i < args.size(); ++i)
        if (!args[i].empty() && args[i][0] != '-') candidates.push_back(args[i]);
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Past the first, a text link reads them all: at once, where the system lets it.
        if (i == 1) prereadFiles({candidates.begin() + 1, candidates.end()});
        if (looksLikeElfInput(candidates[i])) return LinkKind::ELF;
    }
    return LinkKind::TEXT;
}

void scanLinkOptions(const std::vector<std::string>& args, LinkRequest& request) {
    Scan scan{request};
    const unsigned kind = scan.elf() ? IN_ELF : IN_TEXT;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A text link takes an empty argument for a file name, an ELF link refuses it.
        if (scan.elf() ? !arg.empty() && arg[0] != '-' : arg.empty() || arg[0] != '-') {
            if (scan.elf()) addElfInput(scan, arg);
            else addTextInput(scan, arg);
            continue;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : option_rules)
            if ((candidate.kinds & kind) && matches(candidate, arg)) {
                rule = &candidate;
                break;
            }
        if (!rule) {
            scan.refuse(arg);
            continue;
        }
        std::string value;
        if (rule->form != Form::EXACT) value = arg.substr(std::strlen(rule->spelling));
        if (rule->form == Form::VALUE && value.empty()) {
            if (i + 1 >= args.size()) {
                scan.missingValue(arg);
                continue;
            }
            value = args[++i];
        }
        rule->apply(scan, arg, value);
    }
    if (!scan.elf()) return;
    if (scan.refused) exitLink(1);
    if (request.common.output_base.empty()) request.common.output_base.assign(1, 'a');  // as ld's a.out
    if (request.elf.mcu.empty()) {
        // ELF input without a device: only what the command line names.
        request.elf.no_startfiles = true;
        request.elf.no_default_libs = true;
    }
}
