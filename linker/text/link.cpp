// The link run: gathers the arguments, scans the options into the link settings, builds the
// input list, reads every input twice (pass 0 collects, pass 1 relocates), runs the optional
// Code Compressor, checks the space and writes the outputs. Each phase is one function below.
#include "linker/text/link.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>

#include "linker/text/coff.h"
#include "linker/text/debug.h"
#include "linker/driver/elf_options.h"
#include "linker/text/areas.h"
#include "linker/driver/arguments.h"
#include "linker/text/eval.h"
#include "linker/common/intel_hex.h"
#include "linker/text/image.h"
#include "linker/text/inputs.h"
#include "linker/text/library.h"
#include "linker/text/map.h"
#include "linker/common/memory_usage.h"
#include "linker/driver/phases.h"
#include "linker/driver/version.h"
#include "linker/text/records.h"
#include "linker/text/relocate.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"
#include "linker/text/compress_adapter.h"

LinkSettings settings;

namespace {

// What the run itself keeps between its phases.
struct RunState {
    FileHandle hex_stream;
};
RunState run;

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
    "  --compress=max         the Code Compressor's strong mode (implies -O)",
    "  --mcu=<device>         link avr-gcc ELF objects for the device, with its start-up",
    "                         object and libraries (ELF input alone links without them)",
    "  --gc-sections          drop the sections nothing reaches",
    "  --elf                  also write <file>.elf",
    "  --no-startfiles        leave out the start-up object",
    "  --no-default-libs      leave out the default libraries",
    "  --undefined=<symbol>   treat symbol as undefined, pulling it from the archives",
    "  --defsym=<symbol>=<expression>  define an absolute symbol (numbers and symbols, + and -)",
    "  --section-start=<section>=<address>  place an output section (also --Ttext=, --Tdata=, --Tbss=)",
    "  --wrap=<symbol>        references to symbol go to __wrap_<symbol>, __real_<symbol> to it",
    "  -O, --compress=max     the Code Compressor over the linked code, as above",
};

[[noreturn]] void usage() {
    for (const char* line : usage_lines) std::printf("%s\n", line);
    exitLink(1);
}

[[noreturn]] void help() {
    for (const char* line : usage_lines) std::printf("%s\n", line);
    for (const char* line : extension_lines) std::printf("%s\n", line);
    exitLink(0);
}

// A long option; anything else after "--" is unknown, like an unknown letter.
void longOption(const std::string& arg) {
    if (arg == "--help") help();
    if (arg == "--version") {
        std::printf("bkwlink %s\n", BKW_VERSION);
        exitLink(0);
    }
    if (arg == "--print-memory-usage") {
        settings.print_memory_usage = true;
        return;
    }
    if (arg == "--time-phases") {
        settings.time_phases = true;
        return;
    }
    if (arg == "--compress=max") {
        settings.compress = settings.compress_max = true;
        return;
    }
    usage();
}

// strtol would skip leading white space; a number here starts at once or there is none.
long readLong(const std::string& text, int base) {
    return std::isspace(uint8_t(text.c_str()[0])) ? 0 : std::strtol(text.c_str(), nullptr, base);
}

// Decimal with optional sign up to the first non-digit; no digits give 0.
int attachedDecimal(const std::string& text) { return int(readLong(text, 10)); }

void addInputFile(const std::string& name) {
    appendInput(name, INPUT_USER);
    if (settings.output_base.empty()) settings.output_base = stripExtension(name, true);
}

void selectOutputFormat(const std::string& word) {
    if (word == "intelhex") {
        settings.write_hex = true;
        settings.write_coff = false;
    } else if (word == "coff") {
        settings.write_hex = false;
        settings.write_coff = true;
    } else if (word == "ihx_coff") {
        settings.write_hex = settings.write_coff = true;
    } else if (word == "mots19") {
        reportError("Motorola S19 output not supported for AVR");
        exitLink(1);
    } else {
        reportError("unknown output format: %s", word.c_str());
        usage();
    }
}

// ---- the phases of the run, in order ----

void prepareProcess() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 128) {
        limit.rlim_cur = limit.rlim_max < 128 ? limit.rlim_max : 128;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (const char* dir = std::getenv("BKW_LIB")) settings.library_dir = dir;
}

