// GNU ld's map of the ELF link (see ld_map.h): the archive members and what pulled them, the
// commons, the discarded sections, the memory regions, the script walked statement by
// statement with the inputs each placed, and the cross-reference table.
#include "linker/elf/ld_map.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "linker/elf/devices.h"
#include "linker/elf/gc.h"
#include "linker/elf/layout.h"
#include "linker/elf/ld_map_lines.h"
#include "linker/elf/lto_plugin.h"
#include "linker/elf/script_link.h"
#include "linker/elf/script_map.h"
#include "linker/elf/stubs.h"
#include "linker/elf/target.h"

namespace elf {

namespace {

using namespace ldmap;

// The file a claimed object's symbols came from: its name without ld's " (symbol from plugin)".
std::string irFileName(const InputObject& obj) {
    const std::string& name = obj.elf.name;
    // The search runs from the end, so a name that itself contains the marker loses just the last
    // one. "a.o (symbol from plugin)" gives "a.o", and a name without the marker comes back whole.
    const size_t cut = name.rfind(" (symbol from plugin)");
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// The script's sections bkwlink makes no output for, as the map prints them: each statement
// a pattern list.
struct ScriptText {
    const char* name;
    // One entry is one statement line of the map, and an entry may hold several patterns separated
    // by spaces: .debug_info has one statement of two patterns, .rel.text three statements of one.
    // matchesAny() splits the former.
    std::vector<const char*> statements;
};
const std::vector<ScriptText>& frontSections() {
    // Built on the first call and shared by reference afterwards. The order of the entries is the
    // order in which the map prints them.
    static const std::vector<ScriptText> list = {
        {".hash", {".hash"}}, {".dynsym", {".dynsym"}}, {".dynstr", {".dynstr"}},
        {".gnu.version", {".gnu.version"}}, {".gnu.version_d", {".gnu.version_d"}},
        {".gnu.version_r", {".gnu.version_r"}}, {".rel.init", {".rel.init"}}, {".rela.init", {".rela.init"}},
        {".rel.text", {".rel.text", ".rel.text.*", ".rel.gnu.linkonce.t*"}},
        {".rela.text", {".rela.text", ".rela.text.*", ".rela.gnu.linkonce.t*"}},
        {".rel.fini", {".rel.fini"}}, {".rela.fini", {".rela.fini"}},
        {".rel.rodata", {".rel.rodata", ".rel.rodata.*", ".rel.gnu.linkonce.r*"}},
        {".rela.rodata", {".rela.rodata", ".rela.rodata.*", ".rela.gnu.linkonce.r*"}},
        {".rel.data", {".rel.data", ".rel.data.*", ".rel.gnu.linkonce.d*"}},
        {".rela.data", {".rela.data", ".rela.data.*", ".rela.gnu.linkonce.d*"}},
        {".rel.ctors", {".rel.ctors"}}, {".rela.ctors", {".rela.ctors"}}, {".rel.dtors", {".rel.dtors"}},
        {".rela.dtors", {".rela.dtors"}}, {".rel.got", {".rel.got"}}, {".rela.got", {".rela.got"}},
        {".rel.bss", {".rel.bss"}}, {".rela.bss", {".rela.bss"}}, {".rel.plt", {".rel.plt"}},
        {".rela.plt", {".rela.plt"}}};
    return list;
}
// After the allocated sections: stabs, comments and debugging, all at address 0.
const std::vector<ScriptText>& tailSections() {
    // Order matters twice here: tail() hands an input to the first entry that matches it, and
    // prints the orphans right after the .comment entry, so moving .comment moves them too.
    static const std::vector<ScriptText> list = {
        {".stab", {".stab"}}, {".stabstr", {".stabstr"}}, {".stab.excl", {".stab.excl"}},
        {".stab.exclstr", {".stab.exclstr"}}, {".stab.index", {".stab.index"}},
        {".stab.indexstr", {".stab.indexstr"}}, {".comment", {".comment"}},
        {".note.gnu.build-id", {".note.gnu.build-id"}}, {".debug", {".debug"}}, {".line", {".line"}},
        {".debug_srcinfo", {".debug_srcinfo"}}, {".debug_sfnames", {".debug_sfnames"}},
        {".debug_aranges", {".debug_aranges"}}, {".debug_pubnames", {".debug_pubnames"}},
        {".debug_info", {".debug_info .gnu.linkonce.wi.*"}}, {".debug_abbrev", {".debug_abbrev"}},
        {".debug_line", {".debug_line .debug_line.* .debug_line_end"}}, {".debug_frame", {".debug_frame"}},
        {".debug_str", {".debug_str"}}, {".debug_loc", {".debug_loc"}}, {".debug_macinfo", {".debug_macinfo"}},
        {".debug_weaknames", {".debug_weaknames"}}, {".debug_funcnames", {".debug_funcnames"}},
        {".debug_typenames", {".debug_typenames"}}, {".debug_varnames", {".debug_varnames"}},
        {".debug_pubtypes", {".debug_pubtypes"}}, {".debug_ranges", {".debug_ranges"}},
        {".debug_macro", {".debug_macro"}}};
    return list;
}

// Headers that are no bfd section: ld never lists them. Of the string tables only the
// stabs' is one.
bool bfdSection(const Section& s) {
    // SHT_GROUP passes this test on purpose of its callers' own checks: discarded() lists groups
    // whether dropped or not, while nonAllocatedInputs() leaves them out.
    return s.type != SHT_NULL && s.type != SHT_SYMTAB && (s.type != SHT_STRTAB || s.name == ".stabstr") &&
           s.type != SHT_RELA && s.type != SHT_REL && s.type != SHT_SYMTAB_SHNDX;
}

// bfd's debugging sections, known by their names; -S and -s drop them.
bool debuggingName(const std::string& name) {
    // A prefix test, not a glob: ".debug" covers .debug_info as well as .debug_line.text, and
    // ".stab" covers .stabstr and .stab.excl.
    for (const char* prefix : {".debug", ".gnu.linkonce.wi.", ".line", ".stab", ".zdebug"})
        if (name.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

// Tests name against each pattern of a space-separated list and stops at the first match. With
// ".debug_line .debug_line.* .debug_line_end", the name .debug_line.text fails the first pattern
// and matches the second.
bool matchesAny(const char* patterns, const std::string& name) {
    std::string list = patterns;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        // The last pattern has no space after it, so it ends with the list; start then becomes
        // size + 1 and the loop stops.
        if (end == std::string::npos) end = list.size();
        if (globMatch(list.substr(start, end - start).c_str(), name.c_str())) return true;
        start = end + 1;
    }
    return false;
}

// Builds the whole map as text in out, reading the link without changing it. writeLdMap() must
// fill defined_in and common_globals before it calls the methods that print symbols or discarded
// commons. The methods append in call order, and script_taken and orphans_shown carry state from
// one to the next, so reordering the calls changes the map's content as well as its layout.
struct MapWriter {
    // Held by reference, so the context has to outlive the writer.
    const LinkContext& link;
    std::string out;
    // Defined globals by (object, section), in ld's symbol table order.
    std::unordered_map<uint64_t, std::vector<int>> defined_in;
    // Indexes of the globals still in state COMMON, which discarded() uses to work out again the
    // size of a dropped COMMON section.
    std::vector<int> common_globals;

    explicit MapWriter(const LinkContext& l) : link(l) {}

    // The object takes the high 32 bits and the section the low ones: object 2, section 5 gives
    // 0x200000005. The cast through uint32_t keeps a negative object number from spreading its
    // sign over the upper half before the shift.
    static uint64_t key(int object, uint32_t section) { return uint64_t(uint32_t(object)) << 32 | section; }
    // The index is not checked, so callers test for a negative object first, as archiveMembers()
    // does with pull.from.
    const std::string& fileName(int object) const { return link.inputs.objects[size_t(object)].elf.name; }

    // ld walks its symbol hash table (4051 buckets, newest first within one) and sorts each
    // section's symbols by address, keeping that order for equal ones.
    std::vector<int> hashOrder(std::vector<int> list) const {
        const auto& globals = link.symbols.globals;
        // Orders by bucket number, then by descending seq: of two names in bucket 17, the one with
        // seq 9 comes before the one with seq 4. The list is taken by value, so the caller's own
        // order is left as it was.
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            const Global& A = globals[size_t(a)];
            const Global& B = globals[size_t(b)];
            const uint64_t ba = bfdHash(A.name) % 4051, bb = bfdHash(B.name) % 4051;
            if (ba != bb) return ba < bb;
            return A.seq > B.seq;
        });
        return list;
    }
    // Prints the symbols defined in one input section, below the line that inputLines() wrote for
    // it. A section without defined globals has no entry in defined_in and prints nothing.
    void sectionSymbols(int object, uint32_t section) {
        auto it = defined_in.find(key(object, section));
        if (it == defined_in.end()) return;
        std::vector<int> list = hashOrder(it->second);
        const auto& globals = link.symbols.globals;
        // The sort has to be stable: symbols that share an address, such as aliases, must stay in
        // the hash order just established, and std::sort could shuffle them.
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return globals[size_t(a)].address < globals[size_t(b)].address; });
        for (int gi : list) symbolLine(out, globals[size_t(gi)].address, globals[size_t(gi)].name);
    }

