// The ELF link: avr-gcc/avr-as objects and archives linked as GNU ld links them with its
// default script for the device's architecture, written as Intel HEX (flash and EEPROM), a map
// and, on request, an ELF executable. One entry point, called by the driver.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ElfLinkInput {
    enum Kind { FILE_NAME, LIBRARY } kind = FILE_NAME;
    std::string name;  // a path, or for LIBRARY the <name> of -l<name>
};

struct ElfLinkRequest {
    std::string mcu;                      // --mcu=<device>; empty: inputs are ELF without a device
    std::vector<ElfLinkInput> inputs;     // in command-line order
    std::vector<std::string> library_dirs;  // -L, searched before avr-gcc's directories
    std::string output_base;              // <base>.hex, <base>.eep, <base>.map, <base>.elf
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
    bool print_memory_usage = false;
    bool compress = false;      // -O: the Code Compressor over the linked code
    bool compress_max = false;  // --compress=max: its strong mode
    int diag_level = 0;         // -D: the compressor's listings and statistics
};

// Runs the whole link; returns the exit status (0 or 1). Errors are reported through
// reportError; a stop uses exitLink.
int runElfLink(const ElfLinkRequest& request);
