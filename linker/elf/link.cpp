// The ELF link (see link.h): inputs and archive member pulling, symbol resolution with
// weak, common and COMDAT rules, section layout after GNU ld's default avr script, garbage
// collection, string merging, relocation with range checks, and the output files.
//
// Archive rule: as GNU ld. An archive on the command line is searched where it stands: its
// symbol index is walked again and again, pulling every member that defines a symbol still
// undefined, until a walk pulls nothing. The default libraries (-lgcc -lm -lc -l<mcu>, as
// avr-gcc passes them) form one group, searched in turn until no new undefined symbol appears.
#include "linker/elf/link.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

#include "linker/elf/devices.h"
#include "linker/elf/object_reader.h"
#include "linker/elf/stubs.h"
#include "linker/elf/elf_writer.h"
#include "linker/common/intel_hex.h"
#include "linker/common/memory_usage.h"
#include "linker/common/diagnostics.h"
#include "linker/common/avr_transfer.h"
#include "linker/compress/compressor.h"

namespace {

using namespace elf;

enum RelocType : uint32_t {
    R_AVR_NONE = 0, R_AVR_32 = 1, R_AVR_7_PCREL = 2, R_AVR_13_PCREL = 3, R_AVR_16 = 4,
    R_AVR_16_PM = 5, R_AVR_LO8_LDI = 6, R_AVR_HI8_LDI = 7, R_AVR_HH8_LDI = 8,
    R_AVR_LO8_LDI_NEG = 9, R_AVR_HI8_LDI_NEG = 10, R_AVR_HH8_LDI_NEG = 11,
    R_AVR_LO8_LDI_PM = 12, R_AVR_HI8_LDI_PM = 13, R_AVR_HH8_LDI_PM = 14,
    R_AVR_LO8_LDI_PM_NEG = 15, R_AVR_HI8_LDI_PM_NEG = 16, R_AVR_HH8_LDI_PM_NEG = 17,
    R_AVR_CALL = 18, R_AVR_LDI = 19, R_AVR_6 = 20, R_AVR_6_ADIW = 21, R_AVR_MS8_LDI = 22,
    R_AVR_MS8_LDI_NEG = 23, R_AVR_LO8_LDI_GS = 24, R_AVR_HI8_LDI_GS = 25, R_AVR_8 = 26,
    R_AVR_8_LO8 = 27, R_AVR_8_HI8 = 28, R_AVR_8_HLO8 = 29, R_AVR_DIFF8 = 30, R_AVR_DIFF16 = 31,
    R_AVR_DIFF32 = 32, R_AVR_LDS_STS_16 = 33, R_AVR_PORT6 = 34, R_AVR_PORT5 = 35,
    R_AVR_32_PCREL = 36, R_AVR_MAX
};

const char* const reloc_names[] = {
    "R_AVR_NONE", "R_AVR_32", "R_AVR_7_PCREL", "R_AVR_13_PCREL", "R_AVR_16", "R_AVR_16_PM",
    "R_AVR_LO8_LDI", "R_AVR_HI8_LDI", "R_AVR_HH8_LDI", "R_AVR_LO8_LDI_NEG", "R_AVR_HI8_LDI_NEG",
    "R_AVR_HH8_LDI_NEG", "R_AVR_LO8_LDI_PM", "R_AVR_HI8_LDI_PM", "R_AVR_HH8_LDI_PM",
    "R_AVR_LO8_LDI_PM_NEG", "R_AVR_HI8_LDI_PM_NEG", "R_AVR_HH8_LDI_PM_NEG", "R_AVR_CALL",
    "R_AVR_LDI", "R_AVR_6", "R_AVR_6_ADIW", "R_AVR_MS8_LDI", "R_AVR_MS8_LDI_NEG",
    "R_AVR_LO8_LDI_GS", "R_AVR_HI8_LDI_GS", "R_AVR_8", "R_AVR_8_LO8", "R_AVR_8_HI8",
    "R_AVR_8_HLO8", "R_AVR_DIFF8", "R_AVR_DIFF16", "R_AVR_DIFF32", "R_AVR_LDS_STS_16",
    "R_AVR_PORT6", "R_AVR_PORT5", "R_AVR_32_PCREL",
};

// Width in bytes of the field each relocation type patches.
uint32_t relocWidth(uint32_t type) {
    switch (type) {
    case R_AVR_NONE: return 0;
    case R_AVR_32: case R_AVR_CALL: case R_AVR_DIFF32: case R_AVR_32_PCREL: return 4;
    case R_AVR_8: case R_AVR_8_LO8: case R_AVR_8_HI8: case R_AVR_8_HLO8: case R_AVR_DIFF8: return 1;
    default: return 2;
    }
}

// ---- input state ----

struct MergePiece {
    uint32_t offset;  // in the input section
    uint32_t length;  // with the terminator
    int entry;        // index into the merge group's entries
};

struct InputSection {
    int out = -1;           // output section index, -1 when not placed
    int statement = -1;     // the statement of that output section that places it
    uint32_t offset = 0;    // within the output section
    uint32_t size = 0;      // after merging
    bool discarded = false; // COMDAT copy dropped
    bool live = true;       // after --gc-sections
    bool keep = false;      // KEEP in the script
    bool merged = false;
    std::vector<uint8_t> merged_data;
    std::vector<MergePiece> pieces;
    int merge_group = -1;
    // The COMMON pseudo-section of this object: symbols in ld's hash order.
};

struct InputObject {
    int number = 0;  // position in the load order
    elf::Object elf;
    std::vector<InputSection> sections;
    std::vector<int> globals;  // symbol index -> global number (for i >= first_global), -1 else
    // The COMMON input section of this object (ld makes one per object).
    std::vector<int> commons;  // globals allotted here, in ld's traversal order
    uint32_t common_size = 0, common_align = 1, common_offset = 0;
    // --gc-sections keeps or drops that section as a whole, as ld does.
    bool common_live = true;
    // bfd's ids of the sections (see elfstubs.h), kept where linker stubs are made.
    std::vector<uint32_t> section_ids;
    uint32_t common_id = 0;
};

enum SymState { UNDEFINED, UNDEFINED_WEAK, DEFINED, COMMON, SCRIPT };

struct Global {
    std::string name;
    SymState state = UNDEFINED;
    bool weak = false;       // a weak definition
    int object = -1;         // defining (or common-owning) object
    uint32_t shndx = 0;      // section in that object, or SHN_ABS
    uint32_t value = 0;      // section-relative, or absolute for SHN_ABS/SCRIPT
    uint32_t size = 0;
    uint32_t common_align = 1;
    uint8_t type = 0;
    uint64_t seq = 0;        // order of creation in the symbol table
    uint32_t address = 0;    // final value
    bool referenced = false;
    bool absolute = false;   // an absolute symbol (SHN_ABS, or a script region size)
    int script_out = -1;     // the output section whose statement defined a script symbol
};

// The memory regions of the scripts' MEMORY command; the tiny core's config region is where
// the others have fuse. REGION_DEFAULT: ld's "*default*" (a section with its own address).
enum Region { REGION_DEFAULT = -1, REGION_TEXT, REGION_DATA, REGION_EEPROM, REGION_FUSE, REGION_LOCK,
              REGION_SIGNATURE, REGION_USER_SIGNATURES, REGION_COUNT };

// bfd's section flags as far as ld places orphans and moves symbols off removed sections by them.
enum SectionKind : uint32_t { KIND_ALLOC = 1, KIND_LOAD = 2, KIND_READONLY = 4, KIND_CODE = 8 };

struct OutputSection {
    std::string name;
    uint32_t vma = 0, lma = 0, size = 0, align = 1;
    uint32_t type = SHT_PROGBITS, flags = SHF_ALLOC;
    std::vector<std::pair<int, int>> inputs;  // (object, section); section -1 = COMMON
    int region = REGION_DEFAULT, lma_region = REGION_DEFAULT;  // "> region AT> lma_region"
    bool orphan = false;    // made for an input section the script does not name
    int follows = -1;       // for an orphan, the output section it was placed after
    uint32_t kind = 0;      // SectionKind of its inputs (read-only only when all are)
    bool has_input = false;
};

uint32_t inputKind(const elf::Section& s) {
    uint32_t kind = s.flags & SHF_ALLOC ? uint32_t(KIND_ALLOC) : 0u;
    if ((s.flags & SHF_ALLOC) && s.type != SHT_NOBITS) kind |= KIND_LOAD;
    if (!(s.flags & SHF_WRITE)) kind |= KIND_READONLY;
    if (s.flags & SHF_EXECINSTR) kind |= KIND_CODE;
    return kind;
}

// An input's kind joins its output section's: read-only stays only while every input is.
void addKind(OutputSection& out, uint32_t kind) {
    out.kind = out.has_input ? ((out.kind | kind) & (kind | ~uint32_t(KIND_READONLY))) : kind;
    out.has_input = true;
}

// One placement statement of the script.
struct Statement {
    enum Kind { WILD, ALIGN2, SYMBOL, PROVIDE, COMMON_SYMBOLS } kind;
    std::vector<const char*> patterns;
    const char* file = nullptr;  // "*libc.a" etc.
    bool keep = false;
    const char* symbol = nullptr;
};

struct ScriptSection {
    const char* name;
    std::vector<Statement> statements;
    int region = REGION_DEFAULT;
    int lma_region = REGION_DEFAULT;
};

Statement wild(std::vector<const char*> p, bool keep = false, const char* file = nullptr) {
    Statement s{Statement::WILD, std::move(p), file, keep, nullptr};
    return s;
}
Statement sym(const char* name) { return Statement{Statement::SYMBOL, {}, nullptr, false, name}; }
Statement provide(const char* name) { return Statement{Statement::PROVIDE, {}, nullptr, false, name}; }
Statement align2() { return Statement{Statement::ALIGN2, {}, nullptr, false, nullptr}; }

// The output sections of ldscripts/avr*.x, indexed by OUT_*: the classic cores share one
// layout; avrtiny.x (tiny) has .rodata in its own section at ADDR(.text) + SIZEOF(.text) +
// __RODATA_PM_OFFSET__ loaded after .text, .config instead of .fuse, and no .eeprom or
// .user_signatures. A section of the other layout is only a name here (scriptOrder leaves it
// out).
std::vector<ScriptSection> defaultScript(bool tiny) {
    std::vector<ScriptSection> script;
    auto absent = [](const char* name) { return ScriptSection{name, {}}; };
    ScriptSection text{".text", {}, REGION_TEXT};
    auto& t = text.statements;
    t.push_back(wild({".vectors"}));
    t.push_back(wild({".vectors"}, true));
    t.push_back(wild({".progmem.gcc*"}));
    t.push_back(align2());
    t.push_back(sym("__trampolines_start"));
    t.push_back(wild({".trampolines"}));
    t.push_back(wild({".trampolines*"}));
    t.push_back(sym("__trampolines_end"));
    t.push_back(wild({".progmem.data"}, false, "*libprintf_flt.a"));
    t.push_back(wild({".progmem.data"}, false, "*libc.a"));
    t.push_back(wild({".progmem*"}));
    t.push_back(align2());
    t.push_back(wild({".jumptables"}));
    t.push_back(wild({".jumptables*"}));
    t.push_back(wild({".lowtext"}));
    t.push_back(wild({".lowtext*"}));
    t.push_back(sym("__ctors_start"));
    t.push_back(wild({".ctors"}));
    t.push_back(sym("__ctors_end"));
    t.push_back(sym("__dtors_start"));
    t.push_back(wild({".dtors"}));
    t.push_back(sym("__dtors_end"));
    t.push_back(wild({".ctors"}, true));
    t.push_back(wild({".dtors"}, true));
    static const char* const init[] = {".init0", ".init1", ".init2", ".init3", ".init4",
                                       ".init5", ".init6", ".init7", ".init8", ".init9"};
    for (const char* name : init) {
        t.push_back(wild({name}));
        t.push_back(wild({name}, true));
    }
    t.push_back(wild({".text"}));
    t.push_back(align2());
    t.push_back(wild({".text.*"}));
    t.push_back(align2());
    static const char* const fini[] = {".fini9", ".fini8", ".fini7", ".fini6", ".fini5",
                                       ".fini4", ".fini3", ".fini2", ".fini1", ".fini0"};
    for (const char* name : fini) {
        t.push_back(wild({name}));
        t.push_back(wild({name}, true));
    }
    t.push_back(sym("_etext"));
    script.push_back(std::move(text));

    ScriptSection data{".data", {}, REGION_DATA, REGION_TEXT};
    auto& d = data.statements;
    d.push_back(provide("__data_start"));
    d.push_back(wild({".data"}));
    d.push_back(wild({".data*"}));
    d.push_back(wild({".gnu.linkonce.d*"}));
    ScriptSection rodata{".rodata", {}, REGION_DEFAULT, REGION_TEXT};
    auto& r = tiny ? rodata.statements : d;
    r.push_back(wild({".rodata"}));
    r.push_back(wild({".rodata*"}));
    r.push_back(wild({".gnu.linkonce.r*"}));
    d.push_back(align2());
    d.push_back(sym("_edata"));
    d.push_back(provide("__data_end"));
    script.push_back(std::move(data));

    ScriptSection bss{".bss", {}, REGION_DATA};
    bss.statements.push_back(provide("__bss_start"));
    bss.statements.push_back(wild({".bss"}));
    bss.statements.push_back(wild({".bss*"}));
    bss.statements.push_back(Statement{Statement::COMMON_SYMBOLS, {}, nullptr, false, nullptr});
    bss.statements.push_back(provide("__bss_end"));
    script.push_back(std::move(bss));

    ScriptSection noinit{".noinit", {}, REGION_DATA};
    noinit.statements.push_back(provide("__noinit_start"));
    noinit.statements.push_back(wild({".noinit*"}));
    noinit.statements.push_back(provide("__noinit_end"));
    noinit.statements.push_back(sym("_end"));
    noinit.statements.push_back(provide("__heap_start"));
    script.push_back(std::move(noinit));

    ScriptSection eeprom{".eeprom", {}, REGION_EEPROM};
    eeprom.statements.push_back(wild({".eeprom*"}, true));
    eeprom.statements.push_back(sym("__eeprom_end"));
    script.push_back(tiny ? absent(".eeprom") : std::move(eeprom));

    ScriptSection fuse{".fuse", {}, REGION_FUSE};
    fuse.statements.push_back(wild({".fuse"}, true));
    fuse.statements.push_back(wild({".lfuse"}, true));
    fuse.statements.push_back(wild({".hfuse"}, true));
    fuse.statements.push_back(wild({".efuse"}, true));
    script.push_back(tiny ? absent(".fuse") : std::move(fuse));
    ScriptSection lock{".lock", {}, REGION_LOCK};
    lock.statements.push_back(wild({".lock*"}, true));
    script.push_back(std::move(lock));
    ScriptSection signature{".signature", {}, REGION_SIGNATURE};
    signature.statements.push_back(wild({".signature*"}, true));
    script.push_back(std::move(signature));
    ScriptSection user{".user_signatures", {}, REGION_USER_SIGNATURES};
    user.statements.push_back(wild({".user_signatures*"}, true));
    script.push_back(tiny ? absent(".user_signatures") : std::move(user));
    script.push_back(tiny ? std::move(rodata) : absent(".rodata"));
    ScriptSection config{".config", {}, REGION_FUSE};
    config.statements.push_back(wild({".config*"}, true));
    script.push_back(tiny ? std::move(config) : absent(".config"));
    return script;
}

enum { OUT_TEXT, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_EEPROM, OUT_FUSE, OUT_LOCK, OUT_SIGNATURE, OUT_USER_SIGNATURES,
       OUT_RODATA, OUT_CONFIG };

// The script's output sections in the order of its SECTIONS command.
std::vector<int> scriptOrder(bool tiny) {
    if (tiny) return {OUT_TEXT, OUT_RODATA, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_LOCK, OUT_SIGNATURE, OUT_CONFIG};
    return {OUT_TEXT, OUT_DATA, OUT_BSS, OUT_NOINIT, OUT_EEPROM, OUT_FUSE, OUT_LOCK, OUT_SIGNATURE, OUT_USER_SIGNATURES};
}

// The script's sections for dynamic linking, relocations, stabs, comments and debugging, which
// bkwlink does not make: an allocated input of such a name would go there.
bool unmodelledScriptSection(const std::string& name) {
    static const char* const prefixes[] = {".rel.", ".rela.", ".stab", ".debug", ".gnu.version", ".gnu.linkonce.wi."};
    static const char* const names[] = {".hash", ".dynsym", ".dynstr", ".comment", ".note.gnu.build-id", ".line"};
    for (const char* p : prefixes)
        if (name.compare(0, std::strlen(p), p) == 0) return true;
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// fnmatch for the patterns of the script: '*' and literal characters.
bool globMatch(const char* pattern, const char* text) {
    while (*pattern) {
        if (*pattern == '*') {
            ++pattern;
            if (!*pattern) return true;
            for (const char* t = text; *t; ++t)
                if (globMatch(pattern, t)) return true;
            return globMatch(pattern, text + std::strlen(text));
        }
        if (*pattern != *text) return false;
        ++pattern;
        ++text;
    }
    return *text == 0;
}

uint32_t textRegionLength(const std::string& arch) {
    if (arch == "avr3" || arch == "avr31" || arch == "avr5" || arch == "avr51") return 128 * 1024;
    if (arch == "avr35") return 64 * 1024;
    if (arch == "avr6" || arch.rfind("avrxmega", 0) == 0) return 1024 * 1024;
    if (arch == "avrtiny") return 4 * 1024;
    return 8 * 1024;
}

// e_flags' architecture number (EF_AVR_MACH) of an architecture name, and its place in the
// order in which the classic cores include each other (avr2 code runs on an avr5).
uint32_t archNumber(const std::string& arch) {
    if (arch.rfind("avrxmega", 0) == 0) return 100 + uint32_t(std::atoi(arch.c_str() + 8));
    if (arch == "avrtiny") return 100;
    return uint32_t(std::atoi(arch.c_str() + 3));
}
std::string archName(uint32_t number) {
    if (number == 100) return "avrtiny";
    if (number > 100) return "avrxmega" + std::to_string(number - 100);
    return "avr" + std::to_string(number);
}
int archRank(uint32_t number) {
    static const uint32_t order[] = {1, 2, 25, 3, 31, 35, 4, 5, 51};
    for (int i = 0; i < 9; ++i)
        if (order[i] == number) return i;
    return -1;  // avr6, tiny and xmega go only with themselves
}
bool archCompatible(uint32_t object, uint32_t output) {
    if (object == output || object == 0) return true;
    const int a = archRank(object), b = archRank(output);
    return a >= 0 && b >= 0 && a <= b;
}

uint32_t alignUp(uint32_t value, uint32_t align) {
    if (align <= 1) return value;
    return (value + align - 1) & ~(align - 1);
}

struct ArchiveState {
    Archive archive;
    std::set<uint32_t> loaded;    // header offsets of the members already loaded
    std::vector<bool> defined;    // by index entry
    std::vector<bool> included;   // by index entry
    // Members ld opened to look at a common symbol without loading them: their section ids.
    std::unordered_map<uint32_t, std::vector<uint32_t>> opened_ids;
};

class Linker {
public:
    explicit Linker(const ElfLinkRequest& request) : request_(request) {}
    int run();

private:
    const ElfLinkRequest& request_;
    const ElfDevice* device_ = nullptr;
    ElfDevice spec_device_{};              // a device known from avr-gcc's device specs
    std::string spec_name_, spec_arch_;
    std::string arch_;
    uint32_t data_origin_ = 0x800060;
    std::vector<std::string> search_dirs_;

    std::deque<InputObject> objects_;
    std::deque<ArchiveState> archives_;
    std::vector<Global> globals_;
    std::unordered_map<std::string, int> symbol_index_{4096};
    uint64_t next_seq_ = 0;
    uint64_t new_undefined_ = 0;  // count of symbols that became undefined (ld's undefs list)
    std::set<std::string> comdat_kept_;
    std::vector<OutputSection> outs_;
    std::vector<ScriptSection> script_;
    std::vector<int> order_;  // the output sections in the script's order, orphans among them
    // Orphan outputs: their names (the script entries point into this) and their indices by name.
    std::deque<std::string> orphan_texts_;
    std::unordered_map<std::string, std::vector<int>> orphan_outputs_;
    // ld's place_orphan state while orphans are placed: per kind (code, read-only data, data,
    // bss) the output section it follows once found and the last orphan output of the kind;
    // the statement order as a list (next output, -1 at the end).
    enum { PLACE_TEXT, PLACE_RODATA, PLACE_DATA, PLACE_BSS, PLACE_COUNT };
    struct OrphanState {
        int anchor[PLACE_COUNT] = {-1, -1, -1, -1};
        int last[PLACE_COUNT] = {-1, -1, -1, -1};
        std::vector<int> next;
        int head = -1;
    };
    std::map<std::string, uint32_t> script_symbols_;  // defined by the script: name -> value
    bool failed_ = false;

    // merge groups
    struct MergeEntry {
        std::string text;  // bytes with the terminator
        int owner_object, owner_section;
        uint32_t index = 0;
        int suffix = -1;
        bool kept = true;
    };
    struct MergeGroup {
        uint32_t flags, entsize, align;
        int out;
        std::vector<MergeEntry> entries;
        std::unordered_map<std::string, int> lookup;
    };
    std::vector<MergeGroup> merge_groups_;

    // Linker stubs (avr6, avrxmega6/7): the stub section is the input section of a last
    // object, "linker stubs", as ld's map names it.
    bool stubs_ = false;
    uint32_t next_section_id_ = STUB_SECTION_ID + 1;
    int stub_object_ = -1;
    StubTable stub_table_;
    struct StubTarget {
        int object;
        const Rela* rel;  // the first relocation naming the target
    };
    std::vector<StubTarget> stub_targets_;                        // by adding index
    std::vector<uint8_t> stub_bytes_;
    std::vector<uint32_t> stub_destinations_;                     // by slot
    std::unordered_map<uint32_t, uint32_t> stub_for_destination_;  // target -> first stub's address

    void error(const std::string& text) {
        reportError("%s", text.c_str());
        failed_ = true;
    }

    int lookup(const std::string& name, bool create);
    bool wrapName(const std::string& name, std::string& wrapped) const;
    bool addFile(const std::string& path);
    void loadObject(elf::Object&& object, std::vector<uint32_t>* opened_ids = nullptr);
    void searchArchive(ArchiveState& state);
    bool memberDefines(ArchiveState& state, uint32_t member, const std::string& name);
    void openFirstMember(ArchiveState& state);
    std::string findLibrary(const std::string& name);
    std::string findStartup(const std::string& name);
    void assignSections();
    void collectGarbage();
    using SectionsByName = std::unordered_map<std::string, std::vector<std::pair<int, int>>>;
    template <typename Mark>
    void markStartStop(const std::string& symbol, SectionsByName& by_name, Mark& mark);
    void placeOrphans();
    void placeOrphan(int object, int section, OrphanState& state);
    int orphanAnchor(int place, uint32_t kind, OrphanState& state) const;
    int lastOutputLike(uint32_t kind, uint32_t mask, const OrphanState& state) const;
    int newOrphanOutput(const std::string& name, int after, uint32_t kind);
    bool keptEmpty(size_t os) const;
    void advanceRegions(size_t os, uint32_t current[]) const;
    uint32_t scriptValue(const char* name);
    void mergeSections();
    void allotCommons();
    void addStubSection();
    void collectStubs();
    bool stubKey(const InputObject& obj, uint32_t index, uint32_t& id, uint32_t& value);
    void buildStubs();
    // A common symbol whose object's COMMON section --gc-sections kept.
    bool liveCommon(const Global& g) const {
        return g.state == COMMON && objects_[size_t(g.object)].common_live;
    }
    void layout();
    void defineScriptSymbol(const char* name, uint32_t value, bool provide, int out = -1);
    void defineRegionSymbol(const char* name, uint32_t value);
    void defineCommandLineSymbols();
    bool evaluate(const std::string& expression, uint32_t& value);
    uint32_t sectionAddress(int object, int section) const;
    bool symbolAddress(const InputObject& obj, uint32_t index, int32_t addend, uint32_t& value,
                       bool& undefined_weak);
    uint32_t mergedOffset(int object, int section, uint32_t offset, int& new_object, int& new_section) const;
    void applyRelocation(InputObject& obj, int section_index, const Rela& rel, uint8_t* field,
                         uint32_t place, uint32_t value);
    std::string symbolName(const InputObject& obj, uint32_t index) const;
    bool sectionStart(const std::string& name, uint32_t& address) const;
    bool selectDevice();
    void startCommandLineSymbols();
    bool loadInputs();
    bool loadDefaultLibraries();
    void takeSpecDeviceSizes();
    bool placeSections();
    std::vector<std::vector<uint8_t>> relocatedContents();
    void relocateSection(InputObject& obj, size_t section, std::vector<std::vector<uint8_t>>& contents,
                         std::set<int>& reported);
    void writeMap();
    void writeHexFiles(const std::vector<std::vector<uint8_t>>& contents);
    int symbolOutput(const Global& g) const;
    std::vector<int> sectionList() const;
    void addNonAllocated(ElfImage& image) const;
    int nearbySection(int removed, uint32_t address, int prev, int next, const std::vector<int>& image_index,
                      int first_nonalloc) const;
    void writeElf(const std::vector<std::vector<uint8_t>>& contents);
    void reportMemory();
    bool flashSymbol(const InputObject& obj, uint32_t index) const;
    void compressCode(std::vector<std::vector<uint8_t>>& contents);
};

// --wrap=<symbol>: an undefined reference to symbol is one to __wrap_<symbol>, and one to
// __real_<symbol> is one to symbol, as ld has it. True with `wrapped` set when name changes.
bool Linker::wrapName(const std::string& name, std::string& wrapped) const {
    const auto& wraps = request_.wraps;
    if (std::find(wraps.begin(), wraps.end(), name) != wraps.end()) {
        wrapped = "__wrap_" + name;
        return true;
    }
    if (name.compare(0, 7, "__real_") == 0 && std::find(wraps.begin(), wraps.end(), name.substr(7)) != wraps.end()) {
        wrapped = name.substr(7);
        return true;
    }
    return false;
}

int Linker::lookup(const std::string& name, bool create) {
    auto it = symbol_index_.find(name);
    if (it != symbol_index_.end()) return it->second;
    if (!create) return -1;
    Global g;
    g.name = name;
    g.seq = next_seq_++;
    globals_.push_back(std::move(g));
    symbol_index_.emplace(name, int(globals_.size() - 1));
    return int(globals_.size() - 1);
}

void Linker::loadObject(elf::Object&& object, std::vector<uint32_t>* opened_ids) {
    const int number = int(objects_.size());
    if (device_ && !archCompatible(object.flags & 0x7F, archNumber(arch_)))
        error(object.name + ": architecture " + archName(object.flags & 0x7F) + " is incompatible with the " + arch_ +
              " output for " + device_->name);
    InputObject& obj = objects_.emplace_back();
    obj.number = number;
    obj.elf = std::move(object);
    obj.sections.assign(obj.elf.sections.size(), InputSection{});
    obj.globals.assign(obj.elf.symbols.size(), -1);
    if (stubs_) {
        if (opened_ids) obj.section_ids = std::move(*opened_ids);
        else next_section_id_ = assignSectionIds(obj.elf, next_section_id_, obj.section_ids);
        // avr-gcc runs ld with its LTO plugin, which is offered every object loaded and
        // makes a section of its own for each.
        ++next_section_id_;
    }
    bool makes_common = false;  // bfd makes the object's COMMON section for a common it wins
    // COMDAT groups: the first object with a signature keeps its sections.
    for (const Group& group : obj.elf.groups) {
        if (!group.comdat) continue;
        if (!comdat_kept_.insert(group.signature).second)
            for (uint32_t member : group.members) obj.sections[member].discarded = true;
    }
    for (uint32_t i = obj.elf.first_global; i < obj.elf.symbols.size(); ++i) {
        const elf::Symbol& s = obj.elf.symbols[i];
        if (s.name.empty()) continue;
        std::string wrapped;
        const bool wraps = s.shndx == SHN_UNDEF && !request_.wraps.empty() && wrapName(s.name, wrapped);
        const int gi = lookup(wraps ? wrapped : s.name, true);
        obj.globals[i] = gi;
        Global& g = globals_[size_t(gi)];
        const bool weak = s.bind() == STB_WEAK;
        bool undefined = s.shndx == SHN_UNDEF;
        if (!undefined && s.shndx < SHN_LORESERVE && obj.sections[s.shndx].discarded) undefined = true;
        const bool created = g.state == UNDEFINED && g.object == -1 && !g.referenced;
        if (undefined) {
            if (created) {
                g.state = weak ? UNDEFINED_WEAK : UNDEFINED;
                g.referenced = true;
                ++new_undefined_;
            } else if (g.state == UNDEFINED_WEAK && !weak) {
                g.state = UNDEFINED;
            }
            g.referenced = true;
            continue;
        }
        if (s.shndx == SHN_COMMON) {
            if (created || g.state == UNDEFINED || g.state == UNDEFINED_WEAK ||
                (g.state == DEFINED && g.weak)) {
                g.state = COMMON;
                g.object = number;
                makes_common = true;
                g.size = s.size;
                g.common_align = s.value ? s.value : 1;
                g.type = s.type();
                g.weak = false;
            } else if (g.state == COMMON) {
                if (s.size > g.size) {
                    g.size = s.size;
                    g.object = number;
                    makes_common = true;
                }
                if (s.value > g.common_align) g.common_align = s.value;
            }
            g.referenced = true;
            continue;
        }
        // A definition.
        if (created || g.state == UNDEFINED || g.state == UNDEFINED_WEAK || g.state == COMMON ||
            (g.state == DEFINED && g.weak && !weak)) {
            g.state = DEFINED;
            g.weak = weak;
            g.object = number;
            g.shndx = s.shndx;
            g.value = s.value;
            g.size = s.size;
            g.type = s.type();
        } else if (g.state == DEFINED && !g.weak && !weak) {
            error(obj.elf.name + ": multiple definition of `" + s.name + "'; first defined in " +
                  objects_[size_t(g.object)].elf.name);
        }
        g.referenced = true;
    }
    if (stubs_ && makes_common) obj.common_id = next_section_id_++;
}

// bfd checks the first member of an archive with an index when it opens the archive, which
// numbers that member's sections then.
void Linker::openFirstMember(ArchiveState& state) {
    const uint32_t first = uint32_t(state.archive.first_member);
    if (!state.archive.has_index || first == 0) return;
    ArchiveMember m;
    elf::Object object;
    std::string why;
    if (!archiveMember(state.archive, first, m, why) ||
        !readObject(state.archive.buffer, m.data_offset, m.size, object, why))
        return;  // not an object: bfd lets that pass, and so do we until it is pulled
    next_section_id_ = assignSectionIds(object, next_section_id_, state.opened_ids[first]);
}

bool Linker::memberDefines(ArchiveState& state, uint32_t member, const std::string& name) {
    ArchiveMember m;
    elf::Object object;
    std::string why;
    if (!archiveMember(state.archive, member, m, why)) return false;
    if (!readObject(state.archive.buffer, m.data_offset, m.size, object, why)) return false;
    // ld opens the member to look (which numbers its sections) and keeps it open.
    if (stubs_ && !state.loaded.count(member) && !state.opened_ids.count(member))
        next_section_id_ = assignSectionIds(object, next_section_id_, state.opened_ids[member]);
    for (uint32_t i = object.first_global; i < object.symbols.size(); ++i) {
        const elf::Symbol& s = object.symbols[i];
        if (s.name == name) return s.shndx != SHN_UNDEF && s.shndx != SHN_COMMON;
    }
    return false;
}

void Linker::searchArchive(ArchiveState& state) {
    Archive& archive = state.archive;
    if (archive.index.empty()) return;
    bool loop;
    do {
        loop = false;
        uint32_t last = UINT32_MAX;
        for (size_t i = 0; i < archive.index.size(); ++i) {
            if (state.defined[i] || state.included[i]) continue;
            const uint32_t member = archive.index[i].second;
            if (member == last || state.loaded.count(member)) {
                state.included[i] = true;
                continue;
            }
            const int gi = lookup(archive.index[i].first, false);
            if (gi < 0) continue;
            const Global& g = globals_[size_t(gi)];
            if (g.state == COMMON) {
                if (!memberDefines(state, member, g.name)) continue;
            } else if (g.state != UNDEFINED) {
                if (g.state != UNDEFINED_WEAK) state.defined[i] = true;
                continue;
            }
            ArchiveMember m;
            elf::Object object;
            std::string why;
            if (!archiveMember(archive, member, m, why)) {
                error(archive.path + ": " + why);
                exitLink(1);
            }
            const std::string name = archive.path + "(" + m.name + ")";
            if (!readObject(archive.buffer, m.data_offset, m.size, object, why)) {
                error(name + ": " + why);
                exitLink(1);
            }
            object.name = name;
            object.archive = archive.path;
            state.loaded.insert(member);
            auto opened = state.opened_ids.find(member);
            loadObject(std::move(object), opened == state.opened_ids.end() ? nullptr : &opened->second);
            loop = true;
            last = member;
            state.included[i] = true;
        }
    } while (loop);
}

bool Linker::addFile(const std::string& path) {
    std::string why;
    std::shared_ptr<const Bytes> buffer = Bytes::map(path, why);
    if (!buffer) {
        error(why + " '" + path + "'");
        return false;
    }
    if (isArchive(*buffer)) {
        ArchiveState& state = archives_.emplace_back();
        state.archive.path = path;
        if (!readArchive(buffer, state.archive, why)) {
            error(path + ": " + why);
            return false;
        }
        if (!state.archive.has_index) {
            // No symbol index: build the one ranlib would write, members in order.
            for (uint32_t m = 0; m < state.archive.members.size(); ++m) {
                const ArchiveMember& member = state.archive.members[m];
                elf::Object object;
                if (!readObject(buffer, member.data_offset, member.size, object, why)) {
                    error(path + "(" + member.name + "): " + why);
                    return false;
                }
                for (uint32_t i = object.first_global; i < object.symbols.size(); ++i) {
                    const elf::Symbol& s = object.symbols[i];
                    if (s.shndx != SHN_UNDEF && !s.name.empty() && (s.bind() == STB_GLOBAL || s.bind() == STB_WEAK))
                        state.archive.index.emplace_back(s.name, uint32_t(member.header_offset));
                }
            }
        }
        state.defined.assign(state.archive.index.size(), false);
        state.included.assign(state.archive.index.size(), false);
        if (stubs_) openFirstMember(state);
        return true;
    }
    if (!isElf(*buffer)) {
        error(path + ": not an ELF object or archive (text object modules cannot be linked with ELF objects)");
        return false;
    }
    elf::Object object;
    if (!readObject(buffer, 0, buffer->size(), object, why)) {
        error(path + ": " + why);
        return false;
    }
    for (const elf::Symbol& sym : object.symbols)
        if (sym.name == "__gnu_lto_slim") {
            error(path + ": an LTO object (-flto) holds no code for a linker without the LTO plugin; "
                         "compile without -flto, or with -ffat-lto-objects");
            return false;
        }
    object.name = path;
    loadObject(std::move(object));
    return true;
}

std::string Linker::findLibrary(const std::string& name) {
    struct stat info{};
    for (const std::string& dir : search_dirs_) {
        std::string path = dir + "/lib" + name + ".a";
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

std::string Linker::findStartup(const std::string& name) {
    struct stat info{};
    for (const std::string& dir : search_dirs_) {
        std::string path = dir + "/" + name;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

// ---- layout ----

void Linker::assignSections() {
    script_ = defaultScript(arch_ == "avrtiny");
    order_ = scriptOrder(arch_ == "avrtiny");
    outs_.clear();
    for (const ScriptSection& s : script_) {
        OutputSection out;
        out.name = s.name;
        out.region = s.region;
        out.lma_region = s.lma_region;
        outs_.push_back(out);
    }
    // Every input section goes to the first statement that matches it; KEEP marks it
    // wherever it matches. Matching depends on the name and, for the statements with a file
    // pattern, on the archive: the answers are cached by both.
    // The patterns in script order, bucketed by the character after the leading dot: a name
    // is tried only against the patterns that can match it. All patterns of the script are a
    // literal or a literal followed by one '*'.
    struct Pattern {
        std::string literal;
        bool prefix;
        int out, statement, file;  // file: index of the statement's file pattern, or -1
        bool keep;
    };
    std::vector<Pattern> patterns;
    std::vector<const char*> files;
    for (size_t os = 0; os < script_.size(); ++os) {
        const auto& statements = script_[os].statements;
        for (size_t k = 0; k < statements.size(); ++k) {
            const Statement& st = statements[k];
            if (st.kind != Statement::WILD) continue;
            int file = -1;
            if (st.file) {
                files.push_back(st.file);
                file = int(files.size() - 1);
            }
            for (const char* p : st.patterns) {
                std::string literal = p;
                const bool prefix = !literal.empty() && literal.back() == '*';
                if (prefix) literal.pop_back();
                patterns.push_back(Pattern{literal, prefix, int(os), int(k), file, st.keep});
            }
        }
    }
    std::vector<std::vector<const Pattern*>> buckets(256);
    for (const Pattern& p : patterns) buckets[p.literal.size() > 1 ? uint8_t(p.literal[1]) : 0].push_back(&p);
    std::vector<bool> file_match(files.size());
    for (size_t o = 0; o < objects_.size(); ++o) {
        InputObject& obj = objects_[o];
        for (size_t f = 0; f < files.size(); ++f)
            file_match[f] = !obj.elf.archive.empty() && globMatch(files[f], obj.elf.archive.c_str());
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            InputSection& in = obj.sections[i];
            if (!(s.flags & SHF_ALLOC) || in.discarded) continue;
            if (s.type != SHT_PROGBITS && s.type != SHT_NOBITS && s.type != SHT_NOTE) continue;
            in.out = -1;
            in.keep = false;
            if (s.name.size() > 1) {
                for (const Pattern* p : buckets[uint8_t(s.name[1])]) {
                    if (p->file >= 0 && !file_match[size_t(p->file)]) continue;
                    const bool match = p->prefix ? s.name.compare(0, p->literal.size(), p->literal) == 0
                                                 : s.name == p->literal;
                    if (!match) continue;
                    if (p->keep) in.keep = true;
                    if (in.out < 0) {
                        in.out = p->out;
                        in.statement = p->statement;
                    }
                }
            }
            // The rest are orphans (placed after --gc-sections), but for what ld would put in
            // script sections bkwlink leaves out, and notes.
            if (in.out < 0 && (s.type == SHT_NOTE || unmodelledScriptSection(s.name)))
                error(obj.elf.name + ": section " + s.name + " is not placed by bkwlink (" +
                      (s.type == SHT_NOTE ? "an allocated note the default script does not name"
                                          : "the default script puts it in a section bkwlink does not make") + ")");
        }
    }
}

namespace {
// <name> of __start_<name> and __stop_<name>, empty for other symbols.
std::string startStopSection(const std::string& symbol) {
    if (symbol.compare(0, 8, "__start_") == 0) return symbol.substr(8);
    if (symbol.compare(0, 7, "__stop_") == 0) return symbol.substr(7);
    return {};
}
}  // namespace

// An undefined __start_<name> or __stop_<name> that a kept section refers to keeps every
// section of that name (ld defines them for the orphan section; the glibc rule of its
// --gc-sections). Each name is marked once.
template <typename Mark>
void Linker::markStartStop(const std::string& symbol, SectionsByName& by_name, Mark& mark) {
    const std::string name = startStopSection(symbol);
    auto it = name.empty() ? by_name.end() : by_name.find(name);
    if (it == by_name.end()) return;
    const auto sections = std::move(it->second);
    by_name.erase(it);
    for (auto [o, s] : sections) mark(o, s);
}

void Linker::collectGarbage() {
    for (InputObject& obj : objects_)
        for (size_t i = 1; i < obj.sections.size(); ++i) obj.sections[i].live = false;
    for (InputObject& obj : objects_) obj.common_live = false;
    // The group of each section (-1: none), so that marking one member is not a scan of all
    // groups.
    std::vector<std::vector<int>> group_of(objects_.size());
    for (size_t o = 0; o < objects_.size(); ++o) {
        const InputObject& obj = objects_[o];
        group_of[o].assign(obj.sections.size(), -1);
        for (size_t k = 0; k < obj.elf.groups.size(); ++k)
            for (uint32_t m : obj.elf.groups[k].members)
                if (m < obj.sections.size()) group_of[o][m] = int(k);
    }
    // Sections by name, where an undefined __start_<name> or __stop_<name> may ask for them.
    SectionsByName by_name;
    if (std::any_of(globals_.begin(), globals_.end(), [](const Global& g) {
            return (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) && !startStopSection(g.name).empty();
        }))
        for (size_t o = 0; o < objects_.size(); ++o)
            for (size_t i = 1; i < objects_[o].sections.size(); ++i)
                by_name[objects_[o].elf.sections[i].name].emplace_back(int(o), int(i));
    std::vector<std::pair<int, int>> work;
    auto mark = [&](int o, int s) {
        InputObject& obj = objects_[size_t(o)];
        if (s <= 0 || size_t(s) >= obj.sections.size()) return;
        InputSection& in = obj.sections[size_t(s)];
        if (in.live || in.discarded) return;
        in.live = true;
        work.emplace_back(o, s);
        // A member of a group keeps the whole group.
        if (const int k = group_of[size_t(o)][size_t(s)]; k >= 0)
            for (uint32_t m : obj.elf.groups[size_t(k)].members)
                if (m < obj.sections.size() && !obj.sections[m].live && !obj.sections[m].discarded) {
                    obj.sections[m].live = true;
                    work.emplace_back(o, int(m));
                }
    };
    for (size_t o = 0; o < objects_.size(); ++o) {
        InputObject& obj = objects_[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            // Roots, as ld: KEEP sections and notes outside groups. Sections that are not
            // allocated (debug information) are kept without following their relocations.
            const bool grouped = group_of[o][i] >= 0;
            if (obj.sections[i].keep || (s.type == SHT_NOTE && !grouped)) mark(int(o), int(i));
        }
    }
    for (const std::string& name : request_.undefined) {
        const Global& g = globals_[size_t(lookup(name, true))];
        if (g.state == DEFINED && g.shndx != SHN_UNDEF && g.shndx < SHN_LORESERVE) mark(g.object, int(g.shndx));
        if (g.state == COMMON) objects_[size_t(g.object)].common_live = true;
    }
    while (!work.empty()) {
        auto [o, s] = work.back();
        work.pop_back();
        InputObject& obj = objects_[size_t(o)];
        for (const Rela& r : obj.elf.relocations[size_t(s)]) {
            if (r.symbol == 0) continue;
            if (r.symbol < obj.elf.first_global) {
                const elf::Symbol& sym = obj.elf.symbols[r.symbol];
                if (sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE) mark(o, sym.shndx);
                continue;
            }
            const int gi = obj.globals[r.symbol];
            if (gi < 0) continue;
            const Global& g = globals_[size_t(gi)];
            if (g.state == DEFINED && g.shndx != SHN_UNDEF && g.shndx < SHN_LORESERVE) mark(g.object, int(g.shndx));
            if (g.state == COMMON) objects_[size_t(g.object)].common_live = true;
            if (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) markStartStop(g.name, by_name, mark);
        }
    }
}

// ---- orphan sections ----
// As ld's place_orphan (ELF emulation of binutils 2.26): an input section the script does not
// name joins an orphan output section of its name when both are loaded or both are not; else
// it gets a new output section after the last one of its kind (code after .text, data after
// .data, bss after .bss; read-only data after the last section with its flags, else after the
// last read-only one: .text or the code orphans), in that section's memory regions. A new
// section whose name is a C identifier provides __start_<name> and __stop_<name>.

namespace {
bool cIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}
}  // namespace

void Linker::placeOrphans() {
    // What the script's sections hold decides where read-only orphans go.
    for (InputObject& obj : objects_)
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out >= 0 && in.live && !in.discarded) addKind(outs_[size_t(in.out)], inputKind(obj.elf.sections[i]));
        }
    OrphanState state;
    state.next.assign(outs_.size(), -1);
    state.head = order_.front();
    for (size_t k = 0; k + 1 < order_.size(); ++k) state.next[size_t(order_[k])] = order_[k + 1];
    for (size_t o = 0; o < objects_.size(); ++o) {
        InputObject& obj = objects_[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            const InputSection& in = obj.sections[i];
            if (in.out < 0 && in.live && !in.discarded && (s.flags & SHF_ALLOC) &&
                (s.type == SHT_PROGBITS || s.type == SHT_NOBITS))
                placeOrphan(int(o), int(i), state);
        }
    }
    order_.clear();
    for (int os = state.head; os >= 0; os = state.next[size_t(os)]) order_.push_back(os);
}

void Linker::placeOrphan(int object, int section, OrphanState& state) {
    const elf::Section& s = objects_[size_t(object)].elf.sections[size_t(section)];
    InputSection& in = objects_[size_t(object)].sections[size_t(section)];
    const uint32_t kind = inputKind(s);
    auto join = [&](int os) {
        in.out = os;
        in.statement = cIdentifier(s.name) ? 1 : 0;  // after the PROVIDE of __start_
        addKind(outs_[size_t(os)], kind);
    };
    if (auto same = orphan_outputs_.find(s.name); same != orphan_outputs_.end())
        for (int os : same->second)
            if (((outs_[size_t(os)].kind ^ kind) & (KIND_ALLOC | KIND_LOAD)) == 0) return join(os);
    const int place = !(kind & KIND_LOAD) ? PLACE_BSS
                      : !(kind & KIND_READONLY) ? PLACE_DATA
                      : (kind & KIND_CODE) ? PLACE_TEXT
                      : PLACE_RODATA;
    const int after = orphanAnchor(place, kind, state);
    const int os = newOrphanOutput(s.name, after, kind);
    state.next.push_back(-1);
    // The first orphan of a kind goes right after the section it follows, the others after
    // the last orphan of the kind.
    const int previous = state.last[place] >= 0 ? state.last[place] : after;
    state.next[size_t(os)] = state.next[size_t(previous)];
    state.next[size_t(previous)] = os;
    state.last[place] = os;
    join(os);
}

// The output section an orphan of a kind follows (and takes its regions from).
int Linker::orphanAnchor(int place, uint32_t kind, OrphanState& state) const {
    if (state.anchor[place] >= 0) return state.anchor[place];
    if (place == PLACE_TEXT) return state.anchor[place] = OUT_TEXT;
    if (place == PLACE_DATA) return state.anchor[place] = OUT_DATA;
    if (place == PLACE_BSS) return state.anchor[place] = OUT_BSS;
    if (arch_ == "avrtiny") return state.anchor[place] = OUT_RODATA;
    // No .rodata section: the last one with the same flags becomes the anchor; without one
    // the last read-only loaded one is followed this time.
    const int exact = lastOutputLike(kind, KIND_ALLOC | KIND_LOAD | KIND_READONLY | KIND_CODE, state);
    if (exact >= 0) return state.anchor[place] = exact;
    const int similar = lastOutputLike(kind, KIND_ALLOC | KIND_LOAD | KIND_READONLY, state);
    return similar >= 0 ? similar : OUT_TEXT;
}

int Linker::lastOutputLike(uint32_t kind, uint32_t mask, const OrphanState& state) const {
    int found = -1;
    for (int os = state.head; os >= 0; os = state.next[size_t(os)]) {
        const OutputSection& out = outs_[size_t(os)];
        if (out.has_input && ((out.kind ^ kind) & mask) == 0) found = os;
    }
    return found;
}

int Linker::newOrphanOutput(const std::string& name, int after, uint32_t kind) {
    const int os = int(outs_.size());
    OutputSection out;
    out.name = name;
    out.orphan = true;
    out.follows = after;
    // The regions of the section it follows; with none, ld's default for its flags.
    out.region = outs_[size_t(after)].region;
    out.lma_region = outs_[size_t(after)].lma_region;
    if (out.region == REGION_DEFAULT) out.region = out.lma_region;
    if (out.region == REGION_DEFAULT) out.region = kind & (KIND_READONLY | KIND_CODE) ? REGION_TEXT : REGION_DATA;
    outs_.push_back(std::move(out));
    ScriptSection script{orphan_texts_.emplace_back(name).c_str(), {}};
    if (cIdentifier(name)) {
        script.statements.push_back(provide(orphan_texts_.emplace_back("__start_" + name).c_str()));
        script.statements.push_back(wild({}));
        script.statements.push_back(provide(orphan_texts_.emplace_back("__stop_" + name).c_str()));
    } else {
        script.statements.push_back(wild({}));
    }
    script_.push_back(std::move(script));
    orphan_outputs_[name].push_back(os);
    return os;
}

void Linker::mergeSections() {
    for (size_t o = 0; o < objects_.size(); ++o) {
        InputObject& obj = objects_[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            InputSection& in = obj.sections[i];
            in.size = s.size;
            if (in.out < 0 || !in.live || in.discarded || !(s.flags & SHF_MERGE) || s.type != SHT_PROGBITS) continue;
            if (s.entsize == 0 || s.size == 0 || s.size % s.entsize != 0) continue;
            const bool strings = (s.flags & SHF_STRINGS) != 0;
            if (strings && (s.entsize != 1 || s.data[s.size - 1] != 0)) continue;
            if (s.addralign > s.entsize) continue;
            int group = -1;
            for (size_t g = 0; g < merge_groups_.size(); ++g) {
                const MergeGroup& mg = merge_groups_[g];
                if (mg.flags == (s.flags & (SHF_MERGE | SHF_STRINGS)) && mg.entsize == s.entsize &&
                    mg.align == s.addralign && mg.out == in.out) {
                    group = int(g);
                    break;
                }
            }
            if (group < 0) {
                merge_groups_.push_back(MergeGroup{s.flags & (SHF_MERGE | SHF_STRINGS), s.entsize, s.addralign, in.out, {}, {}});
                group = int(merge_groups_.size() - 1);
            }
            MergeGroup& mg = merge_groups_[size_t(group)];
            in.merged = true;
            in.merge_group = group;
            uint32_t pos = 0;
            while (pos < s.size) {
                uint32_t len = s.entsize;
                if (strings) {
                    const void* nul = std::memchr(s.data + pos, 0, s.size - pos);
                    len = uint32_t(static_cast<const uint8_t*>(nul) - (s.data + pos)) + 1;
                }
                std::string text(reinterpret_cast<const char*>(s.data + pos), len);
                auto it = mg.lookup.find(text);
                int entry;
                if (it == mg.lookup.end()) {
                    mg.entries.push_back(MergeEntry{text, int(o), int(i)});
                    entry = int(mg.entries.size() - 1);
                    mg.lookup.emplace(std::move(text), entry);
                } else {
                    entry = it->second;
                }
                in.pieces.push_back(MergePiece{pos, len, entry});
                pos += len;
            }
        }
    }
    for (MergeGroup& mg : merge_groups_) {
        if (mg.flags & SHF_STRINGS) {
            // Suffix merging as ld's merge_strings: sort by reversed text, fold each string
            // into the next longer one that ends with it.
            std::vector<int> order(mg.entries.size());
            for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
            auto body = [&](int e) -> const std::string& { return mg.entries[size_t(e)].text; };
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                const std::string& A = body(a);
                const std::string& B = body(b);
                size_t la = A.size() - 1, lb = B.size() - 1;  // without the terminator
                size_t l = std::min(la, lb);
                for (size_t k = 1; k <= l; ++k) {
                    unsigned char ca = A[la - k], cb = B[lb - k];
                    if (ca != cb) return ca < cb;
                }
                return la < lb;
            });
            if (!order.empty()) {
                int e = order.back();
                for (size_t k = order.size() - 1; k-- > 0;) {
                    int c = order[k];
                    const std::string& E = body(e);
                    const std::string& C = body(c);
                    if (E.size() > C.size() && E.compare(E.size() - C.size(), C.size(), C) == 0) {
                        mg.entries[size_t(c)].suffix = e;
                        mg.entries[size_t(c)].kept = false;
                    } else {
                        e = c;
                    }
                }
            }
        }
        // Positions of the kept entries within their owners.
        std::map<std::pair<int, int>, uint32_t> sizes;
        for (MergeEntry& me : mg.entries) {
            if (!me.kept) continue;
            uint32_t& size = sizes[{me.owner_object, me.owner_section}];
            size = alignUp(size, mg.align);
            me.index = size;
            size += uint32_t(me.text.size());
        }
        for (MergeEntry& me : mg.entries) {
            if (me.kept) continue;
            const MergeEntry& target = mg.entries[size_t(me.suffix)];
            me.owner_object = target.owner_object;
            me.owner_section = target.owner_section;
            me.index = target.index + uint32_t(target.text.size() - me.text.size());
        }
        for (size_t o = 0; o < objects_.size(); ++o) {
            InputObject& obj = objects_[o];
            for (size_t i = 1; i < obj.sections.size(); ++i) {
                InputSection& in = obj.sections[i];
                if (!in.merged || &merge_groups_[size_t(in.merge_group)] != &mg) continue;
                auto it = sizes.find({int(o), int(i)});
                in.size = it == sizes.end() ? 0 : it->second;
                in.merged_data.assign(in.size, 0);
            }
        }
        for (MergeEntry& me : mg.entries) {
            if (!me.kept) continue;
            InputSection& in = objects_[size_t(me.owner_object)].sections[size_t(me.owner_section)];
            std::memcpy(in.merged_data.data() + me.index, me.text.data(), me.text.size());
        }
    }
}

