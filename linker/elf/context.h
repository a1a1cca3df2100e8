// The state of one ELF link, one record per concern, passed to every pass of the link:
// the target device, the inputs, the global symbols, the script and layout, the merged
// strings, the linker stubs and the output sections' bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/elf/devices.h"
#include "linker/elf/object_reader.h"
#include "linker/elf/request.h"
#include "linker/elf/script.h"
#include "linker/elf/dwarf_lines.h"
#include "linker/elf/source_lines.h"
#include "linker/elf/stubs.h"
#include "util/name_index.h"

namespace elf {

// ---- inputs ----

struct MergePiece {
    uint32_t offset;  // in the input section
    uint32_t length;  // with the terminator
    int entry;        // index into the merge group's entries
};

struct InputSection {
    int out = -1;           // output section index, -1 when not placed
    int statement = -1;     // the statement of that output section that places it
    uint32_t offset = 0;    // within the output section
    uint32_t linked_offset = 0;  // .text's sections: the offset before the Code Compressor moved them
    uint32_t size = 0;      // after merging
    bool discarded = false; // COMDAT copy dropped
    bool live = true;       // after --gc-sections
    bool keep = false;      // KEEP in the script
    bool merged = false;
    std::vector<uint8_t> merged_data;
    std::vector<MergePiece> pieces;
    int merge_group = -1;
};

struct InputObject {
    int number = 0;  // position in the load order
    Object elf;
    std::vector<InputSection> sections;
    std::vector<int> globals;  // symbol index -> global number (for i >= first_global), -1 else
    // The COMMON input section of this object (ld makes one per object).
    std::vector<int> commons;  // globals allotted here, in ld's traversal order
    uint32_t common_size = 0, common_align = 1, common_offset = 0;
    // --gc-sections keeps or drops that section as a whole, as ld does.
    bool common_live = true;
    // bfd's ids of the sections (see stubs.h), kept where linker stubs are made.
    std::vector<uint32_t> section_ids;
    uint32_t common_id = 0;
    // Claimed by the LTO plugin: the symbols of its intermediate code, no sections of its own
    // (the plugin's compiled objects bring the code).
    bool ir = false;
    bool lto_output = false;  // an object the LTO plugin compiled and added
};

struct ArchiveState {
    Archive archive;
    std::set<uint32_t> loaded;    // header offsets of the members already loaded
    std::vector<bool> defined;    // by index entry
    std::vector<bool> included;   // by index entry
    // The index by name: the first entry of each name, and each entry's next one of its name.
    std::unordered_map<std::string_view, uint32_t> first_entry;
    std::vector<uint32_t> next_entry;
    // The entries whose outcome may differ from when the walk last looked at them: their
    // symbol was made or changed state since (Symbols::changed from `changes_seen` on).
    std::set<uint32_t> pending;
    size_t changes_seen = 0;
    // Members ld opened to look at a common symbol without loading them: their section ids.
    std::unordered_map<uint32_t, std::vector<uint32_t>> opened_ids;
};

// A file read ahead: its bytes and, for an object read without error, the object (an error
// is left to be found again and reported where the file stands in the link).
struct PrefetchedInput {
    std::shared_ptr<const Bytes> bytes;
    bool parsed = false;
    Object object;
};

// An archive member and the reference that pulled it in (ld's map lists them).
struct ArchivePull {
    int object;          // the member, as loaded
    int from;            // the object whose reference pulled it; -1 for --undefined
    std::string symbol;
};

struct Inputs {
    std::deque<InputObject> objects;
    std::deque<ArchiveState> archives;
    std::vector<ArchivePull> pulls;  // in the order of loading
    // The objects in ld's file order where it differs from the load order (after the LTO
    // plugin added its objects, see lto_plugin.h); empty: the load order.
    std::vector<int> file_order;
    // The archives from here on stand after the first file the LTO plugin claimed: those ld
    // searches again once the plugin's objects are in.
    size_t lto_rescan_from = 0;
    // The command line's files read ahead, all at once (loadInputs), by path until loaded.
    std::unordered_map<std::string, PrefetchedInput> prefetched;
};

// The objects in ld's file order: Inputs::file_order, then those made after it (the linker
// stubs' object) in the load order.
inline std::vector<int> fileOrder(const Inputs& inputs) {
    std::vector<int> order = inputs.file_order;
    for (size_t o = order.size(); o < inputs.objects.size(); ++o) order.push_back(int(o));
    return order;
}

// ---- global symbols ----

enum SymState { UNDEFINED, UNDEFINED_WEAK, DEFINED, COMMON, SCRIPT };

struct Global {
    std::string name;
    SymState state = UNDEFINED;
    bool weak = false;       // a weak definition
    int object = -1;         // defining (or common-owning) object
    int referrer = -1;       // the first object that referred to it while undefined
    uint32_t shndx = 0;      // section in that object, or SHN_ABS
    uint32_t value = 0;      // section-relative, or absolute for SHN_ABS/SCRIPT
    uint32_t size = 0;
    uint32_t common_align = 1;
    uint8_t type = 0;
    uint64_t seq = 0;        // order of creation in the symbol table
    uint32_t address = 0;    // final value
    bool referenced = false;
    bool absolute = false;   // an absolute symbol (SHN_ABS, or a script region size)
    bool non_ir_ref = false; // referred to by an object the LTO plugin did not claim
    int script_out = -1;     // the output section whose statement defined a script symbol
};

struct Symbols {
    std::vector<Global> globals;
    // Undefined from the start (-u, and -e's symbol), in that order: roots for --gc-sections.
    std::vector<std::string> command_line_undefined;
    NameIndex index{4096};
    uint64_t next_seq = 0;
    uint64_t new_undefined = 0;  // count of symbols that became undefined (ld's undefs list)
    // Every global made or given a new state, in that order (noteChange): the archive search
    // looks again only at the index entries these name.
    std::vector<int> changed;
    std::set<std::string> comdat_kept;
    std::map<std::string, uint32_t> script_symbols;  // defined by the script: name -> value
};

// ---- script and layout ----

// bfd's section flags as far as ld places orphans and moves symbols off removed sections by them.
enum SectionKind : uint32_t { KIND_ALLOC = 1, KIND_LOAD = 2, KIND_READONLY = 4, KIND_CODE = 8 };

struct OutputSection {
    std::string name;
    uint32_t vma = 0, lma = 0, size = 0, align = 1;
    // The addresses as the layout reached them, past 4 GB too: the region checks refuse what
    // vma and lma would only hold wrapped.
    uint64_t full_vma = 0, full_lma = 0;
    uint32_t type = SHT_PROGBITS, flags = SHF_ALLOC;
    std::vector<std::pair<int, int>> inputs;  // (object, section); section -1 = COMMON
    int region = REGION_DEFAULT, lma_region = REGION_DEFAULT;  // "> region AT> lma_region"
    bool orphan = false;    // made for an input section the script does not name
    int follows = -1;       // for an orphan, the output section it was placed after
    uint32_t kind = 0;      // SectionKind of its inputs (read-only only when all are)
    bool has_input = false;
    // A linker script's link (ScriptedLayout): the section's command in the script (-1: an
    // orphan, or a slot the script does not name) and its regions there ("> r AT> l", -1: none).
    int command = -1;
    int script_region = -1, script_lma_region = -1;
};

// A memory region of a linker script's MEMORY command, as the layout moves through it.
struct ScriptMemoryRegion {
    std::string name;
    uint64_t origin = 0, length = ~uint64_t(0);
    uint32_t flags = 0, not_flags = 0;  // the attributes, as SectionKind bits
    uint64_t current = 0;
    int last_os = -1;  // the last section placed here without a load region (ld's last_os)
    bool had_full_message = false;
};

// Bytes a linker script puts into an output section besides its inputs: the fill of a gap,
// or a BYTE/SHORT/LONG/QUAD statement.
struct ScriptBytes {
    uint32_t offset = 0, size = 0;
    std::vector<uint8_t> pattern;  // repeated over size bytes from offset
};

// The layout a linker script (-T) drives (script_link.h); parsed is null for the built-in one.
struct ScriptedLayout {
    std::shared_ptr<const ParsedScript> parsed;
    std::vector<ScriptMemoryRegion> regions;  // [0]: ld's "*default*", then MEMORY's in order
    std::unordered_map<std::string, int> region_index;
    std::vector<std::vector<ScriptBytes>> bytes;  // by output section
    // By output section, as the last layout placed it: the regions it went to (-1: no load
    // region), and whether it had an address of its own.
    std::vector<int> vma_region, lma_region;
    std::vector<bool> addressed;
    std::set<int> assigned;  // globals the script assigns (PROVIDE may assign them again)
    std::set<int> hidden;    // those HIDDEN or PROVIDE_HIDDEN assigns
    std::set<int> by_object; // those an input defined before the script assigned them
    // Under --gc-sections, what ld's sweep finds in a section or undefined (made local unless a
    // kept relocation names it): what the script's top level names before assigning it, and
    // what it assigns there an address in a section.
    std::set<std::string> swept;
    std::string entry;       // ENTRY(symbol)
    // The map's values, as the final layout left them: each assignment's (by its
    // ScriptAssignment) and assertion's (by its ScriptStatement or ScriptCommand); absent: an
    // assignment not made (a PROVIDE not taken) or an expression never evaluated.
    // shown: as ld prints it (a number assigned in a section stays a number there); dot: "."
    // after an assignment to it.
    struct MapValue {
        uint64_t shown = 0, dot = 0;
    };
    std::unordered_map<const void*, MapValue> map_values;
};

struct Layout {
    std::vector<OutputSection> outs;
    uint32_t entry = 0;  // the executable's entry address (-e, _start, or where .text starts)
    std::vector<ScriptSection> script;  // by output section
    std::vector<int> order;  // the output sections in the script's order, orphans among them
    // Orphan outputs: their names (the script entries point into this) and their indices by name.
    std::deque<std::string> orphan_texts;
    std::unordered_map<std::string, std::vector<int>> orphan_outputs;
    int common_out = OUT_BSS;  // the output section of the COMMON sections
    ScriptedLayout scripted;
};

// ---- merged strings and constants ----

struct MergeEntry {
    std::string text;  // bytes with the terminator
    int owner_object, owner_section;
    uint32_t index = 0;
    int suffix = -1;
    bool kept = true;
};

struct MergeGroup {
    uint32_t flags, entsize, align;
    int out;  // the output section, or a debugging output's key (debugMergeKey)
    std::vector<MergeEntry> entries;
    std::unordered_map<std::string, int> lookup;
};

struct Merging {
    std::vector<MergeGroup> groups;
};

// ---- linker stubs ----

// Linker stubs (avr6, avrxmega6/7): the stub section is the input section of a last
// object, "linker stubs", as ld's map names it.
struct LinkerStubs {
    bool enabled = false;
    // bfd's, as ld numbers the inputs without its LTO plugin; plugin_ids holds the value it
    // had each time the plugin took one, which the stub keys add back (stub_section.cpp).
    uint32_t next_section_id = STUB_SECTION_ID + 1;
    std::vector<uint32_t> plugin_ids;
    bool offering = true;  // the LTO plugin is offered each object loaded (until all symbols are read)
    // An object with LTO code besides its own: with the plugin ld would link that code, so
    // the only ld link this one can equal is avr-gcc -fno-lto's, which runs ld without it.
    bool fat_lto = false;
    bool stab_strings_made = false;  // ld's merged .stabstr (see mergesStabs)
    int object = -1;
    StubTable table;
    struct StubTarget {
        int object;
        const Rela* rel;  // the first relocation naming the target
    };
    std::vector<StubTarget> targets;                              // by adding index
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> destinations;                       // by slot
    std::unordered_map<uint32_t, uint32_t> for_destination;  // target -> first stub's address
};

// ---- the device ----

struct Target {
    const ElfDevice* device = nullptr;
    ElfDevice spec_device{};              // a device known from avr-gcc's device specs
    std::string spec_name, spec_arch;
    std::string arch;
    uint32_t data_origin = 0x800060;
    std::vector<std::string> search_dirs;
};

// ---- messages ----

// What the messages remember between them (diagnostics.h): bkwlink reports an undefined symbol
// once; ld prints a function's "In function" line once for a run of messages in it, stops after
// five references in a row to one undefined symbol and after ten truncated relocations.
// A symbol that may name the function an offset of its section lies in, with the file symbol
// ld would name beside it (index into the object's symbols, or -1).
struct FunctionCandidate {
    uint32_t value, size;
    uint32_t symbol;
    int32_t file;
};

struct Messages {
    std::set<int> reported_undefined;
    // Per object, per section: its function candidates by value, larger size first; built on
    // the first message that needs them.
    std::unordered_map<const InputObject*, std::unordered_map<uint32_t, std::vector<FunctionCandidate>>> functions;
    std::unordered_map<const InputObject*, std::unique_ptr<StabsLines>> lines;  // the same, for source lines
    std::unordered_map<const InputObject*, std::unique_ptr<DwarfLines>> dwarf;   // rebuilt when addresses change
    const InputObject* last_object = nullptr;  // the last "In function" line's, null: none
    std::string last_file, last_function;
    bool last_has_file = false;
    std::string undefined_name;  // the undefined symbol of the last reference, and its run
    int undefined_in_row = 0;
    int overflows_left = 10;
    int continued_errors = 0;  // counted, but the link goes on (see anyErrors)
};

// ---- stabs ----

// One input's .stab as ld rewrites it (stabs.h).
struct StabInput {
    int object = -1;
    uint32_t section = 0;
    // Per entry: its string's index in the merged .stabstr, or STAB_DROPPED.
    std::vector<uint32_t> strings;
    // The N_BINCL entries: (entry, (the type they get, N_BINCL or N_EXCL; their value)).
    std::vector<std::pair<uint32_t, std::pair<uint8_t, uint32_t>>> includes;
    uint32_t read_size = 0;  // the bytes left after the first pass (the strings and header files)
    uint32_t size = 0;       // the bytes of the entries kept
    bool kept = false;   // in the executable (not left out by --gc-sections)
};
constexpr uint32_t STAB_DROPPED = 0xFFFFFFFF;

struct StabsPlan {
    std::vector<StabInput> inputs;  // in load order
    std::unordered_map<int, size_t> input_of;  // object -> its entry in inputs
    int strings_object = -1;        // the input ld makes its merged .stabstr in; -1: no stabs
    std::vector<uint8_t> strings;
    // The plan of an input section, null when it is not stabs ld merged.
    const StabInput* find(int object, uint32_t section) const {
        auto it = input_of.find(object);
        return it != input_of.end() && inputs[it->second].section == section ? &inputs[it->second] : nullptr;
    }
};

// ---- the compressed code ----


// Where the Code Compressor moved the code of .text; empty when it did not.
struct CodeMove {
    uint32_t start = 0, end = 0;  // the compressed code as linked (flash addresses)
    uint32_t main_end = 0;        // its new end before the mini procedures
    uint32_t shrink = 0;          // how far what followed the code moved down
    std::vector<uint32_t> word_address;  // the new address of each old word, and of the end
    // Where the code from each old word on begins now, and the end: the old order kept, so
    // the functions' new extents tile the code before the mini procedures.
    std::vector<uint32_t> extent_address;
    // Where the code that began at each old word begins now: a replaced copy's call, the word
    // after it for the rest of the copy (word_address, made for code addresses, passes the call).
    std::vector<uint32_t> code_address;
    // The mini procedures, [start, end) at their new flash addresses in address order (not the
    // copies left in the code that other places jump to).
    struct Procedure {
        uint32_t start, end;
    };
    std::vector<Procedure> procedures;
};

// ---- a layout in more flash than the device has ----

// A relocation whose value did not fit while the code lay out in more flash than the device
// has; it is applied again once the code is placed for real.
struct DeferredRelocation {
    const InputObject* object;
    uint32_t section;
    const Rela* rel;
    uint32_t place, value;  // as they were given to applyRelocation
};

// With the Code Compressor asked for, a program too large for its flash is laid out in as much
// flash as it needs; only the compressed image must fit (provisional.h).
struct ProvisionalLayout {
    bool active = false;
    bool relocating = false;  // the provisional relocation, before the compressor
    uint32_t flash_end = 0;  // the flash the final image must fit in
    // The deferred relocations from here on were deferred at the compressed code's places.
    size_t moved_from = SIZE_MAX;
    // Filled while relocating provisionally (applyRelocation, on a const link).
    mutable std::vector<DeferredRelocation> deferred;
};

// ---- the link ----

struct LtoPlugin;  // the hosted LTO plugin (lto_plugin.cpp)

// What the command line asks of the passes (link.cpp takes it from the request; see link.h).
struct LinkContext {
    explicit LinkContext(const ElfLinkRequest& request) : options(request) {}
    const ElfLinkRequest& options;
    Target target;
    Inputs inputs;
    Symbols symbols;
    Layout layout;
    Merging merge;
    LinkerStubs stubs;
    StabsPlan stabs;
    CodeMove code_move;  // empty: the code is where the layout put it
    ProvisionalLayout provisional;
    mutable Messages messages;  // printed from passes that read the link only
    std::vector<std::vector<uint8_t>> contents;  // each output section's bytes, relocated
    // Input sections' bytes a pass rewrote (relaxation): their Section::data points here.
    std::deque<std::vector<uint8_t>> rewritten;
    std::shared_ptr<LtoPlugin> lto;  // null: no plugin loaded
};

// Errors are counted in diag: a link with any fails.
inline void error(const std::string& text) { reportError("%s", text.c_str()); }
// An error that stops the link: in ld mode a multiple definition is reported and the link goes
// on (to report what else is wrong, as ld does), failing at its end.
inline bool anyErrors(const LinkContext& link) { return diag.error_count > link.messages.continued_errors; }

inline uint32_t alignUp(uint32_t value, uint32_t align) {
    if (align <= 1) return value;
    return (value + align - 1) & ~(align - 1);
}
// For the layout's addresses, which may pass 4 GB before the region checks refuse them.
inline uint64_t alignUp64(uint64_t value, uint32_t align) {
    if (align <= 1) return value;
    return (value + align - 1) & ~uint64_t(align - 1);
}

}  // namespace elf