void scanOptions(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            addInputFile(arg);
            continue;
        }
        if (arg.size() > 2 && arg[1] == '-') {
            longOption(arg);
            continue;
        }
        const char letter = arg.size() > 1 ? arg[1] : '\0';
        const std::string attached = arg.size() > 2 ? arg.substr(2) : std::string();
        auto value = [&]() -> std::string {
            if (!attached.empty()) return attached;
            if (i + 1 >= args.size()) {
                reportError("option '%s' needs a value", arg.c_str());
                usage();
            }
            return args[++i];
        };
        switch (letter) {
        case 'b': addBaseDefinition(value(), false); break;
        case 'd': addGlobalDefinition(value()); break;
        case 'D': ++settings.diag_level; break;
        case 'e':
            if (arg != "-elim" && arg.rfind("-elim:", 0) != 0) usage();
            break;
        case 'f': selectOutputFormat(value()); break;
        case 'F':
            settings.fill_value = int32_t(readLong(value(), 0));
            settings.fill_given = true;
            break;
        case 'g': settings.debug_level = arg.size() > 2 ? attachedDecimal(attached) : 1; break;
        case 'l': addInputFile("lib" + attached + ".a"); break;
        case 'L': settings.library_dir = value(); break;
        case 'm': break;
        case 'o': settings.output_base = stripExtension(value(), false); break;
        case 'O': settings.compress = true; break;
        case 'R': ++settings.no_default_files; break;
        case 'S': settings.coff_version = attachedDecimal(attached); break;
        case 'u': settings.startup_name = value(); break;
        case 'W': settings.wrap_size = 8192; break;
        default: usage();
        }
    }
}

std::string locateStartupModule() {
    const std::string& name = settings.startup_name;
    const bool plain = !name.empty() && name[0] != '\\' && name[0] != '/' && name[0] != '.' &&
                       !(name.size() > 1 && name[1] == ':');
    std::string path = !settings.library_dir.empty() && plain ? settings.library_dir + name : name;
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        setMessageContext(nullptr);
        reportError("cannot open library file '%s'", path.c_str());
        exitLink(1);
    }
    return path;
}

void completeInputList() {
    // On this platform the separator is '/', and a directory that lacks one gets one.
    std::string& dir = settings.library_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (settings.no_default_files == 0) {
        prependInput(locateStartupModule(), INPUT_STARTUP);
        appendInput("libcAVR.a", INPUT_USER);
    }
}

void classifyInputFiles() {
    if (input_list.head) classifyInputs();
}

void openOutputs() {
    if (settings.write_hex) run.hex_stream.reset(openImageOutput(settings.output_base, "hex", "w"));
    if (settings.write_coff) coffOpen(settings.output_base);
}

// ---- record dispatch: which handler takes a record letter in which pass ----

void baseDefinitionRecord() {
    if (getNonBlank() == 'b') addBaseDefinition(reader.pos, true);
}

struct RecordHandlers {
    void (*pass0)() = nullptr;
    void (*pass1)() = nullptr;
};

constexpr auto makeDispatchTable() {
    std::array<RecordHandlers, 128> table{};
    table['H'] = {moduleHeader, selectNextModule};
    table['M'] = {moduleName, nullptr};
    table['A'] = {areaRecord, nullptr};
    table['S'] = {symbolRecord, nullptr};
    table['T'] = {nullptr, textRecord};
    table['R'] = {nullptr, relocationRecord};
    table['P'] = {nullptr, pagingRecord};
    table['d'] = {debugRecord, nullptr};
    table['!'] = {baseDefinitionRecord, nullptr};
    return table;
}
constexpr auto dispatch_table = makeDispatchTable();

void dispatchRecord(int pass) {
    int c = getNonBlankOrEnd();
    if (c == 'X' || c == 'D' || c == 'Q') {
        radixRecord(c);  // both passes: pass 1 reads the values again
        return;
    }
    if (c <= 0 || c >= int(dispatch_table.size())) return;
    const RecordHandlers& handlers = dispatch_table[size_t(c)];
    if (void (*handler)() = pass == 0 ? handlers.pass0 : handlers.pass1) handler();
}

void readPass(int pass) {
    startReading(input_list.head);
    while (nextLine()) dispatchRecord(pass);
}

