// The debugging sections of the ELF executable (see debug_sections.h).
#include "linker/elf/debug_sections.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "linker/elf/merge.h"
#include "linker/elf/relocate.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

// The output sections of the default script after .comment that take the debugging sections,
// in its order, with the input names each takes.
struct DebugOutput {
    const char* name;
    const char* also[3];
};
const DebugOutput debug_outputs[] = {
    {".debug", {}}, {".line", {}}, {".debug_srcinfo", {}}, {".debug_sfnames", {}}, {".debug_aranges", {}},
    {".debug_pubnames", {}}, {".debug_info", {".gnu.linkonce.wi.*"}}, {".debug_abbrev", {}},
    {".debug_line", {".debug_line.*", ".debug_line_end"}}, {".debug_frame", {}}, {".debug_str", {}},
    {".debug_loc", {}}, {".debug_macinfo", {}}, {".debug_weaknames", {}}, {".debug_funcnames", {}},
    {".debug_typenames", {}}, {".debug_varnames", {}}, {".debug_pubtypes", {}}, {".debug_ranges", {}},
    {".debug_macro", {}},
};

// A DWARF input that goes to the executable.
bool writtenDwarfInput(const LinkContext& link, const InputObject& obj, size_t i) {
    const elf::Section& s = obj.elf.sections[i];
    if ((s.flags & SHF_ALLOC) || s.type != SHT_PROGBITS || obj.sections[i].discarded || debugOutput(s.name) < 0)
        return false;
    return !link.options.gc_sections || keepsNonAllocated(obj);
}

// What makes a relocation of a debugging input impossible to apply; null when it can be.
const char* badRelocation(const InputObject& obj, size_t i, const Rela& rel) {
    if (rel.type >= R_AVR_MAX) return "an unknown relocation type";
    if (rel.symbol >= obj.elf.symbols.size()) return "a relocation names no symbol of its file";
    const uint32_t size = obj.elf.sections[i].size, width = relocWidth(rel.type);
    if (rel.offset > size || size - rel.offset < width) return "a relocation extends past the section's end";
    return nullptr;
}

}  // namespace

int debugOutput(const std::string& name) {
    auto matches = [&](const char* pattern) {
        const size_t n = std::strlen(pattern);
        return pattern[n - 1] == '*' ? name.compare(0, n - 1, pattern, n - 1) == 0 : name == pattern;
    };
    for (size_t k = 0; k < std::size(debug_outputs); ++k) {
        if (matches(debug_outputs[k].name)) return int(k);
        for (const char* also : debug_outputs[k].also)
            if (also && matches(also)) return int(k);
    }
    return -1;
}

bool keepsNonAllocated(const InputObject& obj) {
    if (obj.common_live && !obj.commons.empty()) return true;
    for (size_t i = 1; i < obj.elf.sections.size() && i < obj.sections.size(); ++i)
        if ((obj.elf.sections[i].flags & SHF_ALLOC) && obj.sections[i].live && !obj.sections[i].discarded) return true;
    return false;
}

int debugMergeKey(const LinkContext& link, const InputObject& obj, size_t section) {
    // ld merges no section with relocations.
    if (link.options.strip_all || link.options.strip_debug || !writtenDwarfInput(link, obj, section) ||
        (section < obj.elf.relocations.size() && !obj.elf.relocations[section].empty()))
        return NO_MERGE_KEY;
    return -2 - debugOutput(obj.elf.sections[section].name);
}

bool writesDebugging(const LinkContext& link) {
    return !link.options.strip_all && !link.options.strip_debug && !link.code_moves.moved;
}

void noteDebuggingDropped(const LinkContext& link) {
    if (link.options.strip_all || link.options.strip_debug || !link.code_moves.moved) return;
    bool any = link.stabs.strings_object >= 0;
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.elf.sections.size() && !any; ++i) any = writtenDwarfInput(link, obj, i);
    if (any)
        std::fprintf(stderr, "Debugging information left out of the executable: the Code Compressor moved the "
                             "code it describes.\n");
}