void Linker::allotCommons() {
    // ld allots commons in the order of its symbol hash table (4051 buckets, newest first
    // within a bucket), each into the COMMON section of the object that owns it.
    std::vector<int> commons;
    for (size_t g = 0; g < globals_.size(); ++g)
        if (globals_[g].state == COMMON && objects_[size_t(globals_[g].object)].common_live) commons.push_back(int(g));
    std::sort(commons.begin(), commons.end(), [&](int a, int b) {
        const Global& A = globals_[size_t(a)];
        const Global& B = globals_[size_t(b)];
        uint64_t ba = bfdHash(A.name) % 4051, bb = bfdHash(B.name) % 4051;
        if (ba != bb) return ba < bb;
        return A.seq > B.seq;
    });
    for (int gi : commons) {
        Global& g = globals_[size_t(gi)];
        InputObject& obj = objects_[size_t(g.object)];
        uint32_t align = 1;
        while (align < g.common_align && align < 16) align <<= 1;
        obj.common_size = alignUp(obj.common_size, align);
        g.value = obj.common_size;
        obj.common_size += g.size;
        if (align > obj.common_align) obj.common_align = align;
        obj.commons.push_back(gi);
    }
}

// ---- linker stubs ----

void Linker::addStubSection() {
    InputObject& obj = objects_.emplace_back();
    obj.number = int(objects_.size() - 1);
    obj.elf.name = "linker stubs";
    obj.elf.sections.resize(2);
    elf::Section& s = obj.elf.sections[1];
    s.name = ".trampolines";
    s.type = SHT_PROGBITS;
    s.flags = SHF_ALLOC | SHF_EXECINSTR;
    s.addralign = 2;
    obj.elf.symbols.assign(1, elf::Symbol{});
    obj.elf.relocations.resize(2);
    obj.sections.assign(2, InputSection{});
    obj.globals.assign(1, -1);
    obj.section_ids = {0, STUB_SECTION_ID};
    stub_object_ = obj.number;
}

