// The text-module link: takes the driver's request into the link settings, builds the input
// list, reads every input twice (pass 0 collects, pass 1 relocates), runs the optional Code
// Compressor, checks the space and writes the outputs. Each phase is one function below.
#include "linker/text/link.h"

#include <array>
#include <cstring>
#include <deque>
#include <sys/stat.h>

#include "linker/common/diagnostics.h"
#include "linker/common/intel_hex.h"
#include "linker/common/phases.h"
#include "linker/text/areas.h"
#include "linker/text/coff.h"
#include "linker/text/compress_adapter.h"
#include "linker/text/debug.h"
#include "linker/text/eval.h"
#include "linker/text/image.h"
#include "linker/text/image_outputs.h"
#include "linker/text/inputs.h"
#include "linker/text/library.h"
#include "linker/text/map.h"
#include "linker/text/size_report.h"
#include "linker/text/records.h"
#include "linker/text/relocate.h"
#include "linker/text/settings.h"
#include "linker/text/symbols.h"

LinkSettings settings;

namespace {

// What the run itself keeps between its phases.
struct RunState {
    FileHandle hex_stream;
};
RunState run;

// ---- the phases of the run, in order ----

// The request's values into the link settings, its inputs into the input list and its
// definitions into the definition store, each in command-line order.
void takeRequest(const TextLinkRequest& request) {
    settings.output_base = request.output_base;
    settings.print_memory_usage = request.print_memory_usage;
    settings.compress = request.compress;
    settings.compress_max = request.compress_max;
    settings.diag_level = request.diag_level;
    settings.time_phases = request.time_phases;
    settings.write_hex = request.write_hex;
    settings.write_coff = request.write_coff;
    settings.library_dir = request.library_dir;
    settings.startup_name = request.startup_name;
    settings.no_default_files = request.no_default_files;
    settings.fill_value = request.fill_value;
    settings.fill_given = request.fill_given;
    settings.coff_version = request.coff_version;
    settings.debug_level = request.debug_level;
    settings.wrap_size = request.wrap_size;
    for (const std::string& name : request.inputs) appendInput(name, INPUT_USER);
    for (const std::string& text : request.base_definitions) addBaseDefinition(text, false);
    for (const std::string& text : request.global_definitions) addGlobalDefinition(text);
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

}  // namespace

// The phase names are what --time-phases prints; the driver's "read inputs" goes on here
// with the library selection.
int runTextLink(const TextLinkRequest& request) {
    takeRequest(request);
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
    if (!request.report_path.empty() && diag.error_count == 0) {
        beginPhase("size report");
        SizeReport report;
        fillTextSizeReport(report);
        writeSizeReport(report, request.report_path);
    }
    return diag.error_count ? 1 : 0;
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