void addDwarfSections(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement) {
    if (!writesDebugging(link)) return;
    std::vector<std::vector<std::pair<int, uint32_t>>> members(std::size(debug_outputs));
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            if (!writtenDwarfInput(link, obj, i)) continue;
            // Fields that cannot be relocated would leave addresses that mean nothing: the
            // executable goes without DWARF rather than with a wrong part of it.
            if (i < obj.elf.relocations.size())
                for (const Rela& rel : obj.elf.relocations[i])
                    if (const char* why = badRelocation(obj, i, rel)) {
                        char at[16];
                        std::snprintf(at, sizeof at, "0x%x", rel.offset);
                        std::fprintf(stderr, "%s: section %s: %s (at %s); the executable has no DWARF debugging "
                                             "information.\n", obj.elf.name.c_str(), obj.elf.sections[i].name.c_str(),
                                     why, at);
                        return;
                    }
            members[size_t(debugOutput(obj.elf.sections[i].name))].emplace_back(obj.number, uint32_t(i));
        }
    for (size_t k = 0; k < std::size(debug_outputs); ++k) {
        if (members[k].empty()) continue;
        ElfImage::Section out;
        out.name = debug_outputs[k].name;
        out.flags = 0;
        const int index = int(image.sections.size());
        for (const auto& [o, i] : members[k]) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            const elf::Section& s = obj.elf.sections[i];
            const InputSection& in = obj.sections[i];
            const uint32_t align = s.addralign ? s.addralign : 1;
            out.align = std::max(out.align, align);
            while (out.data.size() % align) out.data.push_back(0);
            placement.at[{o, i}] = {index, uint32_t(out.data.size())};
            placement.relocated.emplace_back(o, i);
            // ld excludes a section of merged strings left with none of its own.
            if (in.merged) {
                if (in.size) placement.objects[index].push_back(o);
                out.data.insert(out.data.end(), in.merged_data.begin(), in.merged_data.end());
            } else {
                placement.objects[index].push_back(o);
                out.data.insert(out.data.end(), s.data, s.data + s.size);
            }
        }
        out.size = uint32_t(out.data.size());
        image.sections.push_back(std::move(out));
    }
}

void relocateNonAllocatedInput(const LinkContext& link, const NonAllocatedPlacement& placement, int o, uint32_t i,
                               uint8_t* data, uint32_t place) {
    const InputObject& obj = link.inputs.objects[size_t(o)];
    if (i >= obj.elf.relocations.size()) return;
    const uint32_t size = obj.elf.sections[i].size;
    for (const Rela& rel : obj.elf.relocations[i]) {
        const uint32_t width = relocWidth(rel.type);
        if (rel.type == R_AVR_NONE || rel.type >= R_AVR_MAX || rel.offset > size || size - rel.offset < width ||
            rel.symbol >= obj.elf.symbols.size())
            continue;
        // A difference is the assembler's already.
        if (rel.type == R_AVR_DIFF8 || rel.type == R_AVR_DIFF16 || rel.type == R_AVR_DIFF32) continue;
        uint8_t* p = data + rel.offset;
        const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
        uint32_t value = 0;
        bool known;
        const bool local = rel.symbol < obj.elf.first_global || obj.globals[rel.symbol] < 0;
        auto here = placement.at.end();
        if (local && sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE) here = placement.at.find({o, sym.shndx});
        if (here != placement.at.end()) {
            // In a non-allocated section: its offset there, through the merge of DWARF's strings.
            int no = o, ns = sym.shndx;
            uint32_t off;
            if (sym.type() == STT_SECTION) off = mergedOffset(link, o, sym.shndx, sym.value + uint32_t(rel.addend), no, ns);
            else off = mergedOffset(link, o, sym.shndx, sym.value, no, ns) + uint32_t(rel.addend);
            auto base = placement.at.find({no, uint32_t(ns)});
            value = (base != placement.at.end() ? base->second.second : here->second.second) + off;
            known = true;
        } else {
            bool undefined_weak = false;
            known = symbolAddress(link, obj, rel.symbol, rel.addend, value, undefined_weak);
            if (known && !local) {
                const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
                if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE) {
                    const InputSection& in = link.inputs.objects[size_t(g.object)].sections[g.shndx];
                    known = in.live && !in.discarded && in.out >= 0;
                }
            }
        }
        if (!known) {
            std::memset(p, 0, width);
            continue;
        }
        applyRelocation(link, obj, int(i), rel, p, place + rel.offset, value);
    }
}

void relocateNonAllocated(const LinkContext& link, ElfImage& image, const NonAllocatedPlacement& placement) {
    for (const auto& [o, i] : placement.relocated) {
        const auto [index, base] = placement.at.at({o, i});
        relocateNonAllocatedInput(link, placement, o, i, image.sections[size_t(index)].data.data() + base, base);
    }
}

}  // namespace elf