// ld's name of a gs() target: the id of the section holding it and its offset there, the
// addend left to the caller. False for a target ld makes no stub for.
bool Linker::stubKey(const InputObject& obj, uint32_t index, uint32_t& id, uint32_t& value) {
    const elf::Symbol& sym = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (index == 0 || sym.shndx == SHN_UNDEF || sym.shndx >= obj.sections.size()) return false;
        id = obj.section_ids[sym.shndx];
        value = sym.type() == STT_SECTION ? 0 : sym.value;
        return id != 0;
    }
    const Global& g = globals_[size_t(obj.globals[index])];
    if (g.state == DEFINED) {
        if (g.shndx == SHN_ABS) {
            id = ABS_SECTION_ID;
        } else {
            const InputObject& owner = objects_[size_t(g.object)];
            if (g.shndx >= owner.section_ids.size()) return false;
            id = owner.section_ids[g.shndx];
        }
        value = g.value;
        return id != 0;
    }
    if (g.state == COMMON) {
        id = objects_[size_t(g.object)].common_id;
        value = g.value;
        return id != 0;
    }
    if (g.state == SCRIPT)
        error(obj.elf.name + ": gs() of the script symbol `" + g.name +
              "' on a device with linker stubs is not supported");
    return false;  // undefined: ld makes no stub
}

