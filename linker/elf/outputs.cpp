// The outputs of the ELF link (see outputs.h).
#include "linker/elf/outputs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "linker/common/intel_hex.h"
#include "linker/common/memory_usage.h"
#include "linker/elf/diagnostics.h"
#include "linker/elf/elf_writer.h"
#include "linker/elf/layout.h"
#include "linker/elf/resolve.h"
#include "linker/elf/symbols.h"
#include "linker/elf/target.h"

namespace elf {

namespace {

// The output section a defined symbol belongs to, -1 for an absolute one: its input section's,
// .bss for a common symbol, and for a script symbol the section whose statement defined it
// (also at its end: __data_end is .data's even where .bss starts).
int symbolOutput(const LinkContext& link, const Global& g) {
    if (g.state == COMMON) return OUT_BSS;
    if (g.state == SCRIPT) return g.absolute ? -1 : g.script_out;
    if (g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return -1;
    const InputObject& owner = link.inputs.objects[size_t(g.object)];
    return g.shndx < owner.sections.size() ? owner.sections[g.shndx].out : -1;
}

// ld's list of output sections (bfd's, the order of the executable's section headers): the
// script's order with the orphans in it, except that -Tdata from the device-specs file makes
// .data before any other, so that it and the data orphans after it come first.
std::vector<int> sectionList(const LinkContext& link) {
    auto& outs = link.layout.outs;
    // ld makes the output sections that -Tdata (from the device-specs file) and --section-start
    // name before the script's: they lead its list, in that order, each with the orphans placed
    // after it.
    std::vector<std::string> early;
    if (link.target.device && link.target.device->data_start_given) early.push_back(".data");
    for (const auto& [name, address] : link.options.section_starts)
        if (std::find(early.begin(), early.end(), name) == early.end()) early.push_back(name);
    if (early.empty()) return link.layout.order;
    std::vector<int> list;
    std::vector<bool> taken(outs.size(), false);
    for (const std::string& name : early) {
        std::vector<bool> in_group(outs.size(), false);
        for (const int os : link.layout.order) {
            const OutputSection& out = outs[size_t(os)];
            const bool follows_group = out.orphan && out.follows >= 0 && in_group[size_t(out.follows)];
            if (taken[size_t(os)] || (out.name != name && !follows_group)) continue;
            list.push_back(os);
            taken[size_t(os)] = in_group[size_t(os)] = true;
        }
    }
    for (const int os : link.layout.order)
        if (!taken[size_t(os)]) list.push_back(os);
    return list;
}

// The non-allocated sections ld writes after the others that may take symbols moved off
// removed sections: .comment (the inputs' strings, each once) and the note orphans (the start-up
// object's device information), in the order ld has them.
void addNonAllocated(const LinkContext& link, ElfImage& image) {
    ElfImage::Section comment;
    comment.name = ".comment";
    comment.flags = SHF_MERGE | SHF_STRINGS;
    comment.entsize = 1;
    std::set<std::string> seen;
    std::vector<std::string> notes;
    std::map<std::string, ElfImage::Section> note_sections;
    for (const InputObject& obj : link.inputs.objects)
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
int nearbySection(const LinkContext& link, int removed, uint32_t address, int prev, int next,
                  const std::vector<int>& image_index, int first_nonalloc) {
    auto& outs = link.layout.outs;
    auto kind = [&](int os) { return os >= 0 ? outs[size_t(os)].kind : uint32_t(KIND_READONLY); };
    const int next_index = next >= 0 ? image_index[size_t(next)] : first_nonalloc;
    const bool has_next = next_index >= 0;
    if (prev < 0) return has_next ? next_index : -1;
    const int prev_index = image_index[size_t(prev)];
    if (!has_next) return prev_index;
    const uint32_t p = kind(prev), n = kind(next), self = outs[size_t(removed)].kind;
    if ((p ^ n) & (KIND_ALLOC | KIND_LOAD))
        return ((n ^ self) & KIND_ALLOC) || ((p & KIND_LOAD) && !(n & KIND_LOAD)) ? prev_index : next_index;
    if ((p ^ n) & KIND_READONLY) return (n ^ self) & KIND_READONLY ? prev_index : next_index;
    if ((p ^ n) & KIND_CODE) return (n ^ self) & KIND_CODE ? prev_index : next_index;
    return address < (next >= 0 ? outs[size_t(next)].vma : 0) ? prev_index : next_index;
}

}  // namespace

void writeElf(const LinkContext& link) {
    auto& objects = link.inputs.objects;
    auto& outs = link.layout.outs;
    const std::vector<std::vector<uint8_t>>& contents = link.contents;
    ElfImage image;
    image.flags = link.target.device ? archNumber(link.target.arch) : objects.front().elf.flags & 0x7F;
    image.entry = outs[OUT_TEXT].vma;
    const std::vector<int> list = sectionList(link);
    std::vector<int> image_index(outs.size(), -1);
    for (const int os : list) {
        const OutputSection& out = outs[size_t(os)];
        if (out.size == 0 && !keptEmpty(link, size_t(os))) continue;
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
    addNonAllocated(link, image);
    const int first_nonalloc = image.sections.size() > allocated ? int(allocated) : -1;
    // The kept sections before and after each output section of the list.
    std::vector<int> prev_kept(outs.size(), -1), next_kept(outs.size(), -1);
    for (int k = 0, last = -1; k < int(list.size()); ++k) {
        prev_kept[size_t(list[size_t(k)])] = last;
        if (image_index[size_t(list[size_t(k)])] >= 0) last = list[size_t(k)];
    }
    for (int k = int(list.size()) - 1, last = -1; k >= 0; --k) {
        next_kept[size_t(list[size_t(k)])] = last;
        if (image_index[size_t(list[size_t(k)])] >= 0) last = list[size_t(k)];
    }
    for (const Global& g : link.symbols.globals) {
        if (g.state != DEFINED && !liveCommon(link, g) && g.state != SCRIPT) continue;
        // ld leaves out the symbols of sections --gc-sections removed.
        if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < objects[size_t(g.object)].sections.size()) {
            const InputSection& in = objects[size_t(g.object)].sections[g.shndx];
            if (!in.live || in.discarded || in.out < 0) continue;
        }
        ElfImage::Symbol s;
        s.name = g.name;
        s.value = g.address;
        s.size = g.size;
        s.type = g.state == COMMON ? STT_OBJECT : g.type;
        s.weak = g.weak;
        const int os = symbolOutput(link, g);
        s.section = os < 0 ? -1
                    : image_index[size_t(os)] >= 0
                        ? image_index[size_t(os)]
                        : nearbySection(link, os, g.address, prev_kept[size_t(os)], next_kept[size_t(os)], image_index,
                                        first_nonalloc);
        image.symbols.push_back(std::move(s));
    }
    // ld mode: exactly where -o names it.
    const bool exact = link.options.ld_mode;
    const std::string path = exact ? link.options.elf_path : link.options.output_base + ".elf";
    FileHandle elf(openImageOutput(exact ? path : link.options.output_base, exact ? nullptr : "elf", "wb"));
    writeElfImage(elf.get(), image);
    closeOutput(elf, path);
}

void writeHexFiles(const LinkContext& link) {
    auto& outs = link.layout.outs;
    const std::vector<std::vector<uint8_t>>& contents = link.contents;
    static const char* const not_flash[] = {".eeprom", ".fuse", ".lock", ".signature", ".user_signatures", ".config"};
    std::vector<int> loaded;
    int eeprom = -1;
    for (const int os : link.layout.order) {
        const OutputSection& out = outs[size_t(os)];
        if (out.type != SHT_PROGBITS || out.size == 0) continue;
        if (out.name == ".eeprom" && eeprom < 0) eeprom = os;
        if (std::none_of(std::begin(not_flash), std::end(not_flash), [&](const char* n) { return out.name == n; }))
            loaded.push_back(os);
    }
    std::stable_sort(loaded.begin(), loaded.end(), [&](int a, int b) { return outs[size_t(a)].lma < outs[size_t(b)].lma; });
    FileHandle hex(openImageOutput(link.options.output_base, "hex", "w"));
    std::vector<uint8_t> run;
    uint32_t run_start = 0;
    for (size_t k = 0; k < loaded.size(); ++k) {
        const OutputSection& out = outs[size_t(loaded[k])];
        if (run.empty()) run_start = out.lma;
        // A section overlapping the run (ld refuses overlapping load addresses) is laid over it.
        const uint32_t at = out.lma - run_start;
        if (run.size() < size_t(at) + out.size) run.resize(size_t(at) + out.size, 0);
        std::memcpy(run.data() + at, contents[size_t(loaded[k])].data(), out.size);
        const bool last = k + 1 == loaded.size() || outs[size_t(loaded[k + 1])].lma > run_start + run.size();
        if (last) {
            writeHexRun(hex.get(), run_start, run.data(), uint32_t(run.size()));
            run.clear();
        }
    }
    writeStartRecord(hex.get(), outs[OUT_TEXT].vma);
    writeEndRecord(hex.get());
    closeOutput(hex, link.options.output_base + ".hex");
    if (eeprom >= 0) {
        FileHandle eep(openImageOutput(link.options.output_base, "eep", "w"));
        writeHexRun(eep.get(), 0, contents[size_t(eeprom)].data(), outs[size_t(eeprom)].size);
        writeEndRecord(eep.get());
        closeOutput(eep, link.options.output_base + ".eep");
    }
}

void reportMemory(const LinkContext& link) {
    // Flash up to the last byte loaded there; RAM and EEPROM what their sections hold.
    uint32_t flash_used = 0, ram_used = 0;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        const int load = out.lma_region != REGION_DEFAULT ? out.lma_region : out.region;
        if (load == REGION_TEXT && out.type == SHT_PROGBITS) flash_used = std::max(flash_used, out.lma + out.size);
        if (out.region == REGION_DATA) ram_used += out.size;
    }
    const uint32_t eeprom_used = link.layout.outs[OUT_EEPROM].size;
    // ld checks its regions after the layout (diagnostics.h) and reports no usage.
    if (!link.target.device || link.options.ld_mode) return;
    const ElfDevice& d = *link.target.device;
    // ld mode reports as ld does (printRegionUsage), nothing of this.
    const bool own = !link.options.ld_mode;
    if (d.flash_size && own) std::fprintf(stderr, "Device %d%% full.\n", int(uint64_t(flash_used) * 100 / d.flash_size));
    if (link.options.print_memory_usage && own) {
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

namespace {

struct RegionState {
    const char* name;
    uint32_t origin, length, current = 0;
    bool had_full_message = false;
};

// A section's own address (ld's address expression): --section-start or -Tdata, or the
// script's for .bss, .noinit and the tiny core's .rodata.
bool hasAddressExpression(const LinkContext& link, size_t os) {
    const OutputSection& out = link.layout.outs[os];
    for (const auto& [name, address] : link.options.section_starts)
        if (name == out.name) return true;
    if (os == OUT_DATA) return link.target.device && link.target.device->data_start_given;
    return !out.orphan && (os == OUT_BSS || os == OUT_NOINIT || os == OUT_RODATA);
}

}  // namespace

void checkRegions(LinkContext& link) {
    const bool tiny = link.target.arch == "avrtiny";
    const Global& data_origin = link.symbols.globals[size_t(lookup(link, "__DATA_REGION_ORIGIN__", false))];
    RegionState regions[REGION_COUNT] = {
        {"text", 0, scriptValue(link, "__TEXT_REGION_LENGTH__")},
        {"data", data_origin.state == DEFINED && data_origin.shndx == SHN_ABS ? data_origin.value : data_origin.address,
         scriptValue(link, "__DATA_REGION_LENGTH__")},
        {"eeprom", 0x810000, tiny ? 0 : scriptValue(link, "__EEPROM_REGION_LENGTH__")},
        {tiny ? "config" : "fuse", 0x820000, scriptValue(link, "__FUSE_REGION_LENGTH__")},
        {"lock", 0x830000, scriptValue(link, "__LOCK_REGION_LENGTH__")},
        {"signature", 0x840000, scriptValue(link, "__SIGNATURE_REGION_LENGTH__")},
        {"user_signatures", 0x850000, tiny ? 0 : scriptValue(link, "__USER_SIGNATURE_REGION_LENGTH__")},
    };
    auto check = [&](const OutputSection& out, RegionState& region, bool address_expression, uint32_t base) {
        const bool outside = region.current < region.origin || region.current - region.origin > region.length;
        if (!outside || (region.current == region.origin + region.length && base != 0)) return;
        if (address_expression) {
            sectionNotInRegion(link, out.name, region.name, region.current);
        } else if (!region.had_full_message) {
            region.had_full_message = true;
            sectionWillNotFit(link, out.name, region.name);
        }
    };
    // ld sizes the sections twice, checking the regions each time.
    int loaded = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (RegionState& region : regions) region.current = region.origin;
        for (const int placed : link.layout.order) {
            const size_t os = size_t(placed);
            const OutputSection& out = link.layout.outs[os];
            if (out.size == 0 && !keptEmpty(link, os)) continue;
            if (pass == 0 && out.type == SHT_PROGBITS && out.size) ++loaded;
            if (out.region == REGION_DEFAULT) continue;
            if (out.orphan && hasAddressExpression(link, os)) continue;  // in no region (layout.cpp)
            RegionState& region = regions[out.region];
            region.current = out.vma + out.size;
            check(out, region, hasAddressExpression(link, os), out.vma);
            if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region && out.type == SHT_PROGBITS) {
                RegionState& load = regions[out.lma_region];
                load.current = out.lma + out.size;
                check(out, load, false, out.lma);
            }
        }
    }
    // ld says by how much only where it compares two or more loaded sections for overlaps.
    if (loaded < 2) return;
    for (const RegionState& region : regions)
        if (region.had_full_message)
            regionOverflowed(region.name, long(region.current) - long(region.origin + region.length));
}

}  // namespace elf