    void archiveMembers() {
        // Returning before the heading keeps it out of a map whose link pulled no archive member.
        if (link.inputs.pulls.empty()) return;
        out += "Archive member included to satisfy reference by file (symbol)\n\n";
        for (const ArchivePull& pull : link.inputs.pulls) {
            // A member the LTO plugin claimed, by the name ld opened it by.
            const InputObject& member = link.inputs.objects[size_t(pull.object)];
            // A claimed member is rebuilt as archive(member), since its own name carries the
            // plugin suffix that irFileName() strips.
            const std::string name = member.ir ? member.elf.archive + "(" + irFileName(member) + ")" : fileName(pull.object);
            out += name;
            size_t len = name.size();
            // The reason for the pull starts in column 30 with at least two spaces before it. A
            // name of 28 characters gets two spaces; one of 29 goes on a line of its own, followed
            // by 30 spaces. Resetting len also keeps the unsigned 30 - len from wrapping for
            // longer names.
            if (len >= 29) {
                out += '\n';
                len = 0;
            }
            out.append(30 - len, ' ');
            // A negative from means that no file made the reference, so the symbol stands alone in
            // its parentheses.
            if (pull.from >= 0) out += fileName(pull.from) + " ";
            out += "(" + pull.symbol + ")\n";
        }
    }

    // ld allots the commons before --gc-sections drops any.
    void commons() {
        std::vector<int> list;
        for (size_t g = 0; g < link.symbols.globals.size(); ++g)
            if (link.symbols.globals[g].state == COMMON) list.push_back(int(g));
        if (list.empty()) return;
        out += "\nAllocating common symbols\nCommon symbol       size              file\n\n";
        for (int gi : hashOrder(list)) {
            const Global& g = link.symbols.globals[size_t(gi)];
            out += g.name;
            size_t len = g.name.size();
            // The same scheme as in archiveMembers() with the column at 20: 18 characters leave
            // two spaces, 19 or more move the size to the next line.
            if (len >= 19) {
                out += '\n';
                len = 0;
            }
            out.append(20 - len, ' ');
            char size[32];
            // The digits are left-aligned in 16 places, so the file name starts in the same column
            // for any size: a size of 4 prints as "0x4" followed by 15 spaces.
            std::snprintf(size, sizeof size, "0x%-16x", g.size);
            out += size;
            out += fileName(g.object) + "\n";
        }
    }

    // Both options count, as the debugging sections go with either one. discarded() lists what
    // this drops and nonAllocatedInputs() passes over the same sections, so both must use this
    // test.
    bool stripsDebugging() const { return link.options.strip_debug || link.options.strip_all; }
    // Non-allocated sections are kept or dropped with their object as a whole, in contrast to
    // allocated ones, which are judged by their own live flag.
    bool anyLive(int object) const { return keepsNonAllocated(link, link.inputs.objects[size_t(object)]); }