// Every gs() target of the placed sections gets a stub, needed or not (as ld's sizing before
// the layout has it), in the order ld's table walk gives.
void Linker::collectStubs() {
    for (size_t o = 0; o < objects_.size(); ++o) {
        if (int(o) == stub_object_) continue;
        const InputObject& obj = objects_[o];
        std::vector<uint32_t> order;  // bfd's section list is in id order
        for (uint32_t i = 1; i < obj.sections.size(); ++i)
            if (obj.section_ids[i] && !obj.elf.relocations[i].empty()) order.push_back(i);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return obj.section_ids[a] < obj.section_ids[b]; });
        for (uint32_t i : order) {
            const InputSection& in = obj.sections[i];
            // Debug sections hold no gs() relocations; the others must be in the output.
            if (!(obj.elf.sections[i].flags & SHF_ALLOC) || in.discarded || in.out < 0 || !in.live) continue;
            for (const Rela& rel : obj.elf.relocations[i]) {
                if (rel.type != R_AVR_16_PM && rel.type != R_AVR_LO8_LDI_GS && rel.type != R_AVR_HI8_LDI_GS) continue;
                uint32_t id, value;
                if (rel.symbol >= obj.elf.symbols.size() || !stubKey(obj, rel.symbol, id, value)) continue;
                if (stub_table_.add(id, value + uint32_t(rel.addend)).second) stub_targets_.push_back({int(o), &rel});
            }
        }
    }
    if (stub_table_.size() > StubTable::CAPACITY) {
        error("more than " + std::to_string(StubTable::CAPACITY) + " linker stubs (gs() targets) are not supported");
        return;
    }
    const uint32_t size = uint32_t(4 * stub_table_.size());
    objects_[size_t(stub_object_)].elf.sections[1].size = size;
    objects_[size_t(stub_object_)].sections[1].size = size;
}

// The stubs' jumps, once the layout gives their targets; a gs() relocation to a target
// beyond 128 KB takes the first stub that jumps there.
void Linker::buildStubs() {
    const std::vector<uint32_t> slots = stub_table_.slots();
    stub_destinations_.assign(slots.size(), 0);
    for (size_t k = 0; k < slots.size(); ++k) {
        const StubTarget& t = stub_targets_[k];
        uint32_t value;
        bool weak;
        symbolAddress(objects_[size_t(t.object)], t.rel->symbol, t.rel->addend, value, weak);
        stub_destinations_[slots[k]] = value;
    }
    const uint32_t base = sectionAddress(stub_object_, 1);
    stub_bytes_.assign(4 * slots.size(), 0);
    for (uint32_t slot = 0; slot < stub_destinations_.size(); ++slot) {
        const uint32_t target = stub_destinations_[slot];
        if (target & 1) {
            char text[96];
            std::snprintf(text, sizeof text, "linker stub to the odd address 0x%x", unsigned(target));
            error(text);
        }
        encodeStubJump(target, &stub_bytes_[4 * slot]);
        stub_for_destination_.emplace(target, base + 4 * slot);
    }
    objects_[size_t(stub_object_)].elf.sections[1].data = stub_bytes_.data();
}

// ---- --defsym ----

// numbers (decimal, 0x hex, a K or M suffix) and symbols joined by + and -, as ld reads the
// usual --defsym values.
bool Linker::evaluate(const std::string& expression, uint32_t& value) {
    uint32_t total = 0;
    size_t pos = 0;
    bool negate = false;
    auto fail = [&](const std::string& why) {
        error("--defsym expression '" + expression + "': " + why);
        return false;
    };
    for (;;) {
        while (pos < expression.size() && expression[pos] == ' ') ++pos;
        const size_t start = pos;
        uint32_t term = 0;
        if (pos < expression.size() && std::isdigit(static_cast<unsigned char>(expression[pos]))) {
            const bool hex = expression.compare(pos, 2, "0x") == 0 || expression.compare(pos, 2, "0X") == 0;
            if (hex) pos += 2;
            const size_t digits = pos;
            uint64_t number = 0;
            while (pos < expression.size() && std::isxdigit(static_cast<unsigned char>(expression[pos])) &&
                   (hex || std::isdigit(static_cast<unsigned char>(expression[pos])))) {
                const char c = char(std::tolower(static_cast<unsigned char>(expression[pos++])));
                number = number * (hex ? 16 : 10) + uint64_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
                if (number > 0xFFFFFFFFu) return fail("number too large");
            }
            if (pos == digits) return fail("a number without digits");
            if (pos < expression.size() && (expression[pos] == 'K' || expression[pos] == 'k')) number <<= 10, ++pos;
            else if (pos < expression.size() && (expression[pos] == 'M' || expression[pos] == 'm')) number <<= 20, ++pos;
            if (number > 0xFFFFFFFFu) return fail("number too large");
            term = uint32_t(number);
        } else {
            while (pos < expression.size() && expression[pos] != '+' && expression[pos] != '-' && expression[pos] != ' ') ++pos;
            if (pos == start) return fail("a term is missing");
            const std::string name = expression.substr(start, pos - start);
            const int gi = lookup(name, false);
            const Global* g = gi >= 0 ? &globals_[size_t(gi)] : nullptr;
            if (!g || (g->state != DEFINED && g->state != SCRIPT && !liveCommon(*g)))
                return fail("undefined symbol `" + name + "' referenced in expression");
            term = g->address;
        }
        total = negate ? total - term : total + term;
        while (pos < expression.size() && expression[pos] == ' ') ++pos;
        if (pos == expression.size()) break;
        if (expression[pos] != '+' && expression[pos] != '-') return fail("expected + or - at '" + expression.substr(pos) + "'");
        negate = expression[pos++] == '-';
    }
    value = total;
    return true;
}