void createImage() {
    if (settings.image_size == 0) {
        uint64_t rounded = (uint64_t(settings.flash_top) + 0xFFFF) & ~uint64_t(0xFFFF);
        uint64_t size = rounded + 100;
        if (size > IMAGE_SIZE_LIMIT) {
            // No AVR has that much flash; refuse rather than allocate gigabytes.
            reportError("flash top %#x is beyond the program memory of the device", settings.flash_top);
            exitLink(1);
        }
        settings.image_size = uint32_t(size);
    } else if (settings.image_size > IMAGE_SIZE_LIMIT) {
        reportError("flash top %#x is beyond the program memory of the device", settings.flash_top);
        exitLink(1);
    }
    createCodeImage(settings.fill_value, settings.image_size);
}

void stopIfErrors() {
    if (diag.error_count != 0) exitLink(1);
}

void checkSpace() {
    uint32_t text_end = 0xFFFF;
    findSymbolValue("__text_end", text_end);
    // The flash top is the last usable byte; __text_end is the first byte after the text.
    if (uint64_t(text_end) > uint64_t(settings.flash_top) + 1) {
        reportError("Not enough space in %s. Total of %d bytes needed.", "FLASH", int(text_end));
        exitLink(1);
    }
    const uint32_t span = settings.flash_top - settings.flash_base;
    const uint32_t percent = span ? (text_end - settings.flash_base) * 100u / span : 100u;
    std::fprintf(stderr, "Device %d%% full.\n", int(percent));
    if (settings.print_memory_usage) printMemoryUsage(stderr, linkedMemoryUse());
}

void writeOutputs() {
    writeMapFile("mp");
    if (settings.write_coff) coffPrepare();
    // The debug file's walk also feeds the COFF symbol tables, between these two steps.
    if (settings.debug_level != 0) writeDebugFile();
    if (settings.write_coff) coffComplete();
    if (relocation.eeprom_stream) {
        writeEndRecord(relocation.eeprom_stream.get());
        closeOutput(relocation.eeprom_stream, settings.output_base + ".eep");
    }
    if (settings.write_hex) writeFlashFile(run.hex_stream.get());
    closeOutput(run.hex_stream, settings.output_base + ".hex");
}

// The phase names are what --time-phases prints.
int runLink(int argc, char** argv) {
    beginPhase("options");
    prepareProcess();
    const std::vector<std::string> args = gatherArguments(argc, argv);
    // Every input into memory (the test for an ELF link reads them), the option scan and
    // the library selection.
    beginPhase("read inputs");
    if (int status = 0; runElfLinkIfWanted(args, status)) return status;  // avr-gcc ELF input
    scanOptions(args);
    completeInputList();
    classifyInputFiles();
    beginPhase("open outputs");
    openOutputs();

    beginPhase("pass 0");
    readPass(0);
    // Symbols and areas are all known: definitions, placement and the image come next.
    beginPhase("placement");
    applyGlobalDefinitions();
    applyBaseDefinitions();
    linkAreas();
    createImage();
    reportUndefined(stderr);

    beginPhase("pass 1");
    readPass(1);
    // Every byte is in the image; from here the code may only shrink.
    beginPhase("compressor");
    runCodeCompressor();
    stopIfErrors();
    checkSpace();
    beginPhase("write outputs");
    writeOutputs();
    return diag.error_count ? 1 : 0;
}

}  // namespace

int linkMain(int argc, char** argv) {
    if (argc > 0 && argv[0]) diag.program_name = argv[0];
    int status;
    try {
        status = runLink(argc, argv);
    } catch (const LinkExit& exit) {
        status = exit.status;
    } catch (const std::bad_alloc&) {
        // Containers run out of memory as xalloc does: the same stop, temporaries removed.
        reportOutOfMemory();
        status = 1;
    }
    beginPhase("finish");  // streams flushed and closed, temporaries removed
    status = finishLink(status);
    reportPhaseTimes(stderr, settings.time_phases);
    return status;
}

// Each concern keeps its run state in one record; a fresh record is a fresh run.
void resetLinkState() {
    run = RunState{};
    settings = LinkSettings{};
    input_list = InputList{};
    reader = Reader{};
    startReading(nullptr);  // the fresh record's position points into its own line
    module_list = ModuleList{};
    symbol_table = SymbolTable{};
    area_list = AreaList{};
    resetDefinitions();
    relocation = RelocationState{};
    resetCodeImage();
    resetLibraries();
    resetDebug();
    resetCoff();
    resetTextCompression();
    diag.error_count = 0;
    diag.line_count = 0;  // messages before the first input carry line 0, as in a new process
    setMessageContext(nullptr);
}
