// Symbol resolution of the ELF link (see resolve.h).
#include "linker/elf/resolve.h"

#include <algorithm>

#include "linker/elf/diagnostics.h"
#include "linker/elf/target.h"

namespace elf {

bool wrapName(const LinkContext& link, const std::string& name, std::string& wrapped) {
    const auto& wraps = link.options.wraps;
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

int lookup(LinkContext& link, std::string_view name, bool create) {
    auto& globals = link.symbols.globals;
    if (!create) {
        const auto* it = link.symbols.index.find(name);
        return it ? it->second : -1;
    }
    const auto [entry, fresh] = link.symbols.index.emplace(name, int(globals.size()));
    if (!fresh) return entry->second;
    Global& g = globals.emplace_back();
    g.name = name;
    g.seq = link.symbols.next_seq++;
    link.symbols.changed.push_back(int(globals.size() - 1));
    return int(globals.size() - 1);
}

bool ownedByIr(const LinkContext& link, const Global& g) {
    return (g.state == DEFINED || g.state == COMMON) && g.object >= 0 && link.inputs.objects[size_t(g.object)].ir;
}

void loadObject(LinkContext& link, Object&& object, std::vector<uint32_t>* opened_ids, bool ir) {
    auto& objects = link.inputs.objects;
    auto& target = link.target;
    auto& stubs = link.stubs;
    const int number = int(objects.size());
    if (target.device && !archCompatible(object.flags & 0x7F, archNumber(target.arch)))
        error(object.name + ": architecture " + archName(object.flags & 0x7F) + " is incompatible with the " + target.arch +
              " output for " + target.device->name);
    InputObject& obj = objects.emplace_back();
    obj.number = number;
    obj.ir = ir;
    obj.elf = std::move(object);
    obj.sections.assign(obj.elf.sections.size(), InputSection{});
    obj.globals.assign(obj.elf.symbols.size(), -1);
    if (stubs.enabled && ir) {
        // The plugin's input for claimed code takes an id as any object offered does, and one
        // more; each COMDAT key's section two (as measured against ld: the order of the stubs
        // depends on them).
        obj.section_ids.assign(obj.elf.sections.size(), 0);
        const size_t taken = 2 + 2 * (obj.elf.sections.size() - 2);
        for (size_t k = 0; k < taken; ++k) stubs.plugin_ids.push_back(stubs.next_section_id);
    } else if (stubs.enabled) {
        if (opened_ids) obj.section_ids = std::move(*opened_ids);
        else stubs.next_section_id = assignSectionIds(obj.elf, stubs.next_section_id, obj.section_ids);
        // avr-gcc runs ld with its LTO plugin, which is offered every object loaded (until it
        // has read all symbols) and makes a section of its own for each.
        if (stubs.offering) stubs.plugin_ids.push_back(stubs.next_section_id);
        if (hasLtoCode(obj.elf) && !link.lto) stubs.fat_lto = true;
    }
    bool makes_common = false;  // bfd makes the object's COMMON section for a common it wins
    // COMDAT groups: the first object with a signature keeps its sections.
    for (const Group& group : obj.elf.groups) {
        if (!group.comdat) continue;
        if (!link.symbols.comdat_kept.insert(group.signature).second)
            for (uint32_t member : group.members) obj.sections[member].discarded = true;
    }
    // An excluded section (a fat LTO object's intermediate code) never reaches an executable.
    for (size_t i = 1; i < obj.elf.sections.size(); ++i)
        if (obj.elf.sections[i].flags & SHF_EXCLUDE) obj.sections[i].discarded = true;
    for (uint32_t i = obj.elf.first_global; i < obj.elf.symbols.size(); ++i) {
        const elf::Symbol& s = obj.elf.symbols[i];
        if (s.name.empty()) continue;
        std::string wrapped;
        const bool wraps = s.shndx == SHN_UNDEF && !link.options.wraps.empty() && wrapName(link, s.name, wrapped);
        const int gi = lookup(link, wraps ? wrapped : s.name, true);
        obj.globals[i] = gi;
        Global& g = link.symbols.globals[size_t(gi)];
        const bool weak = s.bind() == STB_WEAK;
        bool undefined = s.shndx == SHN_UNDEF;
        if (!undefined && s.shndx < SHN_LORESERVE && obj.sections[s.shndx].discarded) undefined = true;
        const bool created = g.state == UNDEFINED && g.object == -1 && !g.referenced;
        // The LTO plugin's rule, as ld's: a reference (or a common) from an object it did not
        // claim marks the symbol as needed outside the claimed code, and a definition there
        // takes the place of claimed code's (which the plugin's objects define again).
        if (!ir && (undefined || s.shndx == SHN_COMMON)) g.non_ir_ref = true;
        if (!ir && !undefined && ownedByIr(link, g)) {
            g.state = UNDEFINED_WEAK;
            link.symbols.changed.push_back(gi);
        }
        if (undefined) {
            // ld names the first object outside the intermediate code that refers to it.
            if (!ir && !created && (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) && g.referrer >= 0 &&
                objects[size_t(g.referrer)].ir)
                g.referrer = number;
            if (created) {
                g.referrer = number;
                g.state = weak ? UNDEFINED_WEAK : UNDEFINED;
                link.symbols.changed.push_back(gi);
                g.referenced = true;
                ++link.symbols.new_undefined;
            } else if (g.state == UNDEFINED_WEAK && !weak) {
                g.state = UNDEFINED;
                link.symbols.changed.push_back(gi);
            }
            g.referenced = true;
            continue;
        }
        if (s.shndx == SHN_COMMON) {
            if (created || g.state == UNDEFINED || g.state == UNDEFINED_WEAK ||
                (g.state == DEFINED && g.weak)) {
                g.state = COMMON;
                link.symbols.changed.push_back(gi);
                g.object = number;
                makes_common = true;
                g.size = s.size;
                g.common_align = s.value ? s.value : 1;
                g.type = s.type();
                g.weak = false;
            } else if (g.state == COMMON) {
                commonWarning(link, obj, g, CommonMeeting::COMMON_OVER_COMMON, s.size);
                if (s.size > g.size) {
                    g.size = s.size;
                    g.object = number;
                    makes_common = true;
                }
                if (s.value > g.common_align) g.common_align = s.value;
            } else if (g.state == DEFINED && !g.weak) {
                commonWarning(link, obj, g, CommonMeeting::COMMON_UNDER_DEFINITION, s.size);
            }
            g.referenced = true;
            continue;
        }
        // A definition; a weak one leaves a common as it is, as ld does.
        if (created || g.state == UNDEFINED || g.state == UNDEFINED_WEAK || (g.state == COMMON && !weak) ||
            (g.state == DEFINED && g.weak && !weak)) {
            if (g.state == COMMON) {
                commonWarning(link, obj, g, CommonMeeting::DEFINITION_OVER_COMMON, s.size);
                symbolSizeChanged(link, obj, g, s.size);
            }
            g.state = DEFINED;
            link.symbols.changed.push_back(gi);
            g.weak = weak;
            g.object = number;
            g.shndx = s.shndx;
            g.value = s.value;
            g.size = s.size;
            g.type = s.type();
        } else if (g.state == DEFINED && !g.weak && !weak) {
            multipleDefinition(link, obj, i, g);
        }
        g.referenced = true;
    }
    if (stubs.enabled && makes_common) obj.common_id = stubs.next_section_id++;
    if (stubs.enabled && !stubs.stab_strings_made && !link.options.strip_all && !link.options.strip_debug &&
        mergesStabs(obj.elf)) {
        stubs.stab_strings_made = true;
        ++stubs.next_section_id;
    }
}

}  // namespace elf