void Linker::defineCommandLineSymbols() {
    for (const auto& [name, expression] : request_.defsyms) {
        uint32_t value = 0;
        if (!evaluate(expression, value)) continue;
        defineScriptSymbol(name.c_str(), value, false);
    }
}

void Linker::defineRegionSymbol(const char* name, uint32_t value) {
    const int gi = lookup(name, false);
    if (gi >= 0) {
        Global& g = globals_[size_t(gi)];
        // The script's assignment keeps the value but the symbol becomes its own: no longer
        // weak (the start-up objects define these weak).
        if (g.state == DEFINED) g.weak = false;
        if (g.state == DEFINED || g.state == COMMON || g.state == SCRIPT) return;
    }
    defineScriptSymbol(name, value, false);
    globals_[size_t(lookup(name, false))].absolute = true;
}

void Linker::defineScriptSymbol(const char* name, uint32_t value, bool provide, int out) {
    const int gi = lookup(name, false);
    if (provide) {
        if (gi < 0) return;
        Global& g = globals_[size_t(gi)];
        if (g.state != UNDEFINED && g.state != UNDEFINED_WEAK) return;
    }
    const int index = gi >= 0 ? gi : lookup(name, true);
    Global& g = globals_[size_t(index)];
    g.state = SCRIPT;
    g.value = value;
    g.address = value;
    g.object = -1;
    g.shndx = SHN_ABS;
    g.script_out = out;
    script_symbols_[name] = value;
}

// The value of a symbol the script assigns from DEFINED(X) ? X : default.
uint32_t Linker::scriptValue(const char* name) {
    const int gi = lookup(name, false);
    if (gi < 0) return 0;
    const Global& g = globals_[size_t(gi)];
    return g.state == DEFINED && g.shndx == SHN_ABS ? g.value : g.address;
}

// ld keeps an empty output section only where the script assigns to "." in it (ALIGN): .text
// and .data; it removes the others before it sizes any.
// --section-start for this output section: the last one given.
bool Linker::sectionStart(const std::string& name, uint32_t& address) const {
    bool found = false;
    for (const auto& [section, start] : request_.section_starts)
        if (section == name) {
            address = start;
            found = true;
        }
    return found;
}

bool Linker::keptEmpty(size_t os) const {
    if (outs_[os].orphan) return false;
    for (const Statement& st : script_[os].statements)
        if (st.kind == Statement::ALIGN2) return true;
    return false;
}

// After a section is placed: the next addresses of its regions. An empty section ld removes
// moves nothing (its alignment neither).
void Linker::advanceRegions(size_t os, uint32_t current[]) const {
    const OutputSection& out = outs_[os];
    if (out.size == 0 && !keptEmpty(os)) return;
    if (out.region != REGION_DEFAULT) current[out.region] = out.vma + out.size;
    if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region && out.type == SHT_PROGBITS)
        current[out.lma_region] = out.lma + out.size;
}

void Linker::layout() {
    // The script's region symbols, X = DEFINED(X) ? X : default; the start-up objects of
    // avr-libc define most of them (weak, absolute) for their device.
    defineRegionSymbol("__TEXT_REGION_ORIGIN__", 0);
    defineRegionSymbol("__DATA_REGION_ORIGIN__", defaultDataOrigin(arch_));
    defineRegionSymbol("__TEXT_REGION_LENGTH__", textRegionLength(arch_));
    const bool tiny = arch_ == "avrtiny";
    defineRegionSymbol("__DATA_REGION_LENGTH__", tiny ? 0x100 : 0x10000 - (defaultDataOrigin(arch_) & 0xFFFF));
    if (!tiny) defineRegionSymbol("__EEPROM_REGION_LENGTH__", 64 * 1024);
    defineRegionSymbol("__FUSE_REGION_LENGTH__", tiny ? 2 : 1024);
    defineRegionSymbol("__LOCK_REGION_LENGTH__", tiny ? 2 : 1024);
    defineRegionSymbol("__SIGNATURE_REGION_LENGTH__", tiny ? 4 : 1024);
    if (!tiny) defineRegionSymbol("__USER_SIGNATURE_REGION_LENGTH__", 1024);
    if (tiny) defineRegionSymbol("__RODATA_PM_OFFSET__", 0x4000);
    // Without -Tdata from the device-specs file, .data starts at the data region's origin.
    if (!(device_ && device_->data_start_given)) {
        const Global& origin = globals_[size_t(lookup("__DATA_REGION_ORIGIN__", false))];
        data_origin_ = origin.state == DEFINED && origin.shndx == SHN_ABS ? origin.value : origin.address;
    }
    // Where the next section of each memory region goes (ld's region->current).
    uint32_t current[REGION_COUNT] = {0, data_origin_, 0x810000, 0x820000, 0x830000, 0x840000, 0x850000};
    // The placed inputs of each output section, in file order, then section order.
    std::vector<std::vector<std::pair<int, int>>> members(outs_.size());
    for (size_t o = 0; o < objects_.size(); ++o) {
        const InputObject& obj = objects_[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out >= 0 && in.live && !in.discarded) members[size_t(in.out)].emplace_back(int(o), int(i));
        }
    }
    for (const int placed_out : order_) {
        const size_t os = size_t(placed_out);
        OutputSection& out = outs_[os];
        uint32_t start;
        if (out.orphan) start = current[out.region];
        else if (os == OUT_TEXT) start = 0;
        else if (os == OUT_DATA) start = data_origin_;
        else if (os == OUT_BSS) start = outs_[OUT_DATA].vma + outs_[OUT_DATA].size;
        else if (os == OUT_NOINIT) start = outs_[OUT_BSS].vma + outs_[OUT_BSS].size;
        else if (os == OUT_EEPROM) start = 0x810000;
        else if (os == OUT_FUSE) start = 0x820000;
        else if (os == OUT_LOCK) start = 0x830000;
        else if (os == OUT_SIGNATURE) start = 0x840000;
        else if (os == OUT_RODATA) start = outs_[OUT_TEXT].vma + outs_[OUT_TEXT].size + scriptValue("__RODATA_PM_OFFSET__");
        else if (os == OUT_CONFIG) start = 0x820000;
        else start = 0x850000;
        uint32_t given = 0;
        const bool explicit_start = sectionStart(out.name, given);
        if (explicit_start) start = given;
        // The section's alignment is the largest of its inputs'.
        uint32_t align = 1;
        std::vector<std::pair<size_t, std::pair<int, int>>> placed;  // statement, member
        const auto& statements = script_[os].statements;
        // The inputs of each statement in file order, then section order.
        std::vector<std::vector<std::pair<int, int>>> by_statement(statements.size());
        out.kind = 0;
        out.has_input = false;
        for (const auto& [o, i] : members[os]) {
            const InputObject& obj = objects_[size_t(o)];
            by_statement[size_t(obj.sections[size_t(i)].statement)].emplace_back(o, i);
            const elf::Section& s = obj.elf.sections[size_t(i)];
            align = std::max(align, s.addralign ? s.addralign : 1);
            addKind(out, inputKind(s));
        }
        for (size_t k = 0; k < statements.size(); ++k) {
            const Statement& st = statements[k];
            if (st.kind == Statement::COMMON_SYMBOLS) {
                for (size_t o = 0; o < objects_.size(); ++o)
                    if (!objects_[o].commons.empty()) {
                        placed.push_back({k, {int(o), -1}});
                        align = std::max(align, objects_[o].common_align);
                        addKind(out, KIND_ALLOC);
                    }
                continue;
            }
            for (const auto& member : by_statement[k]) placed.push_back({k, member});
        }
        // A start given on the command line (-Tdata from the device-specs file too) stays as given.
        if (!explicit_start && (os == OUT_TEXT || os == OUT_EEPROM || out.orphan)) start = alignUp(start, align);
        if (!explicit_start && os == OUT_DATA && !(device_ && device_->data_start_given)) start = alignUp(start, align);
        out.vma = start;
        out.align = align;
        uint32_t dot = start;
        size_t next = 0;
        bool progbits = false, nobits = false;
        uint32_t input_flags = 0;  // writable and executable, as the inputs have them
        for (size_t k = 0; k <= statements.size(); ++k) {
            // Inputs of statement k go before its own effect for WILD; symbols and ALIGN act
            // in order.
            while (next < placed.size() && placed[next].first == k) {
                auto [o, i] = placed[next].second;
                InputObject& obj = objects_[size_t(o)];
                // No AVR memory is larger than 8 MB: a bigger section is an error, not a
                // wrapped address or a huge allocation.
                constexpr uint32_t LIMIT = 0x800000;
                auto grow = [&](uint32_t size, const std::string& what) {
                    if (size > LIMIT || dot - start > LIMIT - size) {
                        error(what + ": " + out.name + " would grow beyond 8 MB (no AVR memory is that large)");
                        size = 0;
                    }
                    dot += size;
                };
                if (i < 0) {
                    dot = alignUp(dot, obj.common_align);
                    obj.common_offset = dot - start;
                    grow(obj.common_size, obj.elf.name + ": common symbols");
                    nobits = true;
                    input_flags |= SHF_WRITE;
                } else {
                    InputSection& in = obj.sections[size_t(i)];
                    const elf::Section& s = obj.elf.sections[size_t(i)];
                    dot = alignUp(dot, s.addralign ? s.addralign : 1);
                    in.offset = dot - start;
                    grow(in.size, obj.elf.name + ": section " + s.name);
                    if (s.type == SHT_NOBITS) nobits = true;
                    else progbits = true;
                    input_flags |= s.flags & (SHF_WRITE | SHF_EXECINSTR);
                }
                out.inputs.push_back(placed[next].second);
                ++next;
            }
            if (k == statements.size()) break;
            const Statement& st = statements[k];
            if (st.kind == Statement::ALIGN2) dot = alignUp(dot, 2);
            else if (st.kind == Statement::SYMBOL) defineScriptSymbol(st.symbol, dot, false, int(os));
            else if (st.kind == Statement::PROVIDE) defineScriptSymbol(st.symbol, dot, true, int(os));
        }
        out.size = dot - start;
        out.type = progbits || !nobits ? SHT_PROGBITS : SHT_NOBITS;
        if (os == OUT_BSS || os == OUT_NOINIT) out.type = SHT_NOBITS;
        // ld's output flags are the union of the inputs' (a read-only .signature stays so).
        out.flags = SHF_ALLOC | (out.inputs.empty() ? (os == OUT_TEXT ? SHF_EXECINSTR : SHF_WRITE) : input_flags);
        out.lma = out.vma;
        if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region) out.lma = current[out.lma_region];
        // An orphan put at a given address lies in no region of the script (ld's .data still
        // loads right after .text when a version byte is put at the top of a boot section).
        if (!(explicit_start && out.orphan)) advanceRegions(os, current);
        if (os == OUT_DATA) {
            // Assigned outside any output section: absolute, as ld has them.
            defineScriptSymbol("__data_load_start", out.lma, false);
            defineScriptSymbol("__data_load_end", out.lma + out.size, false);
            globals_[size_t(lookup("__data_load_start", false))].absolute = true;
            globals_[size_t(lookup("__data_load_end", false))].absolute = true;
        }
    }
    // Final values of the global symbols.
    for (Global& g : globals_) {
        if (g.state == DEFINED) {
            if (g.shndx == SHN_ABS) {
                g.address = g.value;
            } else {
                int no = g.object, ns = int(g.shndx);
                uint32_t off = mergedOffset(g.object, int(g.shndx), g.value, no, ns);
                g.address = sectionAddress(no, ns) + off;
            }
        } else if (g.state == COMMON) {
            const InputObject& obj = objects_[size_t(g.object)];
            g.address = outs_[OUT_BSS].vma + obj.common_offset + g.value;
        }
    }
}

uint32_t Linker::sectionAddress(int object, int section) const {
    const InputSection& in = objects_[size_t(object)].sections[size_t(section)];
    if (in.out < 0) return 0;
    return outs_[size_t(in.out)].vma + in.offset;
}

// Offset in a merged section for an offset of the original section; other sections map to
// themselves.
uint32_t Linker::mergedOffset(int object, int section, uint32_t offset, int& new_object, int& new_section) const {
    new_object = object;
    new_section = section;
    const InputSection& in = objects_[size_t(object)].sections[size_t(section)];
    if (!in.merged) return offset;
    const MergeGroup& mg = merge_groups_[size_t(in.merge_group)];
    // Pieces are in offset order.
    auto it = std::upper_bound(in.pieces.begin(), in.pieces.end(), offset,
                               [](uint32_t value, const MergePiece& p) { return value < p.offset; });
    if (it == in.pieces.begin()) return offset;
    --it;
    if (offset >= it->offset + it->length) return in.size;  // past the end, as ld
    const MergeEntry& e = mg.entries[size_t(it->entry)];
    new_object = e.owner_object;
    new_section = e.owner_section;
    return e.index + (offset - it->offset);
}

bool Linker::symbolAddress(const InputObject& obj, uint32_t index, int32_t addend, uint32_t& value,
                           bool& undefined_weak) {
    undefined_weak = false;
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (s.shndx == SHN_ABS) {
            value = s.value + uint32_t(addend);
            return true;
        }
        if (s.shndx == SHN_UNDEF || s.shndx >= SHN_LORESERVE) {
            value = uint32_t(addend);
            return index == 0;
        }
        const int object = obj.number;
        const InputSection& in = obj.sections[s.shndx];
        if (in.discarded || !in.live || in.out < 0) {
            value = 0;
            return false;
        }
        int no, ns;
        if (s.type() == STT_SECTION) {
            const uint32_t off = mergedOffset(object, s.shndx, s.value + uint32_t(addend), no, ns);
            value = sectionAddress(no, ns) + off;
        } else {
            const uint32_t off = mergedOffset(object, s.shndx, s.value, no, ns);
            value = sectionAddress(no, ns) + off + uint32_t(addend);
        }
        return true;
    }
    const Global& g = globals_[size_t(obj.globals[index])];
    if (g.state == UNDEFINED_WEAK) {
        undefined_weak = true;
        value = uint32_t(addend);
        return true;
    }
    if (g.state == UNDEFINED) {
        value = uint32_t(addend);
        return false;
    }
    value = g.address + uint32_t(addend);
    return true;
}

std::string Linker::symbolName(const InputObject& obj, uint32_t index) const {
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index >= obj.elf.first_global && obj.globals[index] >= 0) return globals_[size_t(obj.globals[index])].name;
    if (s.name.empty() && s.shndx > 0 && s.shndx < obj.elf.sections.size()) return obj.elf.sections[s.shndx].name;
    return s.name;
}