    // Lists the input sections that do not reach the output, object by object in fileOrder(), each
    // object's dropped COMMON after its sections. The heading is written with the first line
    // found, from whichever of the three places gets there first, so a link that drops nothing has
    // no heading.
    void discarded() {
        bool header = false;
        for (const int o : fileOrder(link.inputs)) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            if (obj.number == link.stubs.object) continue;
            if (obj.ir) {
                // ld's input for claimed code: its sections hold nothing and are left out.
                for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
                    if (!header) out += "\nDiscarded input sections\n\n";
                    header = true;
                    sectionLine(out, obj.elf.sections[i].name, 0, 0, obj.elf.name);
                }
                continue;
            }
            for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
                const Section& s = obj.elf.sections[i];
                const InputSection& in = obj.sections[i];
                // Three separate grounds for being dropped: discarded outright, not live (by the
                // section itself when allocated, by its object when not), or a debugging section
                // under a strip option.
                const bool dropped = in.discarded || (s.flags & SHF_ALLOC ? !in.live : !anyLive(obj.number)) ||
                                     (stripsDebugging() && debuggingName(s.name));
                // Groups pass even when nothing dropped them, since they are listed here in either
                // case; other sections need one of the grounds above.
                if (!bfdSection(s) || (s.type != SHT_GROUP && !dropped)) continue;
                // Stabs as ld's first pass left them, when it read the input; what it merged
                // away entirely (the inputs' .stabstr, a .stab left with no entry) it keeps
                // out of this list.
                const StabInput* stab = link.stabs.find(obj.number, uint32_t(i));
                if ((stab && stab->read_size == 0) || (s.name == ".stabstr" && link.stabs.input_of.count(obj.number)))
                    continue;
                if (!header) out += "\nDiscarded input sections\n\n";
                header = true;
                // For stabs the size listed is the one after reading. A .stab of 0x120 bytes that
                // was read down to 0xf0 shows 0xf0 here and 0x120 on the extra line below.
                sectionLine(out, s.name, 0, stab ? stab->read_size : s.size, obj.elf.name);
                if (stab && stab->read_size != s.size) {
                    out.append(35, ' ');
                    out += sizeField(s.size) + " (size before relaxing)\n";
                }
            }
            // An object whose commons stayed live has its COMMON printed by inputLines() in the
            // output section, so it must not be listed here too.
            if (obj.common_live || obj.number == link.stubs.object) continue;
            // The COMMON section --gc-sections dropped: its size as ld had allotted it.
            uint32_t size = 0;
            bool any = false;
            // The order affects the result, because padding depends on it: a 1-byte common
            // followed by a 4-byte one aligned to 4 makes 8 bytes, the reverse makes 5. The same
            // hashOrder() as in commons() is therefore used.
            for (int gi : hashOrder(common_globals)) {
                const Global& g = link.symbols.globals[size_t(gi)];
                if (g.object != obj.number) continue;
                // Rounds the alignment up to a power of two and stops at 16: 6 gives 8, 64 gives
                // 16, and 0 or 1 gives 1.
                uint32_t align = 1;
                while (align < g.common_align && align < 16) align <<= 1;
                size = alignUp(size, align) + g.size;
                any = true;
            }
            // Tested by a flag and not by size, so that an object whose commons are all of size 0
            // still gets its line.
            if (!any) continue;
            if (!header) out += "\nDiscarded input sections\n\n";
            header = true;
            sectionLine(out, "COMMON", 0, size, obj.elf.name);
        }
    }

    // Looks a global up by name for the memory regions. An unknown name yields 0, which the map
    // prints as a plain zero and not as an error.
    uint32_t symbolValue(const char* name) const {
        auto it = link.symbols.index.find(name);
        if (it == link.symbols.index.end()) return 0;
        const Global& g = link.symbols.globals[size_t(it->second)];
        // Absolute symbols keep their number in value, and the rest have it in address. A global
        // in a state other than DEFINED also takes the address branch.
        return g.state == DEFINED && g.shndx == SHN_ABS ? g.value : g.address;
    }
    // Decides both which regions exist and their fallback lengths, so memory() and
    // regionAssignments() must ask it alike to stay consistent.
    bool tiny() const { return link.target.arch == "avrtiny"; }

    // Prints the regions of the default script; with a linker script writeLdMap() calls
    // scriptMemoryConfiguration() in its place.
    void memory() {
        out += "\nMemory Configuration\n\nName             Origin             Length             Attributes\n";
        // The origin is passed as a number but the length as the name of a symbol, looked up here.
        // Lengths therefore follow a value that an input or the command line gave the symbol.
        auto region = [&](const char* name, uint32_t origin, const char* length, const char* attributes) {
            char line[128];
            std::snprintf(line, sizeof line, "%-16s %s %s %s\n", name, hex(origin).c_str(), hex(symbolValue(length)).c_str(),
                          attributes);
            out += line;
        };
        // Text and data take their origins from symbols too, while the regions after them start at
        // fixed addresses.
        region("text", symbolValue("__TEXT_REGION_ORIGIN__"), "__TEXT_REGION_LENGTH__", "xr");
        region("data", symbolValue("__DATA_REGION_ORIGIN__"), "__DATA_REGION_LENGTH__", "rw !x");
        // On avrtiny one config region takes the place of eeprom and fuse. It starts at the fuse
        // address, 0x820000, and uses the fuse length symbol.
        if (tiny()) {
            region("config", 0x820000, "__FUSE_REGION_LENGTH__", "rw !x");
        } else {
            region("eeprom", 0x810000, "__EEPROM_REGION_LENGTH__", "rw !x");
            region("fuse", 0x820000, "__FUSE_REGION_LENGTH__", "rw !x");
        }
        region("lock", 0x830000, "__LOCK_REGION_LENGTH__", "rw !x");
        region("signature", 0x840000, "__SIGNATURE_REGION_LENGTH__", "rw !x");
        if (!tiny()) region("user_signatures", 0x850000, "__USER_SIGNATURE_REGION_LENGTH__", "rw !x");
        // The length is written out as text because it is a 64-bit value, while the addresses here
        // are held in 32 bits.
        out += "*default*        " + hex(0) + " 0xffffffffffffffff\n";
    }

    // The command line's inputs as ld loaded them: the libraries by the paths found. Those
    // from first up to end of the command line's (a linker script's come in their place).
    void loads(size_t first = 0, size_t end = SIZE_MAX) {
        const auto& archives = link.inputs.archives;
        // The walk covers the whole command line even when a part is wanted, and load() filters by
        // position. Skipping the entries outside the range would leave next_archive behind, and
        // the libraries in the second half would be printed with the paths of earlier ones.
        size_t next_archive = 0, at = 0;
        auto load = [&](const std::string& path) {
            if (at >= first && at < end) out += "LOAD " + path + "\n";
        };
        // The startup file is the first object and is not among the command line's inputs. It is
        // tied to position 0: with a linker script at position 0, loads(0, 0) prints nothing and
        // the later loads(0) prints it.
        if (link.target.device && !link.options.no_startfiles && !link.inputs.objects.empty() && first == 0)
            load(link.inputs.objects[0].elf.name);
        // The LTO plugin's objects follow the first file it claimed (its archive for a member).
        const int first_claimed = firstClaimedObject(link);
        // The path after which the plugin's objects are listed; it stays empty when no object was
        // claimed.
        std::string claimed_input;
        if (first_claimed >= 0) {
            const InputObject& obj = link.inputs.objects[size_t(first_claimed)];
            claimed_input = obj.elf.archive.empty() ? irFileName(obj) : obj.elf.archive;
        }
        auto load_added = [&](const std::string& path) {
            if (path != claimed_input) return;
            for (const InputObject& obj : link.inputs.objects)
                if (obj.lto_output) load(obj.elf.name);
            // Clearing the path makes this happen once per walk, even if the same file or archive
            // is named again later.
            claimed_input.clear();
        };
        for (; at < link.options.inputs.size(); ++at) {
            const ElfLinkInput& input = link.options.inputs[at];
            // Group markers bypass load(), so they need the range test of their own.
            const bool shown = at >= first && at < end;
            switch (input.kind) {
            case ElfLinkInput::GROUP_START:
                if (shown) out += "START GROUP\n";
                break;
            case ElfLinkInput::GROUP_END:
                if (shown) out += "END GROUP\n";
                break;
            case ElfLinkInput::FILE_NAME:
                // An archive named by its path also has an entry in archives and must use it up.
                // With inputs libx.a and -lc, archives holds libx.a and then the C library;
                // without this step -lc would be printed as libx.a.
                if (next_archive < archives.size() && archives[next_archive].archive.path == input.name) ++next_archive;
                load(input.name);
                load_added(input.name);
                break;
            default:
                // A library input carries no path itself, so it takes the next unused archive.
                // This relies on archives being in command line order; when none is left nothing
                // is printed.
                if (next_archive < archives.size()) {
                    load(archives[next_archive].archive.path);
                    load_added(archives[next_archive++].archive.path);
                }
                break;
            }
        }
        // What remains of archives are the default libraries. The test on end limits the group to
        // the call that runs to the end of the command line, so a map printed in two parts shows
        // it once.
        if (link.target.device && !link.options.no_default_libs && end == SIZE_MAX) {
            out += "START GROUP\n";
            while (next_archive < archives.size()) load(archives[next_archive++].archive.path);
            out += "END GROUP\n";
        }
    }

    void regionAssignments() {
        const std::string arch = link.target.arch;
        const uint32_t origin = defaultDataOrigin(arch);
        // Each name is paired with the fallback shown in its expression. The data length is what
        // is left of a 64K space above the origin: an origin of 0x800060 gives 0x10000 - 0x60 =
        // 0xffa0.
        std::vector<std::pair<const char*, uint32_t>> list = {
            {"__TEXT_REGION_ORIGIN__", 0}, {"__DATA_REGION_ORIGIN__", origin},
            {"__TEXT_REGION_LENGTH__", textRegionLength(arch)},
            {"__DATA_REGION_LENGTH__", tiny() ? 0x100 : 0x10000 - (origin & 0xFFFF)}};
        if (!tiny()) list.emplace_back("__EEPROM_REGION_LENGTH__", 64 * 1024);
        list.emplace_back("__FUSE_REGION_LENGTH__", tiny() ? 2 : 1024);
        list.emplace_back("__LOCK_REGION_LENGTH__", tiny() ? 2 : 1024);
        list.emplace_back("__SIGNATURE_REGION_LENGTH__", tiny() ? 4 : 1024);
        if (!tiny()) list.emplace_back("__USER_SIGNATURE_REGION_LENGTH__", 1024);
        if (tiny()) list.emplace_back("__RODATA_PM_OFFSET__", 0x4000);
        for (const auto& [name, fallback] : list) {
            auto it = link.symbols.index.find(name);
            // A name that an input defined shows its value in brackets, any other without. The
            // value comes from the symbol table in both cases; the fallback appears just in the
            // text.
            const bool from_input = it != link.symbols.index.end() && link.symbols.globals[size_t(it->second)].state == DEFINED;
            const std::string value = from_input ? "[" + hex(symbolValue(name)) + "]" : hex(symbolValue(name));
            char text[160];
            // The name is used three times, as in "X = DEFINED (X)?X:0x400". The longest one here
            // has 32 characters and fits, but snprintf would cut off a much longer one.
            std::snprintf(text, sizeof text, "%s = DEFINED (%s)?%s:0x%x", name, name, name, fallback);
            assignmentLine(out, value, text);
        }
    }

    // Prints a heading and its pattern lines without address or size, for sections that receive no
    // inputs in this map.
    void unplacedSection(const ScriptText& section) {
        out += std::string("\n") + section.name + "\n";
        for (const char* patterns : section.statements) out += std::string(" *(") + patterns + ")\n";
    }

    static std::string statementText(const Statement& st) {
        if (st.kind == Statement::COMMON_SYMBOLS) return " *(COMMON)";
        std::string joined;
        for (const char* p : st.patterns) joined += (joined.empty() ? "" : " ") + std::string(p);
        // Among the kept statements these two are printed in a form of their own, "
        // SORT(*)(.ctors)"; the others look just like statements without keep.
        if (st.keep && (joined == ".ctors" || joined == ".dtors")) return " SORT(*)(" + joined + ")";
        // A statement limited to a file prints as " file:*(.text)", one without a file as "
        // *(.text)".
        return std::string(" ") + (st.file ? st.file : "*") + (st.file ? ":*(" : "(") + joined + ")";
    }

    // An output section's inputs from dot on, each after the fill up to it, with its symbols.
    void inputLines(const OutputSection& section, const std::vector<std::pair<int, int>>& list, uint32_t& dot,
                    const std::string& fill = "") {
        // Each pair is an object and a section index, where a negative index stands for the
        // object's COMMON section. dot is the caller's, so successive lists of one output section
        // continue where the last one ended.
        for (auto [o, i] : list) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            uint32_t address, size;
            std::string name;
            if (i < 0) {
                address = section.vma + obj.common_offset;
                size = obj.common_size;
                name = "COMMON";
            } else {
                address = section.vma + obj.sections[size_t(i)].offset;
                size = obj.sections[size_t(i)].size;
                name = obj.elf.sections[size_t(i)].name;
            }
            // The comparison comes first because the subtraction is unsigned; an input at or below
            // dot has no gap to show.
            if (address > dot) fillLine(out, dot, address - dot, fill);
            // A merged section whose strings all lie in others keeps its own size in ld's map.
            const uint32_t raw = i < 0 ? size : obj.elf.sections[size_t(i)].size;
            sectionLine(out, name, address, size == 0 ? raw : size, obj.elf.name);
            // An input that shrank gets a second line with its original size: 0x40 bytes cut to
            // 0x30 show 0x30 above and 0x40 here. One with size 0 already shows its original size
            // above, so it gets no second line.
            if (i >= 0 && size != 0 && size != raw) {
                out.append(35, ' ');
                out += sizeField(obj.elf.sections[size_t(i)].size) + " (size before relaxing)\n";
            }
            if (i < 0) {
                for (int gi : obj.commons)
                    symbolLine(out, link.symbols.globals[size_t(gi)].address, link.symbols.globals[size_t(gi)].name);
            } else {
                sectionSymbols(o, uint32_t(i));
            }
            // Uses the real size, not the one displayed, so a fully merged input takes up no room.
            // The maximum keeps dot from moving back when an input ends before it.
            dot = std::max(dot, address + size);
        }
    }

    // A script's output section the layout made nothing of: the non-allocated inputs its
    // statements match (by their section patterns), as ld places them at 0.
    // The statement of command whose section patterns take a non-allocated input, or -1.
    static int takingStatement(const ScriptOutputSection& command, const std::string& name) {
        for (size_t k = 0; k < command.statements.size(); ++k) {
            const ScriptStatement& st = command.statements[k];
            // A statement that names particular files is passed over, as are the patterns with
            // excluded files below, because this test looks at the section name alone.
            if (st.kind != ScriptStatement::INPUT || (!st.input.file.empty() && st.input.file != "*")) continue;
            for (const ScriptSectionPattern& p : st.input.sections)
                if (p.exclude_files.empty() && globMatch(p.pattern.c_str(), name.c_str())) return int(k);
        }
        return -1;
    }
    // Calls visit with object number, section index and name for the non-allocated inputs that
    // stay in the link. It leaves out those the layout already gave an output section, which
    // outputSection() or its script counterpart prints, and those that discarded() reports, so its
    // tests have to change together with the ones there.
    template <typename Visit>
    void nonAllocatedInputs(Visit visit) const {
        for (const int o : fileOrder(link.inputs)) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
                const Section& s = obj.elf.sections[i];
                const InputSection& in = obj.sections[i];
                if (!bfdSection(s) || s.type == SHT_GROUP || (s.flags & SHF_ALLOC) || in.out >= 0 || in.discarded ||
                    !anyLive(obj.number) || (stripsDebugging() && debuggingName(s.name)))
                    continue;
                visit(obj.number, int(i), s.name);
            }
        }
    }
    // Collects the inputs for one section of the script and prints them through nonAllocated().
    // The calls must follow the script's order, since the first section that matches an input
    // keeps it.
    void unplacedScriptSection(const ScriptOutputSection& command, const std::vector<std::string>& statement_lines) {
        std::vector<std::vector<std::pair<int, int>>> placed(command.statements.size());
        // /DISCARD/ claims nothing here, so its statements are printed without inputs.
        if (command.name != "/DISCARD/")
            nonAllocatedInputs([&](int o, int i, const std::string& name) {
                // An input claimed by an earlier section of the script must not be shown a second
                // time.
                if (script_taken.count(key(o, uint32_t(i)))) return;
                const int k = takingStatement(command, name);
                if (k < 0) return;
                placed[size_t(k)].emplace_back(o, i);
                script_taken.insert(key(o, uint32_t(i)));
            });
        // Only the statements that read inputs are listed.
        std::vector<std::vector<std::pair<int, int>>> listed;
        // nonAllocated() pairs lines and lists by index, so the statements without inputs have to
        // be dropped from the lists to keep them in step with statement_lines.
        for (size_t k = 0; k < command.statements.size(); ++k)
            if (command.statements[k].kind == ScriptStatement::INPUT) listed.push_back(placed[k]);
        nonAllocated(command.name, statement_lines, listed);
        if (command.name == ".comment") scriptOrphans(false);
    }
    // The non-allocated inputs no section of the script takes: one output section per name,
    // in the order ld meets them; the debugging ones at the end of the map, the others after
    // .comment (else at the end too, before the debugging ones).
    std::set<uint64_t> script_taken;
    // Indexed by the debugging argument of scriptOrphans(): entry 0 for the ordinary orphans,
    // entry 1 for the debugging ones.
    bool orphans_shown[2] = {false, false};
    void scriptOrphans(bool debugging) {
        // The ordinary orphans may already have come out after .comment, and writeLdMap() asks for
        // both kinds again at the end; the flag turns the repeat into a no-op.
        if (orphans_shown[debugging]) return;
        orphans_shown[debugging] = true;
        // The parsed script is dereferenced unchecked, so this may be called just for a link with
        // a linker script.
        const ParsedScript& script = *link.layout.scripted.parsed;
        std::vector<std::string> names;
        std::map<std::string, std::vector<std::pair<int, int>>> orphans;
        nonAllocatedInputs([&](int o, int i, const std::string& name) {
            if (debuggingName(name) != debugging) return;
            // An orphan is decided by the patterns of the whole script, including sections not
            // printed yet, and not by script_taken. An input that a /DISCARD/ statement matches is
            // therefore no orphan either.
            for (const ScriptCommand& c : script.commands)
                if (c.kind == ScriptCommand::OUTPUT_SECTION && takingStatement(c.section, name) >= 0) return;
            auto [it, fresh] = orphans.try_emplace(name);
            if (fresh) names.push_back(name);
            it->second.emplace_back(o, i);
        });
        // names keeps the order of first appearance, which the map, sorted by name, would lose.
        for (const std::string& name : names) nonAllocated(name, {}, {orphans[name]});
    }

    // Prints one output section by replaying its statements: dot starts at the section's address
    // and moves with each alignment and input, so the statements must be handled in script order.
    void outputSection(int os) {
        const OutputSection& section = link.layout.outs[size_t(os)];
        // ld keeps an empty output section where the script assigns in it.
        bool assigns = keptEmpty(link, size_t(os));
        for (const Statement& st : link.layout.script[size_t(os)].statements)
            if (!section.orphan && st.kind == Statement::SYMBOL) assigns = true;
        // An empty section that is not kept still gets its heading and statement lines, but
        // outputSectionLine() is told that it is not present.
        const bool present = section.size != 0 || assigns;
        out += "\n";
        outputSectionLine(out, section.name, present, section.vma, section.size, section.lma);
        const auto& statements = link.layout.script[size_t(os)].statements;
        // The result has one entry more than there are statements. For an orphan everything lands
        // in that last entry, and its statements are not printed at all.
        const auto placed = inputsByStatement(link, size_t(os), !section.orphan);
        uint32_t dot = section.vma;
        auto inputs = [&](const std::vector<std::pair<int, int>>& list) { inputLines(section, list, dot); };
        if (!section.orphan) {
            for (size_t k = 0; k < statements.size(); ++k) {
                const Statement& st = statements[k];
                auto scriptSymbol = [&](const char* name) -> const uint32_t* {
                    auto it = link.symbols.script_symbols.find(name);
                    return it == link.symbols.script_symbols.end() ? nullptr : &it->second;
                };
                switch (st.kind) {
                case Statement::ALIGN2: {
                    // With dot at 0x11b the line shows 0x11c and a fill of one byte follows. In a
                    // section that is not present the fill is left out, though dot still moves.
                    const uint32_t aligned = alignUp(dot, 2);
                    assignmentLine(out, hex(aligned), ". = ALIGN (0x2)");
                    if (aligned > dot && present) fillLine(out, dot, aligned - dot);
                    dot = aligned;
                    break;
                }
                case Statement::SYMBOL: {
                    const uint32_t* value = scriptSymbol(st.symbol);
                    // A symbol missing from script_symbols falls back to the current dot.
                    assignmentLine(out, hex(value ? *value : dot), std::string(st.symbol) + " = .");
                    break;
                }
                case Statement::PROVIDE: {
                    const uint32_t* value = scriptSymbol(st.symbol);
                    // Here a missing entry has a meaning of its own: nothing needed the symbol, so
                    // it was not provided, and the map says so in place of a value.
                    assignmentLine(out, value ? hex(*value) : "[!provide]", "PROVIDE (" + std::string(st.symbol) + ", .)");
                    break;
                }
                default:
                    out += statementText(st) + "\n";
                    // ld's stub section is there on every device, empty without stubs.
                    if (!link.stubs.enabled && st.patterns.size() == 1 && !std::strcmp(st.patterns[0], ".trampolines"))
                        sectionLine(out, ".trampolines", dot, 0, "linker stubs");
                    break;
                }
                // Runs after the line of every kind of statement, so the inputs appear below the
                // pattern that took them and dot is up to date for the next statement.
                inputs(placed[k]);
            }
        }
        // Inputs that no statement took, and all inputs of an orphan, come last.
        inputs(placed[statements.size()]);
        // These two assignments follow .bss in the map but describe where .data is loaded. A load
        // address of 0x1f0 and a size of 0x12 give a start of 0x1f0 and an end of 0x202.
        if (os == OUT_BSS) {
            const OutputSection& data = link.layout.outs[OUT_DATA];
            assignmentLine(out, hex(data.lma), "__data_load_start = LOADADDR (.data)");
            assignmentLine(out, hex(data.lma + data.size), "__data_load_end = (__data_load_start + SIZEOF (.data))");
        }
    }

    // The non-allocated sections: each input at its alignment from 0; merged strings (.comment)
    // all in the first input, the others after them at their own size, as ld shows them.
    // An input of the stabs or of DWARF's merged strings as ld rewrote it: its size in the
    // output (0: left out), false for any other input.
    bool rewrittenSize(int o, int i, uint32_t& size) const {
        const InputObject& obj = link.inputs.objects[size_t(o)];
        const Section& s = obj.elf.sections[size_t(i)];
        // Merged inputs are settled before the stabs test, so they are recognised in a link
        // without any stabs as well.
        if (obj.sections[size_t(i)].merged) {
            size = obj.sections[size_t(i)].size;
            return true;
        }
        // Without merged stabs strings there are no rewritten stabs. On false, size is left
        // untouched, which lets callers preset it with the input's own size.
        if (link.stabs.strings_object < 0) return false;
        if (s.name == ".stabstr") {
            // ld's merged strings are a section it makes in the first input with stabs.
            size = o == link.stabs.strings_object && i == firstNamed(obj, ".stabstr") ? uint32_t(link.stabs.strings.size()) : 0;
            return true;
        }
        // A .stab that was not kept reports 0, which makes nonAllocated() leave it out of the
        // list.
        const StabInput* input = link.stabs.find(o, uint32_t(i));
        if (input) size = input->kept ? input->size : 0;
        return input != nullptr;
    }
    // Returns the index of the first section with this name, or -1 if there is none. An object may
    // have several .stabstr sections, and just the first one stands for the merged strings.
    static int firstNamed(const InputObject& obj, const char* name) {
        for (size_t i = 1; i < obj.elf.sections.size(); ++i)
            if (obj.elf.sections[i].name == name) return int(i);
        return -1;
    }

    // statements: each statement's line (" *(.stab)"), its inputs in placed.
    void nonAllocated(const std::string& name, const std::vector<std::string>& statements,
                      const std::vector<std::vector<std::pair<int, int>>>& placed) {
        // Works in two passes: the first finds out whether the strings merge and how large the
        // section becomes, the second prints. The heading shows the total and precedes the inputs,
        // so the size cannot be summed up while printing.
        uint32_t total = 0;
        // merge holds for the section as a whole: a single input that is rewritten or is no plain
        // byte-string section turns it off for all of them. Without inputs it stays true, the
        // total is 0 and just the name is printed.
        bool merge = true, any = false;
        std::vector<std::string> strings;
        std::unordered_map<std::string, bool> seen;
        for (const auto& list : placed)
            for (auto [o, i] : list) {
                const Section& s = link.inputs.objects[size_t(o)].elf.sections[size_t(i)];
                any = true;
                uint32_t rewritten;
                if (rewrittenSize(o, i, rewritten) || (s.flags & (SHF_MERGE | SHF_STRINGS)) != (SHF_MERGE | SHF_STRINGS) ||
                    s.entsize != 1 || !s.data) {
                    merge = false;
                    continue;
                }
                // Cuts the data at its zero bytes: "ab\0c\0" gives "ab" at 0 and "c" at 3, and at
                // ends at 5. A last string without a terminator runs to the end of the section and
                // is counted like the others.
                for (uint32_t at = 0; at < s.size;) {
                    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(s.data + at, 0, s.size - at));
                    const uint32_t len = end ? uint32_t(end - (s.data + at)) : s.size - at;
                    std::string text(reinterpret_cast<const char*>(s.data + at), len);
                    if (seen.emplace(text, true).second) strings.push_back(text);
                    at += len + 1;
                }
            }
        // ld merges a string that ends another into it: reversed and sorted, such a string is
        // a prefix of the next one.
        for (std::string& s : strings) std::reverse(s.begin(), s.end());
        std::sort(strings.begin(), strings.end());
        uint32_t merged = 0;
        // Looking at the next string is enough, because sorting puts the strings that begin with
        // this one directly after it. "bar" and "foobar" become "rab" and "raboof"; the first is a
        // prefix and adds nothing, so the merged size is 7 with the terminator.
        for (size_t k = 0; k < strings.size(); ++k)
            if (k + 1 == strings.size() || strings[k + 1].compare(0, strings[k].size(), strings[k]) != 0)
                merged += uint32_t(strings[k].size() + 1);
        // The size first, so that the header can be written before the inputs.
        const auto outputSize = [&](int o, int i) {
            // Starts from the input's own size, which stays in place when rewrittenSize() returns
            // false.
            uint32_t size = link.inputs.objects[size_t(o)].elf.sections[size_t(i)].size;
            rewrittenSize(o, i, size);
            return size;
        };
        if (!merge)
            for (const auto& list : placed)
                for (auto [o, i] : list) {
                    const Section& s = link.inputs.objects[size_t(o)].elf.sections[size_t(i)];
                    const uint32_t size = outputSize(o, i);
                    // Follows the placement of the printing pass: 0x11 bytes and then 8 bytes
                    // aligned to 4 make 0x14 + 8 = 0x1c. Inputs of size 0 are skipped so that
                    // their alignment does not enlarge the total; an alignment of 0 counts as 1.
                    if (size) total = alignUp(total, s.addralign ? s.addralign : 1) + size;
                }
        else
            total = merged;
        out += "\n";
        // A section with no inputs, or with nothing left of them, shows its name without address
        // and size.
        if (any && total) {
            nameColumn(out, name);
            out += hex(0) + " " + sizeField(total) + "\n";
        } else {
            out += name + "\n";
        }
        uint32_t dot = 0;
        // The merged strings are the first loaded input's (an object the LTO plugin added comes
        // after the inputs it follows in the list); an input listed before it is at 0.
        int owner = -1;
        // The owner is sought over all statements before printing, since the object with the
        // lowest number need not come first in the lists.
        for (const auto& list : placed)
            for (auto [o, i] : list)
                if (owner < 0 || o < owner) owner = o;
        bool owner_seen = false;
        for (size_t k = 0; k < placed.size(); ++k) {
            // Orphans pass lists but no statement lines, so their inputs follow the heading
            // directly.
            if (k < statements.size()) out += statements[k] + "\n";
            for (auto [o, i] : placed[k]) {
                const InputObject& obj = link.inputs.objects[size_t(o)];
                const Section& s = obj.elf.sections[size_t(i)];
                if (merge) {
                    const bool first = o == owner;
                    // The owner stands at 0 with the full merged size. With 0x30 merged bytes, an
                    // input after it is shown at 0x30 and one before it at 0, both at their own
                    // size.
                    sectionLine(out, s.name, owner_seen ? merged : 0, first ? merged : s.size, obj.elf.name);
                    if (first && merged != s.size) {
                        out.append(35, ' ');
                        out += sizeField(s.size) + " (size before relaxing)\n";
                    }
                    // Set after the line is written; set earlier, it would move the owner itself
                    // from 0 to the end of the strings.
                    owner_seen |= first;
                    continue;
                }
                uint32_t size = s.size;
                if (rewrittenSize(o, i, size)) {
                    // What ld left out of its stabs is not listed; merged strings that all went
                    // to earlier inputs are, where the section ends, at their own size.
                    if (size == 0) {
                        // Printed at dot without moving it, since none of its bytes are stored
                        // here.
                        if (obj.sections[size_t(i)].merged) sectionLine(out, s.name, dot, s.size, obj.elf.name);
                        continue;
                    }
                    const uint32_t address = alignUp(dot, s.addralign ? s.addralign : 1);
                    if (address > dot) fillLine(out, dot, address - dot);
                    sectionLine(out, s.name, address, size, obj.elf.name);
                    if (size != s.size && s.name != ".stabstr") {  // ld's own .stabstr had no size before
                        out.append(35, ' ');
                        out += sizeField(s.size) + " (size before relaxing)\n";
                    }
                    dot = address + size;
                    continue;
                }
                // Inputs that were not rewritten: aligned from dot, with the gap shown as a fill,
                // and at their own size.
                const uint32_t address = alignUp(dot, s.addralign ? s.addralign : 1);
                if (address > dot) fillLine(out, dot, address - dot);
                sectionLine(out, s.name, address, s.size, obj.elf.name);
                dot = address + s.size;
            }
        }
    }

    // The second half of the map for the default script. The order is that of the script: region
    // symbols, the front sections without output, the placed sections in layout order, then the
    // ones at address 0.
    void scriptAndMemoryMap() {
        out += "\nLinker script and memory map\n\n";
        sectionStarts();
        loads();
        regionAssignments();
        for (const ScriptText& section : frontSections()) unplacedSection(section);
        for (int os : link.layout.order) outputSection(os);
        tail();
        // In ld mode the ELF file's path is used as given; otherwise it is the output base with
        // ".elf" added.
        const std::string elf = link.options.ld_mode ? link.options.elf_path : link.options.output_base + ".elf";
        out += "OUTPUT(" + elf + " elf32-avr)\nLOAD linker stubs\n";
    }

    void sectionStarts() {
        // avr-gcc's -Tdata, for a device whose data does not start where its core's do (in
        // ld mode it is among the command line's section starts).
        const ElfDevice* device = link.target.device;
        // Skipped in ld mode because the address is then already among section_starts, and the
        // line would appear twice.
        if (device && device->data_start_given && !link.options.ld_mode) {
            char line[80];
            // Data addresses lie above 0x800000 in the ELF file, so a ram_start of 0x100 is shown
            // as 0x800100.
            std::snprintf(line, sizeof line, "Address of section .data set to 0x%x\n", 0x800000 + device->ram_start);
            out += line;
        }
        for (const auto& [name, address] : link.options.section_starts) {
            char line[160];
            std::snprintf(line, sizeof line, "Address of section %s set to 0x%x\n", name.c_str(), address);
            out += line;
        }
    }

    void tail() {

        // The non-allocated inputs: to the first tail section whose pattern matches, the rest
        // orphans after .comment, one output section per name.
        const auto& tail = tailSections();
        std::vector<std::vector<std::vector<std::pair<int, int>>>> placed(tail.size());
        // Every statement needs its list, even an empty one: nonAllocated() walks the lists and
        // would not print the line of a statement that has none.
        for (size_t t = 0; t < tail.size(); ++t) placed[t].resize(tail[t].statements.size());
        std::vector<std::string> orphan_names;
        std::map<std::string, std::vector<std::pair<int, int>>> orphans;
        nonAllocatedInputs([&](int o, int i, const std::string& name) {
            for (size_t t = 0; t < tail.size(); ++t)
                for (size_t k = 0; k < tail[t].statements.size(); ++k)
                    if (matchesAny(tail[t].statements[k], name)) {
                        placed[t][k].emplace_back(o, i);
                        // Leaves the visitor and with it both loops, so an input goes to one
                        // statement even if later patterns match it too.
                        return;
                    }
            auto [it, fresh] = orphans.try_emplace(name);
            if (fresh) orphan_names.push_back(name);
            it->second.emplace_back(o, i);
        });
        // All tail sections are printed, with or without inputs.
        for (size_t t = 0; t < tail.size(); ++t) {
            std::vector<std::string> lines;
            for (const char* patterns : tail[t].statements) lines.push_back(std::string(" *(") + patterns + ")");
            nonAllocated(tail[t].name, lines, placed[t]);
            if (std::strcmp(tail[t].name, ".comment") != 0) continue;
            for (const std::string& name : orphan_names) nonAllocated(name, {}, {orphans[name]});
        }
    }

    // Every global an input names, with the files: those that define it, then those with it
    // common, then those that refer to it, each newest first.
    void crossReference() {
        // Gathers, for each global, the objects that name it and prints them sorted by symbol
        // name. It reads the objects' own symbol tables, as a Global does not tell who refers to
        // it.
        const auto& globals = link.symbols.globals;
        struct Refs {
            // Object numbers in the order the objects are visited; the printing loop walks them
            // backwards to get the newest first.
            std::vector<int> defs, commons, refs;
        };
        std::vector<Refs> by_global(globals.size());
        // Keeps globals that no input's symbol table mentions, such as those a script made, out of
        // the table.
        std::vector<bool> named(globals.size(), false);
        for (const InputObject& obj : link.inputs.objects)
            for (uint32_t i = obj.elf.first_global; i < obj.elf.symbols.size(); ++i) {
                const int gi = obj.globals[i];
                if (gi < 0) continue;
                const elf::Symbol& s = obj.elf.symbols[i];
                Refs& r = by_global[size_t(gi)];
                // Counted as a reference unless shown otherwise. A definition in a discarded
                // section stays a reference, since another object's copy was used. The test
                // against SHN_LORESERVE comes before the lookup in sections, because reserved
                // indexes such as SHN_ABS have no entry there.
                std::vector<int>* list = &r.refs;
                if (s.shndx == SHN_COMMON) list = &r.commons;
                else if (s.shndx != SHN_UNDEF && !(s.shndx < SHN_LORESERVE && obj.sections[s.shndx].discarded)) list = &r.defs;
                // A weak definition of a symbol already defined is not noted.
                if (list == &r.defs && s.bind() == STB_WEAK && !r.defs.empty()) continue;
                // Checking the last entry is enough: objects are visited one after another, so if
                // this one is already in a list it is at the end. An object thus appears once per
                // symbol, in the list of its first mention.
                auto seen = [&](const std::vector<int>& l) { return !l.empty() && l.back() == obj.number; };
                if (seen(r.defs) || seen(r.commons) || seen(r.refs)) continue;
                list->push_back(obj.number);
                named[size_t(gi)] = true;
            }
        std::vector<int> list;
        for (size_t g = 0; g < globals.size(); ++g)
            if (named[g]) list.push_back(int(g));
        std::sort(list.begin(), list.end(), [&](int a, int b) { return globals[size_t(a)].name < globals[size_t(b)].name; });
        out += "\nCross Reference Table\n\nSymbol                                            File\n";
        for (int gi : list) {
            const Refs& r = by_global[size_t(gi)];
            std::string line = globals[size_t(gi)].name + " ";
            for (const std::vector<int>* files : {&r.defs, &r.commons, &r.refs})
                for (auto it = files->rbegin(); it != files->rend(); ++it) {
                    // The first file shares the line with the symbol, padded to column 50. line is
                    // cleared after it, so further files get 50 blanks. A name of 50 or more
                    // characters is followed by one space and the file, without a line break.
                    if (line.size() < 50) line.append(50 - line.size(), ' ');
                    out += line + fileName(*it) + "\n";
                    line.clear();
                }
        }
    }
};

}  // namespace

