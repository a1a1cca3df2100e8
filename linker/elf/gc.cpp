// Garbage collection of the ELF link (see gc.h).
#include "linker/elf/gc.h"

#include <algorithm>
#include <cstdio>

#include "linker/elf/resolve.h"

namespace elf {

namespace {
// <name> of __start_<name> and __stop_<name>, empty for other symbols.
std::string startStopSection(const std::string& symbol) {
    if (symbol.compare(0, 8, "__start_") == 0) return symbol.substr(8);
    if (symbol.compare(0, 7, "__stop_") == 0) return symbol.substr(7);
    return {};
}

using SectionsByName = std::unordered_map<std::string, std::vector<std::pair<int, int>>>;

// An undefined __start_<name> or __stop_<name> that a kept section refers to keeps every
// section of that name (ld defines them for the orphan section; the glibc rule of its
// --gc-sections). Each name is marked once.

template <typename Mark>
void markStartStop(const std::string& symbol, SectionsByName& by_name, Mark& mark) {
    const std::string name = startStopSection(symbol);
    auto it = name.empty() ? by_name.end() : by_name.find(name);
    if (it == by_name.end()) return;
    const auto sections = std::move(it->second);
    by_name.erase(it);
    for (auto [o, s] : sections) mark(o, s);
}

}  // namespace

void collectGarbage(LinkContext& link) {
    auto& objects = link.inputs.objects;
    auto& globals = link.symbols.globals;
    for (InputObject& obj : objects)
        for (size_t i = 1; i < obj.sections.size(); ++i) obj.sections[i].live = false;
    for (InputObject& obj : objects) obj.common_live = false;
    // The group of each section (-1: none), so that marking one member is not a scan of all
    // groups.
    std::vector<std::vector<int>> group_of(objects.size());
    for (size_t o = 0; o < objects.size(); ++o) {
        const InputObject& obj = objects[o];
        group_of[o].assign(obj.sections.size(), -1);
        for (size_t k = 0; k < obj.elf.groups.size(); ++k)
            for (uint32_t m : obj.elf.groups[k].members)
                if (m < obj.sections.size()) group_of[o][m] = int(k);
    }
    // Sections by name, where an undefined __start_<name> or __stop_<name> may ask for them.
    SectionsByName by_name;
    if (std::any_of(globals.begin(), globals.end(), [](const Global& g) {
            return (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) && !startStopSection(g.name).empty();
        }))
        for (size_t o = 0; o < objects.size(); ++o)
            for (size_t i = 1; i < objects[o].sections.size(); ++i)
                by_name[objects[o].elf.sections[i].name].emplace_back(int(o), int(i));
    std::vector<std::pair<int, int>> work;
    auto mark = [&](int o, int s) {
        InputObject& obj = objects[size_t(o)];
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
    for (size_t o = 0; o < objects.size(); ++o) {
        InputObject& obj = objects[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            // Roots, as ld: KEEP sections and notes outside groups. Sections that are not
            // allocated (debug information) are kept without following their relocations.
            const bool grouped = group_of[o][i] >= 0;
            if (obj.sections[i].keep || (s.type == SHT_NOTE && !grouped)) mark(int(o), int(i));
        }
    }
    for (const std::string& name : link.symbols.command_line_undefined) {
        const Global& g = globals[size_t(lookup(link, name, true))];
        if (g.state == DEFINED && g.shndx != SHN_UNDEF && g.shndx < SHN_LORESERVE) mark(g.object, int(g.shndx));
        if (g.state == COMMON) objects[size_t(g.object)].common_live = true;
    }
    while (!work.empty()) {
        auto [o, s] = work.back();
        work.pop_back();
        InputObject& obj = objects[size_t(o)];
        for (const Rela& r : obj.elf.relocations[size_t(s)]) {
            if (r.symbol == 0) continue;
            if (r.symbol < obj.elf.first_global) {
                const elf::Symbol& sym = obj.elf.symbols[r.symbol];
                if (sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE) mark(o, sym.shndx);
                continue;
            }
            const int gi = obj.globals[r.symbol];
            if (gi < 0) continue;
            const Global& g = globals[size_t(gi)];
            if (g.state == DEFINED && g.shndx != SHN_UNDEF && g.shndx < SHN_LORESERVE) mark(g.object, int(g.shndx));
            if (g.state == COMMON) objects[size_t(g.object)].common_live = true;
            if (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) markStartStop(g.name, by_name, mark);
        }
    }
}

bool keepsNonAllocated(const LinkContext& link, const InputObject& obj) {
    if (!link.options.gc_sections) return true;
    if (obj.common_live && !obj.commons.empty()) return true;
    for (size_t i = 1; i < obj.sections.size(); ++i)
        if ((obj.elf.sections[i].flags & SHF_ALLOC) && obj.sections[i].live && !obj.sections[i].discarded &&
            obj.sections[i].out >= 0)
            return true;
    return false;
}

void printGcSections(const LinkContext& link) {
    std::vector<bool> owns_common(link.inputs.objects.size());
    for (const Global& g : link.symbols.globals)
        if (g.state == COMMON && g.object >= 0) owns_common[size_t(g.object)] = true;
    for (const InputObject& obj : link.inputs.objects) {
        if (obj.number == link.stubs.object) continue;
        const bool keeps_other = keepsNonAllocated(link, obj);
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const Section& s = obj.elf.sections[i];
            const InputSection& in = obj.sections[i];
            // Sections a COMDAT group already dropped, groups themselves and the tables of
            // the object file are not ld's to remove.
            if (in.discarded || s.size == 0 || s.type == SHT_GROUP || s.type == SHT_SYMTAB || s.type == SHT_STRTAB ||
                s.type == SHT_RELA || s.type == SHT_REL || s.type == SHT_SYMTAB_SHNDX)
                continue;
            if ((s.flags & SHF_ALLOC) ? in.live : keeps_other) continue;
            std::fprintf(stderr, "%s: Removing unused section '%s' in file '%s'\n", diag.program_name.c_str(),
                         s.name.c_str(), obj.elf.name.c_str());
        }
        if (owns_common[size_t(obj.number)] && !obj.common_live)
            std::fprintf(stderr, "%s: Removing unused section 'COMMON' in file '%s'\n", diag.program_name.c_str(),
                         obj.elf.name.c_str());
    }
}

}  // namespace elf