void Linker::applyRelocation(InputObject& obj, int section_index, const Rela& rel, uint8_t* p,
                             uint32_t place, uint32_t value) {
    const uint32_t type = rel.type;
    const int64_t v = int32_t(value);  // relocation + addend, as ld's signed vma on a 32-bit value
    int64_t srel = int64_t(int32_t(value));
    auto get16 = [&](const uint8_t* q) { return uint32_t(q[0] | q[1] << 8); };
    auto put16 = [&](uint8_t* q, uint32_t x) {
        q[0] = uint8_t(x);
        q[1] = uint8_t(x >> 8);
    };
    auto describe = [&]() {
        char where[512];
        std::snprintf(where, sizeof where, "%s: section %s+0x%x: relocation %s against `%s' (target 0x%x)",
                      obj.elf.name.c_str(), obj.elf.sections[size_t(section_index)].name.c_str(), rel.offset,
                      type < R_AVR_MAX ? reloc_names[type] : "?", symbolName(obj, rel.symbol).c_str(),
                      unsigned(value));
        return std::string(where);
    };
    auto overflow = [&](const char* what) { error(describe() + ": " + what); };
    auto ldi = [&](int64_t x) {
        uint32_t w = get16(p);
        w = (w & 0xf0f0) | (uint32_t(x) & 0xf) | ((uint32_t(x) << 4) & 0xf00);
        put16(p, w);
    };
    // ld lets rjmp/rcall wrap around for objects of the cores of 8 KB devices (by the
    // object's own architecture, as ld asks the input file); the others must reach.
    const uint32_t mach = obj.elf.flags & 0x7F;
    const bool wrap_ok = mach == 2 || mach == 25 || mach == 4;
    switch (type) {
    case R_AVR_NONE: break;
    case R_AVR_7_PCREL: {
        srel = v - int64_t(place) - 2;
        if (srel & 1) { overflow("odd branch target"); break; }
        if (srel > 127 || srel < -128) { overflow("relocation truncated to fit (branch out of range +-64 words)"); break; }
        uint32_t w = get16(p);
        w = (w & 0xfc07) | (uint32_t((srel >> 1) << 3) & 0x3f8);
        put16(p, w);
        break;
    }
    case R_AVR_13_PCREL: {
        srel = v - int64_t(place) - 2;
        if (srel & 1) { overflow("odd branch target"); break; }
        srel >>= 1;
        if ((srel < -2048 || srel > 2047) && !wrap_ok) {
            overflow("relocation truncated to fit (rjmp/rcall out of range +-2K words)");
            break;
        }
        uint32_t w = get16(p);
        w = (w & 0xf000) | (uint32_t(srel) & 0xfff);
        put16(p, w);
        break;
    }
    case R_AVR_LO8_LDI: ldi(srel); break;
    case R_AVR_LDI:
        if ((srel > 0 && (srel & 0xffff) > 255) || (srel < 0 && ((-srel) & 0xffff) > 128)) {
            overflow("relocation truncated to fit (8-bit immediate)");
            break;
        }
        ldi(srel);
        break;
    case R_AVR_6:
        if ((srel & 0xffff) > 63 || srel < 0) { overflow("relocation truncated to fit (6-bit displacement)"); break; }
        {
            uint32_t w = get16(p);
            w = (w & 0xd3f8) | ((uint32_t(srel) & 7) | ((uint32_t(srel) & (3 << 3)) << 7) | ((uint32_t(srel) & (1 << 5)) << 8));
            put16(p, w);
        }
        break;
    case R_AVR_6_ADIW:
        if ((srel & 0xffff) > 63 || srel < 0) { overflow("relocation truncated to fit (6-bit immediate)"); break; }
        {
            uint32_t w = get16(p);
            w = (w & 0xff30) | (uint32_t(srel) & 0xf) | ((uint32_t(srel) & 0x30) << 2);
            put16(p, w);
        }
        break;
    case R_AVR_HI8_LDI: ldi((srel >> 8) & 0xff); break;
    case R_AVR_HH8_LDI: ldi((srel >> 16) & 0xff); break;
    case R_AVR_MS8_LDI: ldi((srel >> 24) & 0xff); break;
    case R_AVR_LO8_LDI_NEG: ldi(-srel); break;
    case R_AVR_HI8_LDI_NEG: ldi(((-srel) >> 8) & 0xff); break;
    case R_AVR_HH8_LDI_NEG: ldi(((-srel) >> 16) & 0xff); break;
    case R_AVR_MS8_LDI_NEG: ldi(((-srel) >> 24) & 0xff); break;
    case R_AVR_LO8_LDI_GS:
    case R_AVR_HI8_LDI_GS:
    case R_AVR_16_PM:
        if (stubs_) {
            // Beyond 128 KB of the text's start the address is the stub's.
            const uint32_t text = outs_[OUT_TEXT].vma;
            if (uint32_t(srel) - text >= 0x20000) {
                auto stub = stub_for_destination_.find(uint32_t(srel));
                if (stub == stub_for_destination_.end()) {
                    overflow("code address beyond 128 KB without a linker stub");
                    break;
                }
                if (stub->second - text >= 0x20000) {
                    overflow("relocation truncated to fit (its linker stub lies beyond 128 KB)");
                    break;
                }
                srel = stub->second;
            }
        } else if (srel >= 0x20000) {
            overflow("code address beyond 128 KB needs a linker stub (not supported)");
            break;
        }
        [[fallthrough]];
    case R_AVR_LO8_LDI_PM:
    case R_AVR_HI8_LDI_PM:
    case R_AVR_HH8_LDI_PM:
        if (srel & 1) { overflow("odd code address"); break; }
        if (type == R_AVR_16_PM) {
            put16(p, uint32_t(srel >> 1) & 0xffff);
        } else if (type == R_AVR_LO8_LDI_PM || type == R_AVR_LO8_LDI_GS) {
            ldi(srel >> 1);
        } else if (type == R_AVR_HH8_LDI_PM) {
            ldi(((srel >> 1) >> 16) & 0xff);
        } else {
            ldi(((srel >> 1) >> 8) & 0xff);
        }
        break;
    case R_AVR_LO8_LDI_PM_NEG:
    case R_AVR_HI8_LDI_PM_NEG:
    case R_AVR_HH8_LDI_PM_NEG:
        srel = -srel;
        if (srel & 1) { overflow("odd code address"); break; }
        srel >>= 1;
        if (type == R_AVR_LO8_LDI_PM_NEG) ldi(srel);
        else if (type == R_AVR_HI8_LDI_PM_NEG) ldi((srel >> 8) & 0xff);
        else ldi((srel >> 16) & 0xff);
        break;
    case R_AVR_CALL: {
        if (srel & 1) { overflow("odd code address"); break; }
        if (srel < 0 || srel >= (int64_t(1) << 23)) { overflow("relocation truncated to fit (call/jmp beyond 8 MB)"); break; }
        srel >>= 1;
        uint32_t w = get16(p);
        w |= ((uint32_t(srel) & 0x10000) | ((uint32_t(srel) << 3) & 0x1f00000)) >> 16;
        put16(p, w);
        put16(p + 2, uint32_t(srel) & 0xffff);
        break;
    }
    case R_AVR_DIFF8:
    case R_AVR_DIFF16:
    case R_AVR_DIFF32:
        break;  // the contents already hold the difference
    case R_AVR_LDS_STS_16: {
        if ((srel & 0xFFFF) < 0x40 || (srel & 0xFFFF) > 0xbf) { overflow("relocation truncated to fit (LDS/STS address 0x40..0xBF)"); break; }
        const uint32_t x = uint32_t(srel) & 0x7f;
        put16(p, get16(p) | (x & 0x0f) | ((x & 0x30) << 5) | ((x & 0x40) << 2));
        break;
    }
    case R_AVR_PORT6:
        if ((srel & 0xffff) > 0x3f) { overflow("relocation truncated to fit (I/O address 0..63)"); break; }
        put16(p, (get16(p) & 0xf9f0) | ((uint32_t(srel) & 0x30) << 5) | (uint32_t(srel) & 0x0f));
        break;
    case R_AVR_PORT5:
        if ((srel & 0xffff) > 0x1f) { overflow("relocation truncated to fit (I/O address 0..31)"); break; }
        put16(p, (get16(p) & 0xff07) | ((uint32_t(srel) & 0x1f) << 3));
        break;
    case R_AVR_16:
        put16(p, uint32_t(srel) & 0xffff);
        break;
    case R_AVR_32: {
        const uint32_t x = uint32_t(srel);
        p[0] = uint8_t(x); p[1] = uint8_t(x >> 8); p[2] = uint8_t(x >> 16); p[3] = uint8_t(x >> 24);
        break;
    }
    case R_AVR_32_PCREL: {
        const uint32_t x = uint32_t(srel - int64_t(place));
        p[0] = uint8_t(x); p[1] = uint8_t(x >> 8); p[2] = uint8_t(x >> 16); p[3] = uint8_t(x >> 24);
        break;
    }
    case R_AVR_8: {
        // complain_overflow_bitfield on 8 bits: the value or its negation fits.
        const int64_t x = srel;
        if (x > 0xff || x < -0x100) { overflow("relocation truncated to fit (8 bits)"); break; }
        p[0] = uint8_t(x);
        break;
    }
    case R_AVR_8_LO8: p[0] = uint8_t(srel); break;
    case R_AVR_8_HI8: p[0] = uint8_t(srel >> 8); break;
    case R_AVR_8_HLO8: p[0] = uint8_t(srel >> 16); break;
    default: error(describe() + ": unsupported relocation type " + std::to_string(type)); break;
    }
}


// ---- the Code Compressor over the linked code ----

namespace {

// True when a global names a place in flash: defined in a section of .text, or a script
// symbol of .text (its statements) or of the .data initialisers' load address.
bool flashGlobal(const Global& g, const std::vector<Statement>& text_statements,
                 const std::deque<InputObject>& objects) {
    if (g.state == SCRIPT) {
        if (g.name == "__data_load_start" || g.name == "__data_load_end") return true;
        for (const Statement& st : text_statements)
            if ((st.kind == Statement::SYMBOL || st.kind == Statement::PROVIDE) && g.name == st.symbol) return true;
        return false;
    }
    if (g.state != DEFINED || g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return false;
    const InputObject& owner = objects[size_t(g.object)];
    return g.shndx < owner.sections.size() && owner.sections[g.shndx].out == OUT_TEXT;
}

}  // namespace

// True when the relocation's symbol names a place in flash: a section of .text, or a global
// in flash (flashGlobal).
bool Linker::flashSymbol(const InputObject& obj, uint32_t index) const {
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (s.shndx == SHN_UNDEF || s.shndx >= SHN_LORESERVE || s.shndx >= obj.sections.size()) return false;
        return obj.sections[s.shndx].out == OUT_TEXT;
    }
    return flashGlobal(globals_[size_t(obj.globals[index])], script_[OUT_TEXT].statements, objects_);
}