void writeLdMap(const LinkContext& link) {
    MapWriter writer(link);
    // These tables must be complete before the first method below runs. Absolute symbols are left
    // out of defined_in because they belong to no input section.
    for (size_t g = 0; g < link.symbols.globals.size(); ++g) {
        const Global& sym = link.symbols.globals[g];
        if (sym.state == DEFINED && sym.shndx != SHN_ABS && sym.shndx < SHN_LORESERVE)
            writer.defined_in[MapWriter::key(sym.object, sym.shndx)].push_back(int(g));
        if (sym.state == COMMON) writer.common_globals.push_back(int(g));
    }
    writer.archiveMembers();
    writer.commons();
    writer.discarded();
    if (scriptedLink(link)) {
        scriptMemoryConfiguration(link, writer.out);
        writer.out += "\nLinker script and memory map\n\n";
        writer.sectionStarts();
        // The LOAD lines are split at the script's place on the command line: the inputs before it
        // are printed here, the rest when scriptMemoryMap() calls lines.loads.
        const size_t position = link.options.script_position;
        writer.loads(0, position);
        // The callbacks hold writer and position by reference, so they are valid just within this
        // block. They append to the same writer.out that scriptMemoryMap() writes to, which keeps
        // the lines of both in sequence.
        ScriptMapLines lines;
        lines.inputs = [&](const OutputSection& section, const std::vector<std::pair<int, int>>& list, uint32_t& dot,
                           const std::string& fill) { writer.inputLines(section, list, dot, fill);
        };
        lines.loads = [&] { writer.loads(position); };
        lines.unplaced = [&](const ScriptOutputSection& command, const std::vector<std::string>& statement_lines) {
            writer.unplacedScriptSection(command, statement_lines);
        };
        scriptMemoryMap(link, writer.out, lines);
        const std::string elf = link.options.ld_mode ? link.options.elf_path : link.options.output_base + ".elf";
        writer.out += "OUTPUT(" + elf + " elf32-avr)\nLOAD linker stubs\n";
        // Prints what has not come out yet: the ordinary orphans if the script had no .comment to
        // trigger them, then the debugging ones.
        writer.scriptOrphans(false);
        writer.scriptOrphans(true);
    } else {
        writer.memory();
        writer.scriptAndMemoryMap();
    }
    if (link.options.cref) writer.crossReference();
    const std::string& path = link.options.map_path;
    // A path of "-" sends the map to standard output, which is left open.
    if (path == "-") {
        std::fwrite(writer.out.data(), 1, writer.out.size(), stdout);
        return;
    }
    // The output is opened after the text is complete, so nothing is created or overwritten while
    // the map is still being built.
    FileHandle map(openOutput(path, nullptr, "w"));
    std::fwrite(writer.out.data(), 1, writer.out.size(), map.get());
    closeOutput(map, path);
}

}  // namespace elf
