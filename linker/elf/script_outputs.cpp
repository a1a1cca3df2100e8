// The executable's non-allocated sections in a linker script's link (see script_outputs.h).
#include "linker/elf/script_outputs.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "linker/elf/script.h"

namespace elf {

// Finds where each section from first on meets its first input, splits them into those the script
// names and orphans, joins the two in their new order, and then renumbers whatever refers to a
// section by index. Sections below first keep their places. The link must have a parsed script.
void orderScriptNonAllocated(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement, size_t first) {
    const ParsedScript& script = *link.layout.scripted.parsed;
    std::set<std::string> named;
    for (const ScriptCommand& c : script.commands)
        if (c.kind == ScriptCommand::OUTPUT_SECTION && unmodelledScriptSection(c.section.name)) named.insert(c.section.name);
    const size_t count = image.sections.size();
    if (count <= first) return;
    // The place of each object in ld's file order; one not in that list keeps SIZE_MAX and sorts
    // last.
    std::vector<size_t> position(link.inputs.objects.size(), SIZE_MAX);
    const std::vector<int> files = fileOrder(link.inputs);
    for (size_t k = 0; k < files.size(); ++k) position[size_t(files[k])] = k;
    // Where ld meets each section's first input: its file, then its place in the file.
    using Key = std::pair<size_t, size_t>;
    // The smallest key wins, file before place within it: {0, 7} comes ahead of {1, 2}. A section
    // with no input found keeps the largest key.
    std::vector<Key> met(count, Key{SIZE_MAX, SIZE_MAX});
    for (const auto& [input, where] : placement.at)
        if (size_t(where.first) >= first && size_t(where.first) < count)
            met[size_t(where.first)] = std::min(met[size_t(where.first)], Key{position[size_t(input.first)], input.second});
    for (const auto& [index, objects] : placement.objects) {
        if (size_t(index) < first || size_t(index) >= count) continue;
        for (const int o : objects) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            // Index 0 is the null section of an ELF file, so the search starts at 1.
            for (size_t i = 1; i < obj.elf.sections.size(); ++i)
                if (obj.elf.sections[i].name == image.sections[size_t(index)].name) {
                    met[size_t(index)] = std::min(met[size_t(index)], Key{position[size_t(o)], i});
                    break;
                }
        }
    }
    // The orphans follow .comment where the script names it, else every section; each keeps
    // its inputs' merge flags.
    std::vector<size_t> order, orphans;
    for (size_t k = first; k < count; ++k) (named.count(image.sections[k].name) ? order : orphans).push_back(k);
    // A stable sort keeps sections with equal keys, such as those without inputs, in the order
    // they had.
    std::stable_sort(orphans.begin(), orphans.end(), [&](size_t a, size_t b) { return met[a] < met[b]; });
    for (const size_t k : orphans) {
        const auto found = placement.objects.find(int(k));
        if (found == placement.objects.end() || found->second.empty() || image.sections[k].name == ".comment") continue;
        // The flags come from the section of the same name in the first object listed; entsize
        // goes along only when that section is mergeable.
        const InputObject& obj = link.inputs.objects[size_t(found->second.front())];
        for (size_t i = 1; i < obj.elf.sections.size(); ++i)
            if (obj.elf.sections[i].name == image.sections[k].name) {
                image.sections[k].flags |= obj.elf.sections[i].flags & (SHF_MERGE | SHF_STRINGS);
                if (obj.elf.sections[i].flags & SHF_MERGE) image.sections[k].entsize = obj.elf.sections[i].entsize;
                break;
            }
    }
    // bfd's debugging sections go last as ld makes them; the others after .comment, else
    // after the allocated sections.
    auto debugging = [&](size_t k) {
        const std::string& name = image.sections[k].name;
        return name.compare(0, 6, ".debug") == 0 || name.compare(0, 5, ".stab") == 0 || name == ".line" ||
               name.compare(0, 16, ".gnu.linkonce.wi") == 0;
    };
    std::vector<size_t> others, debug;
    for (const size_t k : orphans) (debugging(k) ? debug : others).push_back(k);
    // Without a .comment named by the script this stays 0, which puts the orphans ahead of the
    // named sections.
    size_t at = 0;
    for (size_t k = 0; k < order.size(); ++k)
        if (image.sections[order[k]].name == ".comment") at = k + 1;
    order.insert(order.begin() + std::ptrdiff_t(at), others.begin(), others.end());
    order.insert(order.end(), debug.begin(), debug.end());
    std::vector<int> moved_to(count);
    // Old index to new, starting as the identity so that sections below first map to themselves.
    for (size_t k = 0; k < count; ++k) moved_to[k] = int(k);
    bool same = true;
    for (size_t k = 0; k < order.size(); ++k) {
        moved_to[order[k]] = int(first + k);
        same = same && order[k] == first + k;
    }
    if (same) return;
    std::vector<ElfImage::Section> sections(image.sections.begin(), image.sections.begin() + std::ptrdiff_t(first));
    for (const size_t k : order) sections.push_back(std::move(image.sections[k]));
    // Links of all sections are mapped, also of those that did not move, since they may point at
    // one that did. A negative link refers to none.
    for (ElfImage::Section& s : sections)
        if (s.link >= 0) s.link = moved_to[size_t(s.link)];
    image.sections = std::move(sections);
    for (auto& [input, where] : placement.at) where.first = moved_to[size_t(where.first)];
    // The section index is the key of this map, so the map is built anew instead of changed in
    // place.
    std::map<int, std::vector<int>> objects;
    for (auto& [index, list] : placement.objects) objects[moved_to[size_t(index)]] = std::move(list);
    placement.objects = std::move(objects);
}

}  // namespace elf