namespace {

bool transferType(uint32_t type) { return type == R_AVR_CALL || type == R_AVR_13_PCREL || type == R_AVR_7_PCREL; }
bool codePointerType(uint32_t type) {
    switch (type) {
    case R_AVR_16_PM: case R_AVR_LO8_LDI_PM: case R_AVR_HI8_LDI_PM: case R_AVR_HH8_LDI_PM:
    case R_AVR_LO8_LDI_PM_NEG: case R_AVR_HI8_LDI_PM_NEG: case R_AVR_HH8_LDI_PM_NEG:
    case R_AVR_LO8_LDI_GS: case R_AVR_HI8_LDI_GS:
        return true;
    default:
        return false;
    }
}
bool diffType(uint32_t type) { return type == R_AVR_DIFF8 || type == R_AVR_DIFF16 || type == R_AVR_DIFF32; }

uint16_t codeWord(const std::vector<uint8_t>& bytes, uint32_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

}  // namespace

// The text is the code after the vectors, tables and .lowtext: the input sections placed from
// .init0 on, through .fini0. Every place holding a code address is known from the relocations,
// so the compressor gets them as facts and, after the pass, each relocation into the moved code
// is applied again to its new target. Anything the relocations do not explain leaves the code
// as linked, with a note; a failed self-check is an error.
void Linker::compressCode(std::vector<std::vector<uint8_t>>& contents) {
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "Code Compressor not run: %s.\n", why.c_str());
    };
    // Sections placed after the code by its size would all have to move with it.
    if (arch_ == "avrtiny") return refuse("the reduced tiny core's .rodata follows the code");
    for (const int os : order_)
        if (outs_[size_t(os)].orphan && outs_[size_t(os)].size &&
            (outs_[size_t(os)].region == REGION_TEXT || outs_[size_t(os)].lma_region == REGION_TEXT))
            return refuse("section " + outs_[size_t(os)].name + " follows the code in flash (an orphan section)");
    OutputSection& text_out = outs_[OUT_TEXT];
    const auto& statements = script_[OUT_TEXT].statements;
    size_t first_code = statements.size();
    for (size_t k = 0; k < statements.size() && first_code == statements.size(); ++k)
        if (statements[k].kind == Statement::WILD && std::strcmp(statements[k].patterns[0], ".init0") == 0)
            first_code = k;
    uint32_t rs = text_out.size;
    for (auto [o, i] : text_out.inputs) {
        const InputSection& in = objects_[size_t(o)].sections[size_t(i)];
        if (size_t(in.statement) >= first_code) rs = std::min(rs, in.offset);
    }
    const uint32_t re = text_out.size;
    if (text_out.vma != 0 || rs >= re) return refuse("no code to compress");
    if (rs % 2 || re % 2) return refuse("the code does not start and end on a word");
    // Above 128 KB a gs() address is its linker stub's, which follows the code like the rest;
    // without stubs no such address can be made.
    if (re > 0x20000 && !stubs_) return refuse("code beyond 128 KB");

    struct Pending {
        int object, section;
        const Rela* rel;
        uint32_t place;  // address of the field in its output section (flash for .text)
        uint32_t value;
    };
    struct Transfer {
        uint32_t place, value;
    };
    std::vector<Pending> pending;
    std::vector<Transfer> transfers;
    CompressorInput facts;
    facts.linked = true;
    const auto in_code = [&](int64_t a) { return a >= int64_t(rs) && a < int64_t(re); };
    for (size_t o = 0; o < objects_.size(); ++o) {
        InputObject& obj = objects_[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out < 0 || !in.live || in.discarded || in.merged) continue;
            const OutputSection& out = outs_[size_t(in.out)];
            for (const Rela& rel : obj.elf.relocations[i]) {
                uint32_t value;
                bool weak;
                if (rel.type == R_AVR_NONE || !symbolAddress(obj, rel.symbol, rel.addend, value, weak)) continue;
                const uint32_t place = out.vma + in.offset + rel.offset;
                const bool site_in_code = in.out == OUT_TEXT && in_code(place);
                const bool flash = flashSymbol(obj, rel.symbol);
                const auto where = [&] {
                    return obj.elf.name + ": section " + obj.elf.sections[i].name + ": " + reloc_names[rel.type];
                };
                if (transferType(rel.type) || codePointerType(rel.type)) {
                    // A code address that no symbol of the code explains is not guessed at.
                    if (!flash && value >= rs && value < re + outs_[OUT_DATA].size)
                        return refuse(where() + " to an absolute address in the code");
                } else if (flash && value >= rs && value < re) {
                    return refuse(where() + " to a byte inside the code (data among the code?)");
                }
                if (site_in_code && (rel.type == R_AVR_16_PM || rel.type == R_AVR_32))
                    return refuse(where() + ": data among the code");
                if (!flash || value < rs) continue;
                if (diffType(rel.type)) return refuse(where() + ": a difference of code addresses");
                if (site_in_code && transferType(rel.type)) {
                    if (value >= re) return refuse(where() + " past the code");
                    transfers.push_back({place, value});
                    continue;
                }
                if (site_in_code) {
                    if (relocWidth(rel.type) != 2 || place % 2) return refuse(where() + ": a field the compressor cannot keep");
                    facts.relocated.push_back(place / 2);
                }
                if (in_code(value)) facts.entries.push_back(value / 2);
                pending.push_back({int(o), int(i), &rel, place, value});
            }
        }
    }
    // The linker stubs jump into the code: their targets are entries and their jumps follow.
    for (uint32_t target : stub_destinations_)
        if (in_code(target)) facts.entries.push_back(target / 2);
    const std::vector<uint8_t>& old_text = contents[OUT_TEXT];
    // A JMP as the first vector (its address bits masked: on avr6 the code may lie above 128 KB).
    facts.call_size = old_text.size() >= 2 && ((old_text[1] << 8 | old_text[0]) & 0xFE0E) == 0x940C ? 2 : 1;
    // Without CALL, on a flash of a power of two of at most 8 KB that holds the code, the
    // program counter wraps at the flash: an RJMP/RCALL reaches every word (as ld lets it).
    const uint32_t flash = device_ ? device_->flash_size : 0;
    if (facts.call_size == 1 && flash >= 2 && flash <= 0x2000 && (flash & (flash - 1)) == 0 && re <= flash)
        facts.wrap_words = flash / 2;
    // The compressor decodes transfers itself: each must reach what its relocation says (a
    // wrapped RJMP does only where the program counter wraps).
    for (const Transfer& t : transfers) {
        const bool has_next = t.place + 4 <= re;
        const uint16_t next = has_next ? codeWord(old_text, t.place + 2) : 0;
        if (avr::transferTarget(codeWord(old_text, t.place), next, t.place / 2, facts.wrap_words, has_next) !=
            int64_t(t.value / 2))
            return refuse("a transfer that reaches its target by wrapping around the flash");
    }
    // Mini procedures go after the code, and RCALL is all such a device has to reach them.
    if (facts.call_size == 1 && facts.wrap_words == 0 && re - rs > 2 * 2048)
        return refuse("code longer than an RCALL reaches (2K words) on a device without CALL");
    // The second words of two-word instructions: no code address may point there.
    std::vector<bool> second((re - rs) / 2);
    for (uint32_t a = rs; a + 1 < re;) {
        const uint16_t w = codeWord(old_text, a);
        // Without CALL/JMP such a word in the code is not an instruction the compressor knows.
        if (avr::isLongTransfer(w) && facts.call_size == 1) return refuse("a CALL or JMP word on a device without them");
        const bool two = avr::isTwoWord(w);
        if (two && a + 2 < re) second[(a + 2 - rs) / 2] = true;
        a += two ? 4 : 2;
    }
    for (const std::vector<uint32_t>* words : {&facts.entries, &facts.relocated})
        for (uint32_t w : *words)
            if (second[w - rs / 2]) return refuse("a code address inside an instruction");

    // The pass works on a copy: the code stays as linked unless it succeeds.
    std::vector<uint8_t> words(old_text.begin() + rs, old_text.begin() + re);
    facts.text = CodeWords{words.data(), rs / 2, (re - rs) / 2};
    facts.mode = request_.compress_max ? CompressMode::MAX : CompressMode::PLAIN;
    facts.diag_level = request_.diag_level;
    facts.listing_base = request_.output_base;
    try {
        const CompressorResult result = run_compressor(facts);
        if (!result.compressed || result.words_saved < 1) return;
        const CodeRegion& text = *result.text;
        const CodeRegion& compressed = *result.compressed_text;
        // The reduction of the whole code, shortened transfers included (the text-module
        // link's figure counts the abstraction alone).
        std::fprintf(stderr, "%d words before Code Compression, %d after. %d%% reduction.\n", int(text.size),
                     int(compressed.size), int((text.size - compressed.size) * 100u / text.size));
        const uint32_t new_re = rs + 2 * compressed.size;
        const uint32_t shrink = re - new_re;
        const auto moved = [&](uint32_t a) -> uint32_t {
            if (a < rs) return a;
            if (a <= re) return result.translate(a);
            return a - shrink;
        };
        std::vector<uint8_t> new_text(new_re);
        std::memcpy(new_text.data(), old_text.data(), rs);
        for (uint32_t k = 0; k < compressed.size; ++k) {
            const uint16_t w = compressed.word(k);
            new_text[rs + 2 * k] = uint8_t(w);
            new_text[rs + 2 * k + 1] = uint8_t(w >> 8);
        }
        // The stubs jump to the moved code; a gs() address that stays beyond 128 KB takes the
        // stub of its moved target.
        if (stub_object_ >= 0) {
            const uint32_t base = objects_[size_t(stub_object_)].sections[1].offset;
            stub_for_destination_.clear();
            for (uint32_t slot = 0; slot < stub_destinations_.size(); ++slot) {
                stub_destinations_[slot] = moved(stub_destinations_[slot]);
                encodeStubJump(stub_destinations_[slot], &new_text[base + 4 * slot]);
                stub_for_destination_.emplace(stub_destinations_[slot], text_out.vma + base + 4 * slot);
            }
        }
        // Every relocation into the moved code again, at its field's new place.
        for (const Pending& p : pending) {
            InputObject& obj = objects_[size_t(p.object)];
            const InputSection& in = obj.sections[size_t(p.section)];
            const elf::Section& s = obj.elf.sections[size_t(p.section)];
            const uint32_t width = relocWidth(p.rel->type);
            uint32_t place = p.place;
            uint8_t* field;
            if (in.out == OUT_TEXT && in_code(p.place)) {
                const uint32_t o = p.place / 2 - text.start_pc;
                if (!(text.records[o].flags3 & WI_RELOCATED) || (text.records[o].flags1 & WI_DELETED)) {
                    std::fputs("Internal Error - a relocated word left its place.\n", stderr);
                    throw CompressorAbort{};
                }
                place = rs + 2 * text.new_positions[o];
                field = new_text.data() + place;
            } else if (in.out == OUT_TEXT) {
                field = new_text.data() + p.place;
            } else {
                field = contents[size_t(in.out)].data() + in.offset + p.rel->offset;
            }
            std::memcpy(field, s.data + p.rel->offset, width);
            applyRelocation(obj, p.section, *p.rel, field, place, moved(p.value));
        }
        if (failed_) throw CompressorAbort{};
        // Symbols, input sections and the load address of .data follow the code.
        for (Global& g : globals_) {
            if (!flashGlobal(g, statements, objects_)) continue;
            const uint32_t address = moved(g.address);
            if (g.size && g.address >= rs) g.size = moved(g.address + g.size) - address;
            g.address = address;
            if (g.state == SCRIPT) {
                g.value = address;
                script_symbols_[g.name] = address;
            }
        }
        for (auto [o, i] : text_out.inputs) {
            InputSection& in = objects_[size_t(o)].sections[size_t(i)];
            if (in.offset < rs) continue;
            const uint32_t start = moved(in.offset);
            in.size = moved(in.offset + in.size) - start;
            in.offset = start;
        }
        text_out.size = new_re;
        outs_[OUT_DATA].lma -= shrink;
        contents[OUT_TEXT] = std::move(new_text);
    } catch (const CompressorAbort&) {
        error("Code Compressor optimizer not run");
    }
}

// ---- outputs ----

// The output section a defined symbol belongs to, -1 for an absolute one: its input section's,
// .bss for a common symbol, and for a script symbol the section whose statement defined it
// (also at its end: __data_end is .data's even where .bss starts).
int Linker::symbolOutput(const Global& g) const {
    if (g.state == COMMON) return OUT_BSS;
    if (g.state == SCRIPT) return g.absolute ? -1 : g.script_out;
    if (g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return -1;
    const InputObject& owner = objects_[size_t(g.object)];
    return g.shndx < owner.sections.size() ? owner.sections[g.shndx].out : -1;
}

// ld's list of output sections (bfd's, the order of the executable's section headers): the
// script's order with the orphans in it, except that -Tdata from the device-specs file makes
// .data before any other, so that it and the data orphans after it come first.
std::vector<int> Linker::sectionList() const {
    // ld makes the output sections that -Tdata (from the device-specs file) and --section-start
    // name before the script's: they lead its list, in that order, each with the orphans placed
    // after it.
    std::vector<std::string> early;
    if (device_ && device_->data_start_given) early.push_back(".data");
    for (const auto& [name, address] : request_.section_starts)
        if (std::find(early.begin(), early.end(), name) == early.end()) early.push_back(name);
    if (early.empty()) return order_;
    std::vector<int> list;
    std::vector<bool> taken(outs_.size(), false);
    for (const std::string& name : early) {
        std::vector<bool> in_group(outs_.size(), false);
        for (const int os : order_) {
            const OutputSection& out = outs_[size_t(os)];
            const bool follows_group = out.orphan && out.follows >= 0 && in_group[size_t(out.follows)];
            if (taken[size_t(os)] || (out.name != name && !follows_group)) continue;
            list.push_back(os);
            taken[size_t(os)] = in_group[size_t(os)] = true;
        }
    }
    for (const int os : order_)
        if (!taken[size_t(os)]) list.push_back(os);
    return list;
}

// The non-allocated sections ld writes after the others that may take symbols moved off
// removed sections: .comment (the inputs' strings, each once) and the note orphans (the start-up
// object's device information), in the order ld has them.
void Linker::addNonAllocated(ElfImage& image) const {
    ElfImage::Section comment;
    comment.name = ".comment";
    comment.flags = SHF_MERGE | SHF_STRINGS;
    comment.entsize = 1;
    std::set<std::string> seen;
    std::vector<std::string> notes;
    std::map<std::string, ElfImage::Section> note_sections;
    for (const InputObject& obj : objects_)
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            if ((s.flags & SHF_ALLOC) || obj.sections[i].discarded) continue;
            if (s.name == ".comment" && s.type == SHT_PROGBITS) {
                for (size_t at = 0; at < s.size;) {
                    const void* nul = std::memchr(s.data + at, 0, s.size - at);
                    const size_t end = nul ? size_t(static_cast<const uint8_t*>(nul) - s.data) : s.size;
                    std::string text(reinterpret_cast<const char*>(s.data + at), end - at);
                    if (!text.empty() && seen.insert(text).second) {
                        comment.data.insert(comment.data.end(), text.begin(), text.end());
                        comment.data.push_back(0);
                    }
                    at = end + 1;
                }
            } else if (s.type == SHT_NOTE && s.name != ".note.gnu.build-id") {
                auto [it, fresh] = note_sections.try_emplace(s.name);
                ElfImage::Section& note = it->second;
                if (fresh) {
                    notes.push_back(s.name);
                    note.name = s.name;
                    note.type = SHT_NOTE;
                    note.flags = 0;
                }
                note.align = std::max(note.align, s.addralign ? s.addralign : 1);
                while (note.data.size() % (s.addralign ? s.addralign : 1)) note.data.push_back(0);
                note.data.insert(note.data.end(), s.data, s.data + s.size);
            }
        }
    comment.size = uint32_t(comment.data.size());
    if (comment.size) image.sections.push_back(std::move(comment));
    for (const std::string& name : notes) {
        ElfImage::Section& note = note_sections[name];
        note.size = uint32_t(note.data.size());
        image.sections.push_back(std::move(note));
    }
}

// Where ld moves a symbol of a section it removed (empty, not .text or .data): as bfd's
// _bfd_nearby_section, the kept section before it in the list or the one after it (the first
// non-allocated one after the last), the one in the same kind of memory as the removed one
// would have been: allocated or not, then loaded, read-only, code; else the one before where the
// address lies below the next section. prev and next: the kept output sections around it (-1:
// none; the non-allocated sections follow the last). Returns the image's section, -1 for none.
int Linker::nearbySection(int removed, uint32_t address, int prev, int next, const std::vector<int>& image_index,
                          int first_nonalloc) const {
    auto kind = [&](int os) { return os >= 0 ? outs_[size_t(os)].kind : uint32_t(KIND_READONLY); };
    const int next_index = next >= 0 ? image_index[size_t(next)] : first_nonalloc;
    const bool has_next = next_index >= 0;
    if (prev < 0) return has_next ? next_index : -1;
    const int prev_index = image_index[size_t(prev)];
    if (!has_next) return prev_index;
    const uint32_t p = kind(prev), n = kind(next), self = outs_[size_t(removed)].kind;
    if ((p ^ n) & (KIND_ALLOC | KIND_LOAD))
        return ((n ^ self) & KIND_ALLOC) || ((p & KIND_LOAD) && !(n & KIND_LOAD)) ? prev_index : next_index;
    if ((p ^ n) & KIND_READONLY) return (n ^ self) & KIND_READONLY ? prev_index : next_index;
    if ((p ^ n) & KIND_CODE) return (n ^ self) & KIND_CODE ? prev_index : next_index;
    return address < (next >= 0 ? outs_[size_t(next)].vma : 0) ? prev_index : next_index;
}

void Linker::writeElf(const std::vector<std::vector<uint8_t>>& contents) {
    ElfImage image;
    image.flags = device_ ? archNumber(arch_) : objects_.front().elf.flags & 0x7F;
    image.entry = outs_[OUT_TEXT].vma;
    const std::vector<int> list = sectionList();
    std::vector<int> image_index(outs_.size(), -1);
    for (const int os : list) {
        const OutputSection& out = outs_[size_t(os)];
        if (out.size == 0 && !keptEmpty(size_t(os))) continue;
        ElfImage::Section s;
        s.name = out.name;
        s.type = out.type;
        s.flags = out.flags;
        s.vma = out.vma;
        s.lma = out.lma;
        s.size = out.size;
        s.data = contents[size_t(os)];
        image_index[size_t(os)] = int(image.sections.size());
        image.sections.push_back(std::move(s));
    }
    const size_t allocated = image.sections.size();
    addNonAllocated(image);
    const int first_nonalloc = image.sections.size() > allocated ? int(allocated) : -1;
    // The kept sections before and after each output section of the list.
    std::vector<int> prev_kept(outs_.size(), -1), next_kept(outs_.size(), -1);
    for (int k = 0, last = -1; k < int(list.size()); ++k) {
        prev_kept[size_t(list[size_t(k)])] = last;
        if (image_index[size_t(list[size_t(k)])] >= 0) last = list[size_t(k)];
    }
    for (int k = int(list.size()) - 1, last = -1; k >= 0; --k) {
        next_kept[size_t(list[size_t(k)])] = last;
        if (image_index[size_t(list[size_t(k)])] >= 0) last = list[size_t(k)];
    }
    for (const Global& g : globals_) {
        if (g.state != DEFINED && !liveCommon(g) && g.state != SCRIPT) continue;
        // ld leaves out the symbols of sections --gc-sections removed.
        if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < objects_[size_t(g.object)].sections.size()) {
            const InputSection& in = objects_[size_t(g.object)].sections[g.shndx];
            if (!in.live || in.discarded || in.out < 0) continue;
        }
        ElfImage::Symbol s;
        s.name = g.name;
        s.value = g.address;
        s.size = g.size;
        s.type = g.state == COMMON ? STT_OBJECT : g.type;
        s.weak = g.weak;
        const int os = symbolOutput(g);
        s.section = os < 0 ? -1
                    : image_index[size_t(os)] >= 0
                        ? image_index[size_t(os)]
                        : nearbySection(os, g.address, prev_kept[size_t(os)], next_kept[size_t(os)], image_index,
                                        first_nonalloc);
        image.symbols.push_back(std::move(s));
    }
    std::string why;
    if (!writeElfImage(request_.output_base + ".elf", image, why)) error(why);
}

namespace {
// Appends "0x" and eight hex digits.
void appendHex(std::string& out, uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    char text[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) text[2 + i] = digits[(value >> (28 - 4 * i)) & 0xF];
    out.append(text, 10);
}
void appendPadded(std::string& out, const std::string& text, size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}
}  // namespace

