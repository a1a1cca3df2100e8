// The ELF link (see link.h) as a list of passes over one LinkContext (context.h), each pass in
// the file named for what it owns: inputs and archive members (inputs), symbol resolution
// (resolve), the script (script), layout, orphans, symbols, string merging (merge), garbage
// collection (gc), linker stubs (stub_section), relocation (relocate), the Code Compressor
// (compress_adapter) and the outputs (outputs, map, debug_sections, stabs). This file is the
// order of the passes, one phase each for --time-phases.
#include "linker/elf/link.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/common/phases.h"
#include "linker/common/size_report.h"
#include "linker/elf/compress_adapter.h"
#include "linker/elf/context.h"
#include "linker/elf/gc.h"
#include "linker/elf/inputs.h"
#include "linker/elf/layout.h"
#include "linker/elf/ld_map.h"
#include "linker/elf/map.h"
#include "linker/elf/merge.h"
#include "linker/elf/orphans.h"
#include "linker/elf/outputs.h"
#include "linker/elf/provisional.h"
#include "linker/elf/region_usage.h"
#include "linker/elf/relax.h"
#include "linker/elf/relocate.h"
#include "linker/elf/script_link.h"
#include "linker/elf/size_report.h"
#include "linker/elf/stabs.h"
#include "linker/elf/stub_section.h"
#include "linker/elf/symbols.h"
#include "linker/elf/target.h"
#include "util/process_end.h"

namespace elf {

namespace {

// ---- the phases ----

// The device, --defsym's and --undefined's symbols, then every input with the archive
// members it pulls, each object's symbols resolved as it is loaded.
bool readInputs(LinkContext& link) {
    if (!selectDevice(link)) return false;
    startCommandLineSymbols(link);
    if (link.options.script && !startScriptLink(link)) return false;
    return loadInputs(link);
}

// Input sections to the script's output sections, the linker stubs' section among them.
bool assignInputSections(LinkContext& link) {
    // With a script the stub section is always there, as ld's (empty where no stubs are made).
    if (link.stubs.enabled || scriptedLink(link)) addStubSection(link);
    if (scriptedLink(link)) assignScriptSections(link);
    else assignSections(link);
    if (anyErrors(link)) return false;
    if (link.stubs.object >= 0) link.inputs.objects[size_t(link.stubs.object)].sections[1].keep = true;
    return true;
}

// The commons and the stubs' size, DWARF's strings merged, then the addresses with the
// script's symbols, and what depends on them: --defsym's values and the stubs' jumps; with
// --relax the relaxed layout.
bool layOut(LinkContext& link) {
    allotCommons(link);
    // Which inputs' debugging sections ld keeps is known once the commons are allotted; their
    // strings are merged before relaxation, which looks at their offsets.
    mergeDebugStrings(link);
    if (link.stubs.enabled) collectStubs(link);
    if (!scriptedLink(link)) defineRegionSymbols(link);  // a script defines its own
    if (scriptedLink(link)) assignScriptAddresses(link);
    else assignAddresses(link);
    setSymbolAddresses(link);
    defineCommandLineSymbols(link);
    if (link.options.relax && !anyErrors(link)) relaxCode(link);
    else if (link.stubs.enabled) buildStubs(link);
    return !anyErrors(link);
}

// In a provisional layout the flash addresses past the device wait for the final one.
bool relocate(LinkContext& link) {
    link.provisional.relocating = link.provisional.active;
    link.contents = relocatedContents(link);
    link.provisional.relocating = false;
    return !anyErrors(link);
}

bool compress(LinkContext& link, CompressionFacts* facts) {
    if (link.options.compress) compressCode(link, facts);
    return !anyErrors(link);
}

// Nothing is written for a link that does not fit its device.
// In ld mode the executable alone, as ld writes it.
bool writeOutputs(LinkContext& link, bool write_elf) {
    chooseEntry(link);
    reportMemory(link);
    const bool ld_mode = link.options.ld_mode;
    if (ld_mode && link.options.print_memory_usage) {
        if (scriptedLink(link)) printScriptRegionUsage(link, stdout);
        else printRegionUsage(link, stdout);
    }
    if (diag.error_count) return false;  // those the link went on after too
    if (!ld_mode) writeHexFiles(link);
    if (!ld_mode) writeMap(link);
    if (!link.options.map_path.empty()) writeLdMap(link);
    if (write_elf || ld_mode) writeElf(link);
    return !anyErrors(link);
}

}  // namespace

}  // namespace elf

int runElfLink(const ElfLinkRequest& request) {
    // Not freed at the end: that took longer than some passes (see util/process_end.h).
    const std::unique_ptr<elf::LinkContext, FreeAtEnd> context(new elf::LinkContext(request));
    elf::LinkContext& link = *context;
    // ld opens its output before it reads the inputs, so a failed link leaves none there, not
    // even an older file of that name.
    if (request.ld_mode) diag.image_outputs.push_back(request.elf_path);
    beginPhase("load inputs");  // the driver's "read inputs" has read the files to know the link's kind
    if (!elf::readInputs(link)) return 1;
    beginPhase("sections");
    if (!elf::assignInputSections(link)) return 1;
    beginPhase("gc");
    if (request.gc_sections) {
        elf::collectGarbage(link);
        if (request.print_gc_sections) elf::printGcSections(link);
    }
    beginPhase("orphans");
    elf::placeOrphans(link);
    beginPhase("merge");
    elf::mergeSections(link);
    beginPhase("layout");
    if (!elf::layOut(link)) return 1;
    elf::planStabs(link);
    if (elf::anyErrors(link)) return 1;
    // With the compressor asked for, a program may need more flash than its device has until
    // it is compressed: its regions are checked once it is.
    const bool provisional = elf::beginProvisionalLayout(link);
    if (elf::scriptedLink(link)) elf::checkScriptRegions(link);
    else elf::checkRegions(link);
    // ld goes on to relocate a link that does not fit; bkwlink's own line stops at its layout.
    if (!request.ld_mode && elf::anyErrors(link)) return 1;
    beginPhase("relocate");
    if (!elf::relocate(link)) return 1;
    beginPhase("compressor");
    const bool report = !request.report_path.empty();
    SizeReport size_report;
    if (report) elf::beginSizeReport(link, size_report);
    if (!elf::compress(link, report ? &size_report.compression : nullptr)) return 1;
    if (provisional && !elf::finishProvisionalLayout(link)) return 1;
    beginPhase("write outputs");
    if (!elf::writeOutputs(link, request.write_elf)) return 1;
    if (!report) return 0;
    beginPhase("size report");
    elf::finishSizeReport(link, size_report);
    writeSizeReport(size_report, request.report_path);
    return diag.error_count ? 1 : 0;
}
