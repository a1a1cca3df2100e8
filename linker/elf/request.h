// What the driver asks of an ELF link: the common part (output base, compressor, reports) and
// the ELF link's own options. The link's passes read it through their context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linker/common/link_request.h"
#include "linker/elf/script_parser.h"

struct ElfLinkInput {
    // GROUP_START/GROUP_END: ld's --start-group/--end-group (-( -)); LIBRARY_FILE: -l:<file>.
    enum Kind { FILE_NAME, LIBRARY, LIBRARY_FILE, GROUP_START, GROUP_END } kind = FILE_NAME;
    std::string name;  // a path, for LIBRARY the <name> of -l<name>, for LIBRARY_FILE the <file>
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
    // The compressor leaves as linked what each --no-compress=<glob> names (functions, object
    // files or archive members, input sections); --compress-asm lets it change assembler objects.
    std::vector<std::string> no_compress;
    bool compress_asm = false;
    // --compress-keep-lines: no copy the compressor moves spans the start of a source line
    // (DWARF's or the stabs'), so the debugger stops where the uncompressed code would.
    bool compress_keep_lines = false;
    // --relax: calls and jumps shortened where they reach, as ld relaxes them.
    bool relax = false;
    uint32_t pmem_wrap_around = 0;     // ld's --pmem-wrap-around=8k..64k; 0: no wrap-around
    bool call_ret_replacement = true;  // ld's --no-call-ret-replacement clears it

    // GNU ld's command line (bkwlink run as ld): its outputs, messages and option meanings.
    bool ld_mode = false;
    std::string emulation;          // -m<emulation> (avr5, avrxmega2, avrtiny, ...); empty: none given
    std::string elf_path;           // ld mode: the executable, exactly there (-o; "a.out")
    std::string map_path;           // -Map=<file> (-M: "-", standard output); empty: no map
    bool cref = false;              // --cref: the cross-reference table in the map
    std::string entry;              // -e/--entry=<symbol or address>
    bool strip_all = false;         // -s
    bool strip_debug = false;       // -S
    bool print_gc_sections = false; // --print-gc-sections
    bool trace = false;             // -t: each input file as it is opened
    bool no_undefined = false;      // --no-undefined
    bool fatal_warnings = false;    // --fatal-warnings
    bool warn_common = false;       // --warn-common
    bool demangle = false;          // ld mode: C++ names demangled in messages (--[no-]demangle)
    bool emit_relocs = false;       // -q/--emit-relocs
    bool lto_plugin = false;        // -plugin: ld ran with the LTO plugin (avr-gcc without -fno-lto)
    // GCC's LTO plugin (-plugin, --plugin=) and its options (-plugin-opt), in order. Without a
    // path the own command line looks for avr-gcc's when an input needs it (lto_plugin.cpp).
    std::string plugin_path;
    std::vector<std::string> plugin_options;
    // -T/--script: the linker script that lays the link out instead of the built-in layout;
    // null: none given.
    std::shared_ptr<const elf::ParsedScript> script;
    size_t script_position = 0;  // how many inputs came before it (ld's map loads them first)
};

// The record the ELF link reads: the common part (the output base <base>.hex, <base>.eep,
// <base>.map, <base>.elf; the compressor; the reports) and the ELF options.
struct ElfLinkRequest : CommonLinkRequest, ElfLinkOptions {};