void Linker::writeMap() {
    // Formatted by hand into one buffer: a printf per line dominated large links.
    std::string text = "bkwlink ELF link for ";
    text += device_ ? device_->name : "(no device)";
    text += " (" + arch_ + ")\n\nOutput sections: name, address, size, load address; input sections\n";
    for (const int os : order_) {
        const OutputSection& out = outs_[size_t(os)];
        if (out.size == 0 && out.inputs.empty()) continue;
        appendPadded(text, out.name, 18);
        text += ' ';
        appendHex(text, out.vma);
        text += ' ';
        appendHex(text, out.size);
        text += " load ";
        appendHex(text, out.lma);
        text += '\n';
        for (auto [o, i] : out.inputs) {
            const InputObject& obj = objects_[size_t(o)];
            text += "  ";
            if (i < 0) {
                appendPadded(text, "COMMON", 24);
                text += ' ';
                appendHex(text, out.vma + obj.common_offset);
                text += ' ';
                appendHex(text, obj.common_size);
            } else {
                const InputSection& in = obj.sections[size_t(i)];
                appendPadded(text, obj.elf.sections[size_t(i)].name, 24);
                text += ' ';
                appendHex(text, out.vma + in.offset);
                text += ' ';
                appendHex(text, in.size);
            }
            text += ' ';
            text += obj.elf.name;
            text += '\n';
        }
    }
    text += "\nSymbols\n";
    std::vector<const Global*> list;
    for (const Global& g : globals_)
        if (g.state == DEFINED || liveCommon(g) || g.state == SCRIPT) list.push_back(&g);
    std::sort(list.begin(), list.end(), [](const Global* a, const Global* b) {
        return a->address != b->address ? a->address < b->address : a->name < b->name;
    });
    for (const Global* g : list) {
        appendHex(text, g->address);
        text += ' ';
        text += g->name;
        text += '\n';
    }
    FILE* map = openOutput(request_.output_base, "map", "w");
    const bool written = std::fwrite(text.data(), 1, text.size(), map) == text.size();
    if (!written | (std::fclose(map) != 0)) error("cannot write '" + request_.output_base + ".map'");
}

// Flash: every loaded section but EEPROM, fuse, lock, signature and config bytes at its load
// address (.text, the .data initialisers and orphans; what avr-objcopy -O ihex -R .eeprom
// -R .fuse -R .lock -R .signature writes), sections that meet as one run of records. EEPROM:
// the section named .eeprom (on the tiny core an orphan).
void Linker::writeHexFiles(const std::vector<std::vector<uint8_t>>& contents) {
    static const char* const not_flash[] = {".eeprom", ".fuse", ".lock", ".signature", ".user_signatures", ".config"};
    std::vector<int> loaded;
    int eeprom = -1;
    for (const int os : order_) {
        const OutputSection& out = outs_[size_t(os)];
        if (out.type != SHT_PROGBITS || out.size == 0) continue;
        if (out.name == ".eeprom" && eeprom < 0) eeprom = os;
        if (std::none_of(std::begin(not_flash), std::end(not_flash), [&](const char* n) { return out.name == n; }))
            loaded.push_back(os);
    }
    std::stable_sort(loaded.begin(), loaded.end(), [&](int a, int b) { return outs_[size_t(a)].lma < outs_[size_t(b)].lma; });
    FILE* hex = openOutput(request_.output_base, "hex", "w");
    std::vector<uint8_t> run;
    uint32_t run_start = 0;
    for (size_t k = 0; k < loaded.size(); ++k) {
        const OutputSection& out = outs_[size_t(loaded[k])];
        if (run.empty()) run_start = out.lma;
        // A section overlapping the run (ld refuses overlapping load addresses) is laid over it.
        const uint32_t at = out.lma - run_start;
        if (run.size() < size_t(at) + out.size) run.resize(size_t(at) + out.size, 0);
        std::memcpy(run.data() + at, contents[size_t(loaded[k])].data(), out.size);
        const bool last = k + 1 == loaded.size() || outs_[size_t(loaded[k + 1])].lma > run_start + run.size();
        if (last) {
            writeHexRun(hex, run_start, run.data(), uint32_t(run.size()));
            run.clear();
        }
    }
    writeStartRecord(hex, outs_[OUT_TEXT].vma);
    writeEndRecord(hex);
    if (std::ferror(hex) | (std::fclose(hex) != 0)) error("cannot write '" + request_.output_base + ".hex'");
    if (eeprom >= 0) {
        FILE* eep = openOutput(request_.output_base, "eep", "w");
        writeHexRun(eep, 0, contents[size_t(eeprom)].data(), outs_[size_t(eeprom)].size);
        writeEndRecord(eep);
        if (std::ferror(eep) | (std::fclose(eep) != 0)) error("cannot write '" + request_.output_base + ".eep'");
    }
}

void Linker::reportMemory() {
    // Flash up to the last byte loaded there; RAM and EEPROM what their sections hold.
    uint32_t flash_used = 0, ram_used = 0;
    for (const int os : order_) {
        const OutputSection& out = outs_[size_t(os)];
        const int load = out.lma_region != REGION_DEFAULT ? out.lma_region : out.region;
        if (load == REGION_TEXT && out.type == SHT_PROGBITS) flash_used = std::max(flash_used, out.lma + out.size);
        if (out.region == REGION_DATA) ram_used += out.size;
    }
    const uint32_t eeprom_used = outs_[OUT_EEPROM].size;
    if (!device_) return;
    const ElfDevice& d = *device_;
    if (d.flash_size) std::fprintf(stderr, "Device %d%% full.\n", int(uint64_t(flash_used) * 100 / d.flash_size));
    if (request_.print_memory_usage) {
        // Where a memory holds anything, its range is the device's whole region.
        auto use = [](const char* memory, uint32_t used, uint32_t start, uint32_t size) {
            MemoryUse m{memory};
            m.used = used;
            m.size = size;
            m.placed = size != 0;
            m.lo = start;
            m.hi = size ? start + size - 1 : start;
            return m;
        };
        printMemoryUsage(stderr, {use("FLASH", flash_used, 0, d.flash_size),
                                  use("RAM", ram_used, d.ram_start, d.ram_size),
                                  use("EEPROM", eeprom_used, 0, d.eeprom_size)});
    }
    auto check = [&](const char* memory, uint32_t used, uint32_t size, const char* what) {
        if (size && used > size)
            error(std::string("Not enough space in ") + memory + ". Total of " + std::to_string(used) + " bytes " + what +
                  ", " + d.name + " has " + std::to_string(size) + ".");
    };
    check("FLASH", flash_used, d.flash_size, "needed");
    check("RAM", ram_used, d.ram_size, "of static data");
    check("EEPROM", eeprom_used, d.eeprom_size, "needed");
}

// The link run, phase by phase.
int Linker::run() {
    if (!selectDevice()) return 1;
    startCommandLineSymbols();
    if (!loadInputs() || !placeSections()) return 1;
    std::vector<std::vector<uint8_t>> contents = relocatedContents();
    if (failed_) return 1;
    if (request_.compress) compressCode(contents);
    if (failed_) return 1;
    reportMemory();
    if (failed_) return 1;
    writeHexFiles(contents);
    writeMap();
    if (request_.write_elf) writeElf(contents);
    return failed_ ? 1 : 0;
}

// --mcu: the device from the table or from avr-gcc's device-specs file, and with it the
// architecture, the data start and the library directories.
bool Linker::selectDevice() {
    if (!request_.mcu.empty()) {
        device_ = findElfDevice(request_.mcu);
        if (!device_ && elfDeviceFromSpecs(request_.mcu, spec_device_, spec_name_, spec_arch_)) {
            spec_device_.name = spec_name_.c_str();
            spec_device_.arch = spec_arch_.c_str();
            device_ = &spec_device_;
        }
        if (!device_) {
            error("unknown device '" + request_.mcu + "' for --mcu (not in the table, and no avr-gcc device-specs file " +
                  "for a core of the default layout); known: " + knownElfDevices());
            return false;
        }
        arch_ = device_->arch;
        stubs_ = arch_ == "avr6" || arch_ == "avrxmega6" || arch_ == "avrxmega7";
        data_origin_ = device_->data_start_given ? 0x800000 + device_->ram_start : defaultDataOrigin(arch_);
    } else {
        arch_ = "avr2";
        data_origin_ = defaultDataOrigin(arch_);
    }
    for (const std::string& dir : request_.library_dirs) search_dirs_.push_back(dir);
    if (device_)
        for (const std::string& dir : elfLibraryDirectories(elfMultilib(device_->name, arch_))) search_dirs_.push_back(dir);
    return true;
}

// --defsym and --undefined, before any input is read.
void Linker::startCommandLineSymbols() {
    // A --defsym symbol is defined from the start, so that no archive member is pulled for it
    // and no object's definition replaces it; its value comes after the layout.
    for (const auto& [name, expression] : request_.defsyms) {
        defineScriptSymbol(name.c_str(), 0, false);
        globals_[size_t(lookup(name, false))].absolute = true;
    }
    // ld's -u: undefined before any input is read, and roots for --gc-sections.
    for (const std::string& name : request_.undefined) {
        Global& g = globals_[size_t(lookup(name, true))];
        g.referenced = true;
        ++new_undefined_;
    }
}

// The start-up object, the command line's inputs (an archive searched where it stands) and
// the default libraries as one group.
bool Linker::loadInputs() {
    if (device_ && !request_.no_startfiles) {
        const std::string crt = "crt" + std::string(device_->name) + ".o";
        const std::string path = findStartup(crt);
        if (path.empty()) {
            error("cannot find the start-up object " + crt + " (is avr-libc installed?)");
            return false;
        }
        addFile(path);
    }
    for (const ElfLinkInput& input : request_.inputs) {
        std::string path = input.name;
        if (input.kind == ElfLinkInput::LIBRARY) {
            path = findLibrary(input.name);
            if (path.empty()) {
                error("cannot find -l" + input.name);
                continue;
            }
        }
        const size_t archives_before = archives_.size();
        if (!addFile(path)) continue;
        if (archives_.size() > archives_before) searchArchive(archives_.back());
    }
    if (failed_) return false;
    if (device_ && !request_.no_default_libs && !loadDefaultLibraries()) return false;
    if (objects_.empty()) {
        error("no input objects");
        return false;
    }
    if (device_ == &spec_device_) takeSpecDeviceSizes();
    return true;
}

// As ld: each archive of the group is opened and searched in turn, then the group again and
// again until no new undefined symbol appears.
bool Linker::loadDefaultLibraries() {
    std::vector<ArchiveState*> group;
    uint64_t before = new_undefined_;
    for (const char* name : {"gcc", "m", "c", ""}) {
        const std::string path = findLibrary(*name ? name : device_->name);
        if (path.empty()) {
            if (*name) error(std::string("cannot find -l") + name);
            continue;
        }
        if (!addFile(path)) continue;
        group.push_back(&archives_.back());
        searchArchive(*group.back());
    }
    if (failed_) return false;
    while (before != new_undefined_) {
        before = new_undefined_;
        for (ArchiveState* state : group) searchArchive(*state);
    }
    return true;
}

// The sizes of a device known from its device-specs file: the start-up object's region symbols.
void Linker::takeSpecDeviceSizes() {
    auto region = [&](const char* name, uint32_t& field) {
        const int gi = lookup(name, false);
        if (gi >= 0 && globals_[size_t(gi)].state == DEFINED && globals_[size_t(gi)].shndx == SHN_ABS)
            field = globals_[size_t(gi)].value;
    };
    region("__TEXT_REGION_LENGTH__", spec_device_.flash_size);
    region("__DATA_REGION_LENGTH__", spec_device_.ram_size);
    region("__EEPROM_REGION_LENGTH__", spec_device_.eeprom_size);
    uint32_t origin = 0;
    region("__DATA_REGION_ORIGIN__", origin);
    if (origin) spec_device_.ram_start = origin & 0xFFFF;
    if (spec_device_.data_start_given) data_origin_ = 0x800000 + spec_device_.ram_start;
}

// Input sections to output sections, garbage collection, orphans, merged strings, commons,
// linker stubs, the addresses, and what depends on them.
bool Linker::placeSections() {
    if (stubs_) addStubSection();
    assignSections();
    if (failed_) return false;
    if (stub_object_ >= 0) objects_[size_t(stub_object_)].sections[1].keep = true;
    if (request_.gc_sections) collectGarbage();
    placeOrphans();
    mergeSections();
    allotCommons();
    if (stubs_) collectStubs();
    layout();
    defineCommandLineSymbols();
    if (stubs_) buildStubs();
    return !failed_;
}

// Each output section's bytes, every relocation applied in place.
std::vector<std::vector<uint8_t>> Linker::relocatedContents() {
    std::vector<std::vector<uint8_t>> contents(outs_.size());
    for (size_t os = 0; os < outs_.size(); ++os) {
        OutputSection& out = outs_[os];
        if (out.type == SHT_NOBITS) continue;
        contents[os].assign(out.size, 0);
        for (auto [o, i] : out.inputs) {
            if (i < 0) continue;
            const InputObject& obj = objects_[size_t(o)];
            const InputSection& in = obj.sections[size_t(i)];
            const elf::Section& s = obj.elf.sections[size_t(i)];
            if (s.type == SHT_NOBITS) continue;
            if (in.merged) {
                if (in.size) std::memcpy(contents[os].data() + in.offset, in.merged_data.data(), in.size);
            } else if (s.size) {
                std::memcpy(contents[os].data() + in.offset, s.data, s.size);
            }
        }
    }
    std::set<int> reported;  // undefined symbols are reported once each, at their first reference
    for (InputObject& obj : objects_)
        for (size_t i = 1; i < obj.sections.size(); ++i) relocateSection(obj, i, contents, reported);
    return contents;
}

void Linker::relocateSection(InputObject& obj, size_t i, std::vector<std::vector<uint8_t>>& contents,
                             std::set<int>& reported) {
    const InputSection& in = obj.sections[i];
    if (in.out < 0 || !in.live || in.discarded || in.merged) return;
    const elf::Section& s = obj.elf.sections[i];
    if (s.type == SHT_NOBITS && !obj.elf.relocations[i].empty()) {
        error(obj.elf.name + ": relocations against the NOBITS section " + s.name);
        return;
    }
    OutputSection& out = outs_[size_t(in.out)];
    // A section with contents that went into an output section without any (.bss, .noinit)
    // has no bytes to patch.
    if (!obj.elf.relocations[i].empty() && contents[size_t(in.out)].size() < size_t(in.offset) + in.size) {
        error(obj.elf.name + ": relocations in section " + s.name + ", which lies in the NOBITS output section " +
              out.name);
        return;
    }
    for (const Rela& rel : obj.elf.relocations[i]) {
        const uint32_t width = relocWidth(rel.type);
        if (rel.type >= R_AVR_MAX) {
            error(obj.elf.name + ": section " + s.name + ": unknown relocation type " + std::to_string(rel.type));
            continue;
        }
        if (rel.offset > s.size || s.size - rel.offset < width) {
            error(obj.elf.name + ": section " + s.name + ": relocation at 0x" + std::to_string(rel.offset) +
                  " extends past the section's end");
            continue;
        }
        uint8_t* field = contents[size_t(in.out)].data() + in.offset + rel.offset;
        uint32_t value;
        bool weak;
        if (!symbolAddress(obj, rel.symbol, rel.addend, value, weak)) {
            const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
            if (rel.symbol < obj.elf.first_global && sym.shndx != SHN_UNDEF) {
                std::memset(field, 0, width);  // against a discarded section: ld zeroes the field
                continue;
            }
            const int gi = obj.globals[rel.symbol];
            if (gi < 0 || reported.insert(gi).second) {
                char text[64];
                std::snprintf(text, sizeof text, "+0x%x", rel.offset);
                error(obj.elf.name + ": section " + s.name + text + ": undefined reference to `" +
                      symbolName(obj, rel.symbol) + "'");
            }
            continue;
        }
        applyRelocation(obj, int(i), rel, field, out.vma + in.offset + rel.offset, value);
    }
}

}  // namespace

int runElfLink(const ElfLinkRequest& request) {
    Linker linker(request);
    return linker.run();
}
