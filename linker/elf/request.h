// What the driver asks of an ELF link: the common part (output base, compressor, reports) and
// the ELF link's own options. The link's passes read it through their context.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "linker/common/link_request.h"

struct ElfLinkInput {
    enum Kind { FILE_NAME, LIBRARY } kind = FILE_NAME;
    std::string name;  // a path, or for LIBRARY the <name> of -l<name>
};

// The ELF link's own options; the driver's scan fills them.
struct ElfLinkOptions {
    std::string mcu;                      // --mcu=<device>; empty: inputs are ELF without a device
    std::vector<ElfLinkInput> inputs;     // in command-line order
    std::vector<std::string> library_dirs;  // -L, searched before avr-gcc's directories
    bool gc_sections = false;
    bool no_startfiles = false;
    bool no_default_libs = false;
    std::vector<std::string> undefined;   // --undefined=<symbol>: start undefined (ld's -u)
    // --defsym=<symbol>=<expression>: an absolute symbol, as ld's; the expression is numbers
    // and symbols joined by + and -.
    std::vector<std::pair<std::string, std::string>> defsyms;
    // --section-start=<section>=<address> (and --Ttext=, --Tdata=, --Tbss=): where an output
    // section starts; a later one for the same section wins.
    std::vector<std::pair<std::string, uint32_t>> section_starts;
    std::vector<std::string> wraps;       // --wrap=<symbol>, as ld's
    bool write_elf = false;
};

// The record the ELF link reads: the common part (the output base <base>.hex, <base>.eep,
// <base>.map, <base>.elf; the compressor; the reports) and the ELF options.
struct ElfLinkRequest : CommonLinkRequest, ElfLinkOptions {};
