// The linker stubs' section of the ELF link (see stub_section.h); stubs.h models ld's order.
#include "linker/elf/stub_section.h"

#include <algorithm>
#include <cstdio>

#include "linker/elf/layout.h"
#include "linker/elf/relocate.h"
#include "linker/elf/symbols.h"

namespace elf {

// Local symbols, and those without a global entry, are keyed by their own object's section ids.
// The rest go through the resolved global, so references from different objects to one function
// give the same key. On false, `id` and `value` may already hold leftovers.
bool stubKey(LinkContext& link, const InputObject& obj, uint32_t index, uint32_t& id, uint32_t& value) {
    const elf::Symbol& sym = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (index == 0 || sym.shndx == SHN_UNDEF || sym.shndx >= obj.sections.size()) return false;
        id = obj.section_ids[sym.shndx];
        // A section symbol stands for the section's start, and the position within it comes from
        // the addend the caller adds.
        value = sym.type() == STT_SECTION ? 0 : sym.value;
        return id != 0;
    }
    const Global& g = link.symbols.globals[size_t(obj.globals[index])];
    if (g.state == DEFINED) {
        if (g.shndx == SHN_ABS) {
            id = ABS_SECTION_ID;
        } else {
            const InputObject& owner = link.inputs.objects[size_t(g.object)];
            if (g.shndx >= owner.section_ids.size()) return false;
            id = owner.section_ids[g.shndx];
        }
        value = g.value;
        return id != 0;
    }
    if (g.state == COMMON) {
        id = link.inputs.objects[size_t(g.object)].common_id;
        value = g.value;
        return id != 0;
    }
    if (g.state == SCRIPT)
        error(obj.elf.name + ": gs() of the script symbol `" + g.name +
              "' on a device with linker stubs is not supported");
    return false;  // undefined: ld makes no stub
}

// Counts the plugin ids up to and including `id`, so `plugin_ids` must be ascending. With plugin
// ids 5, 6 and 9, id 6 has two before it and becomes 8.
uint32_t bfdSectionId(const LinkContext& link, uint32_t id) {
    const LinkerStubs& stubs = link.stubs;
    if (stubs.fat_lto || (link.options.ld_mode && !link.options.lto_plugin)) return id;
    const auto& taken = stubs.plugin_ids;
    return id + uint32_t(std::upper_bound(taken.begin(), taken.end(), id) - taken.begin());
}

void addStubSection(LinkContext& link) {
    InputObject& obj = link.inputs.objects.emplace_back();
    obj.number = int(link.inputs.objects.size() - 1);
    obj.elf.name = "linker stubs";
    // The per-section vectors here all get two entries, the null section and .trampolines, because
    // other code indexes them by the same section number.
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
    link.stubs.object = obj.number;
}

void collectStubs(LinkContext& link) {
    auto& objects = link.inputs.objects;
    for (size_t o = 0; o < objects.size(); ++o) {
        if (int(o) == link.stubs.object) continue;
        const InputObject& obj = objects[o];
        std::vector<uint32_t> order;  // bfd's section list is in id order
        for (uint32_t i = 1; i < obj.sections.size(); ++i)
            if (obj.section_ids[i] && !obj.elf.relocations[i].empty()) order.push_back(i);
        // The order of visiting shows in the output: within a hash bucket the newest stub comes
        // first, so another order would swap stubs that share a bucket.
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return obj.section_ids[a] < obj.section_ids[b]; });
        for (uint32_t i : order) {
            const InputSection& in = obj.sections[i];
            // Debug sections hold no gs() relocations; the others must be in the output.
            if (!(obj.elf.sections[i].flags & SHF_ALLOC) || in.discarded || in.out < 0 || !in.live) continue;
            for (const Rela& rel : obj.elf.relocations[i]) {
                if (rel.type != R_AVR_16_PM && rel.type != R_AVR_LO8_LDI_GS && rel.type != R_AVR_HI8_LDI_GS) continue;
                uint32_t id, value;
                // The bound is checked here because stubKey indexes the symbols with it directly.
                if (rel.symbol >= obj.elf.symbols.size() || !stubKey(link, obj, rel.symbol, id, value)) continue;
                id = bfdSectionId(link, id);
                // A target is recorded just when its key is new, so `targets[k]` describes the
                // table's entry k. It points into the object's relocations, which must stay in
                // place until buildStubs has read it.
                if (link.stubs.table.add(id, value + uint32_t(rel.addend)).second)
                    link.stubs.targets.push_back({int(o), &rel});
            }
        }
    }
    if (link.stubs.table.size() > StubTable::CAPACITY) {
        error("more than " + std::to_string(StubTable::CAPACITY) + " linker stubs (gs() targets) are not supported");
        return;
    }
    const uint32_t size = uint32_t(4 * link.stubs.table.size());
    objects[size_t(link.stubs.object)].elf.sections[1].size = size;
    objects[size_t(link.stubs.object)].sections[1].size = size;
}

// Runs after the layout. Targets come in order of adding while the bytes lie in slot order, and
// `slots` maps one to the other.
void buildStubs(LinkContext& link) {
    auto& stubs = link.stubs;
    const std::vector<uint32_t> slots = stubs.table.slots();
    stubs.destinations.assign(slots.size(), 0);
    for (size_t k = 0; k < slots.size(); ++k) {
        const LinkerStubs::StubTarget& t = stubs.targets[k];
        uint32_t value;
        bool weak;
        symbolAddress(link, link.inputs.objects[size_t(t.object)], t.rel->symbol, t.rel->addend, value, weak);
        stubs.destinations[slots[k]] = value;
    }
    const uint32_t base = sectionAddress(link, stubs.object, 1);
    stubs.bytes.assign(4 * slots.size(), 0);
    for (uint32_t slot = 0; slot < stubs.destinations.size(); ++slot) {
        const uint32_t target = stubs.destinations[slot];
        // The jump encodes a word address, so the low bit of an odd target would be lost.
        if (target & 1) {
            char text[96];
            std::snprintf(text, sizeof text, "linker stub to the odd address 0x%x", unsigned(target));
            error(text);
        }
        encodeStubJump(target, &stubs.bytes[4 * slot]);
        // emplace keeps the first entry of a destination. As slots ascend, two keys that end at
        // one address share the lower stub in later lookups.
        stubs.for_destination.emplace(target, base + 4 * slot);
    }
    // The section points into `stubs.bytes`, which must not be resized from here on.
    link.inputs.objects[size_t(stubs.object)].elf.sections[1].data = stubs.bytes.data();
}

}  // namespace elf
