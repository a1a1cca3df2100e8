// The outputs of the ELF link (see outputs.h).
#include "linker/elf/outputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "linker/common/intel_hex.h"
#include "linker/common/memory_usage.h"
#include "linker/elf/compress_adapter.h"
#include "linker/elf/debug_sections.h"
#include "linker/elf/diagnostics.h"
#include "linker/elf/elf_writer.h"
#include "linker/elf/gc.h"
#include "linker/elf/layout.h"
#include "linker/elf/merge.h"
#include "linker/elf/mini_procedures.h"
#include "linker/elf/relocate.h"
#include "linker/elf/resolve.h"
#include "linker/elf/script_link.h"
#include "linker/elf/script_outputs.h"
#include "linker/elf/stabs.h"
#include "linker/elf/stubs.h"
#include "linker/elf/symbols.h"
#include "linker/elf/target.h"

namespace elf {

namespace {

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

// ld's output section flags: those of every input the script sent there, kept or not.
uint32_t outputFlags(const LinkContext& link, size_t os) {
    const OutputSection& out = link.layout.outs[os];
    uint32_t flags = 0;
    bool any = false;
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.sections.size(); ++i)
            if (obj.sections[i].out == int(os) && !obj.sections[i].discarded) {
                flags |= obj.elf.sections[i].flags & (SHF_WRITE | SHF_EXECINSTR);
                any = true;
            }
    return any ? SHF_ALLOC | flags | (out.flags & ~uint32_t(SHF_WRITE | SHF_EXECINSTR)) | (out.flags & flags) : out.flags;
}

// Under --gc-sections ld attaches only the kept inputs, and an output section is mergeable
// (SHF_MERGE, SHF_STRINGS, their entry size) when all of them are alike: .data of a program
// whose only initialised data are string literals, say. 0 when they differ or none is.
uint32_t keptMergeFlags(const LinkContext& link, size_t os, uint32_t& entsize) {
    uint32_t merge = 0;
    bool first = true;
    entsize = 0;
    for (auto [o, i] : link.layout.outs[os].inputs) {
        if (i < 0) return entsize = 0;  // COMMON
        const Section& s = link.inputs.objects[size_t(o)].elf.sections[size_t(i)];
        const uint32_t flags = s.flags & (SHF_MERGE | SHF_STRINGS);
        if (first) {
            merge = flags;
            entsize = s.entsize;
            first = false;
        } else if (flags != merge || ((flags & SHF_MERGE) && s.entsize != entsize)) {
            return entsize = 0;
        }
    }
    if (!(merge & SHF_MERGE)) entsize = 0;
    return merge;
}

// The non-allocated sections ld writes after the others: the stabs, .comment (the inputs'
// strings, each once), the orphans it places after it (the start-up object's device
// information note, the assembler's .avr.prop), then the DWARF sections (debug_sections.h).
void addNonAllocated(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement) {
    addStabSections(link, image, placement);
    ElfImage::Section comment;
    comment.name = ".comment";
    comment.flags = SHF_MERGE | SHF_STRINGS;
    comment.entsize = 1;
    std::set<std::string> seen;
    std::vector<std::string> notes;
    std::map<std::string, ElfImage::Section> note_sections;
    std::vector<int> comment_objects;
    std::map<std::string, std::vector<int>> note_objects;
    std::map<std::string, std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>>> orphan_inputs;
    for (const InputObject& obj : link.inputs.objects) {
        if (!keepsNonAllocated(link, obj)) continue;
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            if ((s.flags & SHF_ALLOC) || obj.sections[i].discarded) continue;
            // --gc-sections keeps the non-allocated sections that are debugging or without
            // relocations.
            if (link.options.gc_sections && debugOutput(s.name) < 0 && i < obj.elf.relocations.size() &&
                !obj.elf.relocations[i].empty())
                continue;
            if (s.name == ".comment" && s.type == SHT_PROGBITS) {
                bool contributes = false;
                for (size_t at = 0; at < s.size;) {
                    const void* nul = std::memchr(s.data + at, 0, s.size - at);
                    const size_t end = nul ? size_t(static_cast<const uint8_t*>(nul) - s.data) : s.size;
                    std::string text(reinterpret_cast<const char*>(s.data + at), end - at);
                    if (!text.empty() && seen.insert(text).second) {
                        contributes = true;
                        comment.data.insert(comment.data.end(), text.begin(), text.end());
                        comment.data.push_back(0);
                    }
                    at = end + 1;
                }
                // Only a .comment with a string of its own stays in ld's link.
                if (contributes) comment_objects.push_back(obj.number);
            } else if ((s.type == SHT_NOTE || s.type == SHT_PROGBITS) && s.name != ".note.gnu.build-id" &&
                       debugOutput(s.name) < 0 && s.name.compare(0, 5, ".stab") != 0) {
                auto [it, fresh] = note_sections.try_emplace(s.name);
                ElfImage::Section& note = it->second;
                note_objects[s.name].push_back(obj.number);
                if (fresh) {
                    notes.push_back(s.name);
                    note.name = s.name;
                    note.type = s.type;
                    note.flags = s.flags & (SHF_MERGE | SHF_STRINGS);
                    note.entsize = s.entsize;
                }
                note.align = std::max(note.align, s.addralign ? s.addralign : 1);
                while (note.data.size() % (s.addralign ? s.addralign : 1)) note.data.push_back(0);
                orphan_inputs[s.name].push_back({obj.number, {uint32_t(i), uint32_t(note.data.size())}});
                note.data.insert(note.data.end(), s.data, s.data + s.size);
            }
        }
    }
    comment.size = uint32_t(comment.data.size());
    if (comment.size) {
        placement.objects[int(image.sections.size())] = std::move(comment_objects);
        image.sections.push_back(std::move(comment));
    }
    for (const std::string& name : notes) {
        ElfImage::Section& note = note_sections[name];
        const int index = int(image.sections.size());
        placement.objects[index] = std::move(note_objects[name]);
        for (const auto& [o, where] : orphan_inputs[name]) {
            placement.at[{o, where.first}] = {index, where.second};
            placement.relocated.emplace_back(o, where.first);
        }
        note.size = uint32_t(note.data.size());
        image.sections.push_back(std::move(note));
    }
    addDwarfSections(link, image, placement);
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

namespace {

// bfd's growth of its symbol table: the primes after its 4051 starting buckets.
constexpr uint32_t hash_primes[] = {32749, 65521, 131071, 262139, 524287, 1048573, 2097143, 4194301, 8388593};

// The global symbols in the order ld's symbol table walks them: 4051 buckets (more once three
// quarters are used, the chains moved bucket by bucket), each newest first.
std::vector<int> hashTableOrder(const LinkContext& link) {
    auto& globals = link.symbols.globals;
    std::vector<int> by_seq(globals.size());
    for (size_t g = 0; g < globals.size(); ++g) by_seq[g] = int(g);
    std::stable_sort(by_seq.begin(), by_seq.end(), [&](int a, int b) { return globals[size_t(a)].seq < globals[size_t(b)].seq; });
    std::vector<uint64_t> hashes(globals.size());
    for (size_t g = 0; g < globals.size(); ++g) hashes[g] = bfdHash(globals[g].name);
    // Each bucket's chain with its head last.
    uint64_t size = 4051;
    std::vector<std::vector<int>> buckets(size);
    size_t count = 0, next_prime = 0;
    for (const int g : by_seq) {
        buckets[hashes[size_t(g)] % size].push_back(g);
        if (++count > size * 3 / 4 && next_prime < std::size(hash_primes)) {
            const uint64_t grown = hash_primes[next_prime++];
            std::vector<std::vector<int>> moved(grown);
            for (std::vector<int>& chain : buckets)
                while (!chain.empty()) {
                    // The head and those after it of the same hash move together.
                    size_t from = chain.size() - 1;
                    while (from > 0 && hashes[size_t(chain[from - 1])] == hashes[size_t(chain.back())]) --from;
                    std::vector<int>& to = moved[hashes[size_t(chain.back())] % grown];
                    to.insert(to.end(), chain.begin() + std::ptrdiff_t(from), chain.end());
                    chain.resize(from);
                }
            buckets = std::move(moved);
            size = grown;
        }
    }
    std::vector<int> order;
    order.reserve(globals.size());
    for (const std::vector<int>& chain : buckets) order.insert(order.end(), chain.rbegin(), chain.rend());
    return order;
}

// ld's visibility of each global: the most constraining one any input gives it.
std::vector<uint8_t> globalVisibility(const LinkContext& link) {
    std::vector<uint8_t> visibility(link.symbols.globals.size(), 0);
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = obj.elf.first_global; i < obj.elf.symbols.size() && i < obj.globals.size(); ++i) {
            const int g = obj.globals[i];
            const uint8_t v = obj.elf.symbols[i].other & 3;
            if (g >= 0 && v && (visibility[size_t(g)] == 0 || v < visibility[size_t(g)])) visibility[size_t(g)] = v;
        }
    return visibility;
}

// Under --gc-sections the undefined symbols ld keeps: those a relocation of a kept section
// names, and (command_line) -u's and -e's.
std::vector<bool> liveReferences(const LinkContext& link, bool command_line = true) {
    std::vector<bool> live(link.symbols.globals.size(), false);
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.elf.relocations.size() && i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (!in.live || in.discarded || in.out < 0) continue;
            for (const Rela& rel : obj.elf.relocations[i])
                if (rel.symbol < obj.globals.size() && obj.globals[rel.symbol] >= 0) live[size_t(obj.globals[rel.symbol])] = true;
        }
    if (command_line)
        for (const std::string& name : link.symbols.command_line_undefined) {
            auto it = link.symbols.index.find(name);
            if (it != link.symbols.index.end()) live[size_t(it->second)] = true;
        }
    return live;
}

// The order in which ld writes the inputs' local symbols: that in which it first meets each
// input walking the output sections that have contents, in their order, and their inputs.
std::vector<int> symbolOrder(const LinkContext& link, const ElfImage& image, const std::vector<int>& image_index,
                             const NonAllocatedPlacement& placement) {
    std::vector<int> order;
    std::vector<bool> met(link.inputs.objects.size(), false);
    auto meet = [&](int object) {
        if (object >= 0 && size_t(object) < met.size() && !met[size_t(object)]) {
            met[size_t(object)] = true;
            order.push_back(object);
        }
    };
    std::vector<int> output_of(image.sections.size(), -1);
    for (size_t os = 0; os < image_index.size(); ++os)
        if (image_index[os] >= 0) output_of[size_t(image_index[os])] = int(os);
    for (size_t k = 0; k < image.sections.size(); ++k) {
        if (image.sections[k].type == SHT_NOBITS) continue;
        if (output_of[k] >= 0) {
            for (const auto& [object, section] : link.layout.outs[size_t(output_of[k])].inputs) {
                // ld excludes a section of merged strings left with none of its own.
                if (section < 0) continue;
                const InputSection& in = link.inputs.objects[size_t(object)].sections[size_t(section)];
                if (!(in.merged && in.size == 0)) meet(object);
            }
        } else if (auto it = placement.objects.find(int(k)); it != placement.objects.end()) {
            for (const int object : it->second) meet(object);
        }
    }
    return order;
}

// bfd's name of an input: the member's for an archive member, else the path as given.
std::string inputFileName(const InputObject& obj) {
    const std::string& name = obj.elf.name;
    if (obj.elf.archive.empty() || name.size() < obj.elf.archive.size() + 2) return name;
    return name.substr(obj.elf.archive.size() + 1, name.size() - obj.elf.archive.size() - 2);
}

// The local names ld leaves out by default: the assembler's labels in sections of merged strings.
bool localLabel(const std::string& name) {
    return (name.size() >= 2 && name[0] == '.' && (name[1] == 'L' || name[1] == '.')) || name.compare(0, 4, "_.L_") == 0;
}

}  // namespace

namespace {

// Where -q cannot keep a relocation as ld does, the link is refused rather than written otherwise.
void refuseEmitRelocs(const LinkContext& link, const InputObject& obj, const std::string& section,
                      const std::string& why) {
    emitRelocsUnsupported(link, obj.elf.name + ": section " + section + ": " + why + " (not supported)");
}

// ld's final order of an output section's relocations: its insertion sort by address, which
// moves a run of entries below the place found as one block without sorting the run itself
// (so the result is not always sorted), on entries that come mostly sorted.
void ldRelocationOrder(std::vector<ElfImage::Section::Relocation>& relocations) {
    const size_t n = relocations.size();
    if (n == 0) return;
    auto lowest = std::min_element(relocations.begin(), relocations.end(),
                                   [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::rotate(relocations.begin(), lowest, lowest + 1);  // a sentinel first, the others in order
    constexpr size_t buffer_entries = 96 * 1024 / 12;
    for (size_t p = 2; p < n; ++p) {
        const uint32_t offset = relocations[p].offset;
        size_t at = p - 1;
        while (offset < relocations[at].offset) --at;
        ++at;
        if (at == p) continue;
        const size_t sorted = p - at;
        const uint32_t bound = relocations[at].offset;
        size_t run = 1;
        while (p + run < n && (sorted * 12 <= 96 * 1024 || run + 1 <= buffer_entries) &&
               bound > relocations[p + run].offset)
            ++run;
        std::rotate(relocations.begin() + std::ptrdiff_t(at), relocations.begin() + std::ptrdiff_t(p),
                    relocations.begin() + std::ptrdiff_t(p + run));
        p += run - 1;
    }
}

// --emit-relocs: each kept input section's relocations in its image section, as ld rewrites
// them: at their final address, against the output section's symbol (the addend now from it)
// for a local section symbol, the output symbol otherwise; one against a section not in the
// output becomes an empty entry. ld appends them input by input, in the order it meets the
// inputs (that of their local symbols), each input's sections in their order.
void collectRelocations(const LinkContext& link, ElfImage& image, const std::vector<int>& image_index,
                        const NonAllocatedPlacement& placement, const std::vector<std::vector<int>>& local_index,
                        size_t first_global) {
    std::unordered_map<std::string, uint32_t> global_index;
    for (size_t k = first_global; k < image.symbols.size(); ++k)
        if (!image.symbols[k].name.empty()) global_index.emplace(image.symbols[k].name, uint32_t(k + 1));
    // The image section an input section went to and its offset there; false: not in the output.
    auto placed = [&](const InputObject& obj, uint32_t i, int& index, uint32_t& base) {
        if (auto at = placement.at.find({obj.number, i}); at != placement.at.end()) {
            index = at->second.first;
            base = at->second.second;
            return true;
        }
        const InputSection& in = obj.sections[i];
        if (!(obj.elf.sections[i].flags & SHF_ALLOC) || in.discarded || !in.live || in.out < 0) return false;
        index = image_index[size_t(in.out)];
        base = in.offset;
        return true;
    };
    // After the Code Compressor the relocations inside the code it rewrote, and those of the
    // debugging sections it re-encoded, describe nothing any more: they are left out (a note
    // each). The others stay, their values into the moved code following it.
    const CodeMove& move = link.code_move;
    const bool moved = !move.word_address.empty();
    bool code_left_out = false, debugging_left_out = false;
    const auto linked_text_address = [&](const InputSection& in, uint32_t value) {
        return moved && in.out == OUT_TEXT ? movedAddress(move, value - in.offset + in.linked_offset) : value;
    };
    for (const int object : symbolOrder(link, image, image_index, placement)) {
        const InputObject& obj = link.inputs.objects[size_t(object)];
        for (uint32_t i = 1; i < obj.elf.relocations.size() && i < obj.sections.size(); ++i) {
            const std::vector<Rela>& relocations = obj.elf.relocations[i];
            const elf::Section& s = obj.elf.sections[i];
            if (relocations.empty()) continue;
            int target = -1;
            uint32_t base = 0;
            if (!placed(obj, i, target, base) || target < 0) continue;
            if (moved && !(s.flags & SHF_ALLOC)) {
                debugging_left_out = true;
                continue;
            }
            const bool in_code = moved && obj.sections[i].out == OUT_TEXT;
            if (obj.sections[i].merged) {
                refuseEmitRelocs(link, obj, s.name, "relocations in merged strings or constants");
                continue;
            }
            ElfImage::Section& out = image.sections[size_t(target)];
            if (out.type == SHT_NOBITS) continue;  // ld has no contents to relocate there
            // Stabs: each entry where it went; one ld dropped gives an empty relocation at the
            // place of the one before (ld keeps them in offset order so).
            const StabInput* stab = link.stabs.find(obj.number, i);
            std::vector<uint32_t> stab_offsets;
            if (stab)
                for (uint32_t k = 0, kept = 0; k < stab->strings.size(); ++k) {
                    stab_offsets.push_back(stab->strings[k] == STAB_DROPPED ? STAB_DROPPED : kept);
                    if (stab->strings[k] != STAB_DROPPED) kept += 12;
                }
            uint32_t last_offset = out.vma + base;
            for (const Rela& rel : relocations) {
                ElfImage::Section::Relocation entry{out.vma + base + rel.offset, 0, rel.type, uint32_t(rel.addend)};
                if (in_code) {
                    const uint32_t linked = out.vma + obj.sections[i].linked_offset + rel.offset;
                    if (linked >= move.start && linked < move.end) {
                        code_left_out = true;
                        continue;
                    }
                    entry.offset = movedAddress(move, linked);
                }
                if (stab) {
                    const uint32_t moved = rel.offset / 12 < stab_offsets.size() ? stab_offsets[rel.offset / 12] : STAB_DROPPED;
                    if (moved == STAB_DROPPED) {
                        image.sections[size_t(target)].relocations.push_back({last_offset, 0, 0, 0});
                        continue;
                    }
                    entry.offset = out.vma + base + moved + rel.offset % 12;
                    last_offset = entry.offset;
                }
                if (rel.symbol >= obj.elf.symbols.size()) {
                    refuseEmitRelocs(link, obj, s.name, "a relocation names no symbol of its file");
                    break;  // once per section
                }
                const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
                const bool global = rel.symbol >= obj.elf.first_global && obj.globals[rel.symbol] >= 0;
                if (rel.symbol == 0) {
                    // No symbol: left as it is.
                } else if (global) {
                    const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
                    bool kept = true;
                    if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE) {
                        int index;
                        uint32_t at;
                        kept = placed(link.inputs.objects[size_t(g.object)], g.shndx, index, at);
                    }
                    if (g.state == COMMON) kept = liveCommon(link, g);
                    if (!kept) {
                        entry = {entry.offset, 0, 0, 0};
                    } else if (auto it = global_index.find(g.name); it != global_index.end()) {
                        entry.symbol = it->second;
                        // Into the middle of moved code: where that code went, from the symbol's new address.
                        if (moved && rel.addend != 0 && g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE) {
                            const InputSection& in = link.inputs.objects[size_t(g.object)].sections[g.shndx];
                            if (in.out == OUT_TEXT)
                                entry.addend = movedAddress(move, link.layout.outs[OUT_TEXT].vma + in.linked_offset + g.value +
                                                                      uint32_t(rel.addend)) - g.address;
                        }
                    } else {
                        refuseEmitRelocs(link, obj, s.name, "a relocation against `" + g.name + "', which the symbol table leaves out");
                        break;  // once per section
                    }
                } else if (sym.shndx == SHN_ABS) {
                    if (sym.type() != STT_SECTION) {
                        const int k = rel.symbol < local_index[size_t(object)].size() ? local_index[size_t(object)][rel.symbol] : -1;
                        if (k < 0) {
                            refuseEmitRelocs(link, obj, s.name, "a relocation against a local symbol the symbol table leaves out");
                            break;  // once per section
                        }
                        entry.symbol = uint32_t(k + 1);
                    }
                } else if (sym.shndx == SHN_UNDEF || sym.shndx >= SHN_LORESERVE || sym.shndx >= obj.sections.size()) {
                    refuseEmitRelocs(link, obj, s.name, "a relocation against a local symbol of no section");
                    break;  // once per section
                } else {
                    int index = -1;
                    uint32_t at = 0;
                    if (!placed(obj, sym.shndx, index, at)) {
                        entry = {entry.offset, 0, 0, 0};  // against a section left out: ld empties it
                    } else if (index < 0) {
                        refuseEmitRelocs(link, obj, s.name, "a relocation against a section of an output section ld removes");
                        break;  // once per section
                    } else if (sym.type() == STT_SECTION) {
                        uint32_t value = 0;
                        bool undefined_weak = false;
                        if (placement.at.count({obj.number, sym.shndx})) {
                            // Through the merge of DWARF's strings, where the piece went.
                            int no = obj.number, ns = sym.shndx;
                            const uint32_t off = mergedOffset(link, obj.number, sym.shndx, sym.value + uint32_t(rel.addend), no, ns);
                            value = placement.at.at({no, uint32_t(ns)}).second + off;
                        } else {
                            symbolAddress(link, obj, rel.symbol, rel.addend, value, undefined_weak);
                            value = linked_text_address(obj.sections[sym.shndx], value);
                        }
                        entry.symbol = uint32_t(index + 1);
                        entry.addend = value - image.sections[size_t(index)].vma;
                    } else {
                        const int k = rel.symbol < local_index[size_t(object)].size() ? local_index[size_t(object)][rel.symbol] : -1;
                        if (k < 0) {
                            refuseEmitRelocs(link, obj, s.name, "a relocation against a local symbol the symbol table leaves out");
                            break;  // once per section
                        }
                        entry.symbol = uint32_t(k + 1);
                    }
                }
                image.sections[size_t(target)].relocations.push_back(entry);
            }
        }
    }
    for (ElfImage::Section& section : image.sections) ldRelocationOrder(section.relocations);
    if (code_left_out)
        std::fprintf(stderr, "Relocations of the compressed code left out of the executable (--emit-relocs): the Code "
                             "Compressor rewrote that code.\n");
    if (debugging_left_out)
        std::fprintf(stderr, "Relocations of the debugging sections left out of the executable (--emit-relocs): the "
                             "Code Compressor rewrote what they describe.\n");
}

// -q as ld does it only where the rules above are ld's: not without a symbol table (ld's -s
// keeps relocations naming symbols it does not write), not with stabs ld did not merge.
bool emitRelocsRefused(const LinkContext& link) {
    if (link.options.strip_all) {
        emitRelocsUnsupported(link, "not supported together with -s (--strip-all)");
        return true;
    }
    bool refused = false;
    if (!link.options.strip_debug)
        for (const InputObject& obj : link.inputs.objects)
            for (size_t i = 1; i < obj.elf.sections.size() && i < obj.sections.size(); ++i) {
                const elf::Section& s = obj.elf.sections[i];
                if (obj.sections[i].discarded || (s.flags & SHF_ALLOC)) continue;
                const char* why = nullptr;
                if (s.name.compare(0, 5, ".stab") == 0 && i < obj.elf.relocations.size() && !obj.elf.relocations[i].empty() &&
                    !link.stabs.find(obj.number, uint32_t(i)))
                    why = "relocations in stabs debugging sections";
                if (!why) continue;
                refuseEmitRelocs(link, obj, s.name, why);
                refused = true;
                break;
            }
    return refused;
}

}  // namespace

void writeElf(const LinkContext& link) {
    auto& objects = link.inputs.objects;
    auto& outs = link.layout.outs;
    const std::vector<std::vector<uint8_t>>& contents = link.contents;
    ElfImage image;
    image.flags = link.target.device ? archNumber(link.target.arch) : objects.front().elf.flags & 0x7F;
    if (link.options.relax) image.flags |= 0x80;  // ld marks a relaxed executable link-relax ready
    image.entry = link.layout.entry;
    image.symbol_table = !link.options.strip_all;
    image.writable_splits = !scriptedLink(link);
    if (link.options.emit_relocs && emitRelocsRefused(link)) return;
    const std::vector<int> list = sectionList(link);
    std::vector<int> image_index(outs.size(), -1);
    for (const int os : list) {
        const OutputSection& out = outs[size_t(os)];
        if (out.size == 0 && !keptEmpty(link, size_t(os))) continue;
        ElfImage::Section s;
        s.name = out.name;
        s.type = out.type;
        s.flags = link.options.gc_sections ? outputFlags(link, size_t(os)) : out.flags;
        if (link.options.gc_sections) s.flags |= keptMergeFlags(link, size_t(os), s.entsize);
        s.vma = out.vma;
        s.lma = out.lma;
        s.size = out.size;
        // ld's stub section (empty where no stubs are needed) aligns .text to 2 on every device
        // where the built-in layout puts it in .text.
        s.align = os == OUT_TEXT && !scriptedLink(link) ? std::max(out.align, 2u) : out.align;
        s.data = contents[size_t(os)];
        // A script's data statements give a section contents of its own.
        s.in_segment = !out.inputs.empty() || (scriptedLink(link) && out.size != 0 && out.type == SHT_PROGBITS);
        image_index[size_t(os)] = int(image.sections.size());
        image.sections.push_back(std::move(s));
    }
    const size_t allocated = image.sections.size();
    NonAllocatedPlacement placement;
    addNonAllocated(link, image, placement);
    if (scriptedLink(link)) orderScriptNonAllocated(link, image, placement, allocated);
    relocateNonAllocated(link, image, placement);
    const int first_nonalloc = image.sections.size() > allocated ? int(allocated) : -1;
    // Each input's local symbols' places in the symbol table, -1 for those left out.
    std::vector<std::vector<int>> local_index(objects.size());
    if (image.symbol_table) {
        // A symbol for each section, then each input's own (file, static) symbols, in load order.
        for (size_t k = 0; k < image.sections.size(); ++k) {
            ElfImage::Symbol s;
            s.type = STT_SECTION;
            s.bind = STB_LOCAL;
            s.value = image.sections[k].vma;
            s.section = int(k);
            image.symbols.push_back(std::move(s));
        }
        for (const int object : symbolOrder(link, image, image_index, placement)) {
            const InputObject& obj = objects[size_t(object)];
            local_index[size_t(object)].assign(obj.elf.first_global, -1);
            // An input without a file symbol (assembler output) gets one of its file's name
            // before its first local symbol, so that its symbols are not taken for another file's.
            bool have_file = false;
            for (uint32_t i = 1; i < obj.elf.first_global && i < obj.elf.symbols.size(); ++i) {
                const elf::Symbol& sym = obj.elf.symbols[i];
                if (sym.type() == STT_SECTION) continue;
                ElfImage::Symbol s;
                s.name = sym.name;
                s.value = sym.value;
                s.size = sym.size;
                s.type = sym.type();
                s.bind = STB_LOCAL;
                s.other = sym.other;
                if (sym.shndx == SHN_ABS) {
                    s.section = ElfImage::SECTION_ABS;
                } else if (sym.shndx == SHN_UNDEF) {
                    s.section = ElfImage::SECTION_UNDEF;
                } else if (sym.shndx >= SHN_LORESERVE || sym.shndx >= obj.sections.size()) {
                    continue;
                } else if (auto at = placement.at.find({obj.number, sym.shndx}); at != placement.at.end()) {
                    s.section = at->second.first;
                    s.value += at->second.second;
                } else {
                    // Not of a section left out (COMDAT, --gc-sections) or of an output section
                    // ld removed as empty.
                    const InputSection& in = obj.sections[sym.shndx];
                    if (in.discarded || !in.live || in.out < 0 || image_index[size_t(in.out)] < 0) continue;
                    if ((obj.elf.sections[sym.shndx].flags & SHF_MERGE) && localLabel(sym.name)) continue;
                    bool undefined_weak = false;
                    if (!symbolAddress(link, obj, i, 0, s.value, undefined_weak)) continue;
                    s.section = image_index[size_t(in.out)];
                    if (in.out == OUT_TEXT && !link.code_move.word_address.empty()) {
                        // Its place in the code as linked, where the compressor's map starts.
                        const uint32_t linked = s.value - in.offset + in.linked_offset;
                        s.value = movedAddress(link.code_move, linked);
                        s.size = movedSize(link.code_move, linked, sym.size);
                    }
                }
                // ld drops the file symbol of an object the LTO plugin made (a temporary's
                // name) and gives its symbols a nameless one.
                if (s.type == STT_FILE && obj.lto_output) continue;
                if (s.type == STT_FILE) {
                    have_file = true;
                } else if (!have_file) {
                    ElfImage::Symbol file;
                    if (!obj.lto_output) file.name = inputFileName(obj);
                    file.type = STT_FILE;
                    file.bind = STB_LOCAL;
                    image.symbols.push_back(std::move(file));
                    have_file = true;
                }
                local_index[size_t(object)][i] = int(image.symbols.size());
                image.symbols.push_back(std::move(s));
            }
        }
        appendMiniProcedureSymbols(link.code_move, image_index[OUT_TEXT], image.symbols);
    }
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
    size_t first_global_symbol = image.symbols.size();
    if (image.symbol_table) {
        const std::vector<uint8_t> visibility = globalVisibility(link);
        std::vector<bool> live_references;
        if (link.options.gc_sections) live_references = liveReferences(link);
        // Under --gc-sections ld makes local what no kept relocation names: __data_load_start
        // (defined from .data's load address, so in a section when it sweeps), and a symbol
        // only -u or -e asked for that stayed undefined. They follow the inputs' locals, behind
        // a nameless file symbol, in the order of the globals.
        std::vector<bool> forced_local(link.symbols.globals.size(), false);
        // A linker script's HIDDEN and PROVIDE_HIDDEN symbols are local in ld's executable.
        for (const int gi : link.layout.scripted.hidden)
            if (link.symbols.globals[size_t(gi)].state == SCRIPT) forced_local[size_t(gi)] = true;
        if (link.options.gc_sections) {
            auto it = link.symbols.index.find("__data_load_start");
            if (!link.layout.scripted.parsed && it != link.symbols.index.end() &&
                link.symbols.globals[size_t(it->second)].state == SCRIPT &&
                !live_references[size_t(it->second)])
                forced_local[size_t(it->second)] = true;
            // What the script defines that only removed sections referred to was undefined when
            // ld swept, and stays local.
            if (link.layout.scripted.parsed)
                for (size_t gi = 0; gi < link.symbols.globals.size(); ++gi) {
                    const Global& g = link.symbols.globals[gi];
                    if (g.state == SCRIPT && g.referenced && !live_references[gi] &&
                        !link.layout.scripted.by_object.count(int(gi)))
                        forced_local[gi] = true;
                }
            for (const std::string& name : link.layout.scripted.swept) {
                auto s = link.symbols.index.find(name);
                if (s != link.symbols.index.end() && !live_references[size_t(s->second)]) forced_local[size_t(s->second)] = true;
            }
            const std::vector<bool> by_relocation = liveReferences(link, false);
            for (const std::string& name : link.symbols.command_line_undefined) {
                auto u = link.symbols.index.find(name);
                if (u == link.symbols.index.end()) continue;
                const SymState state = link.symbols.globals[size_t(u->second)].state;
                if ((state == UNDEFINED || state == UNDEFINED_WEAK) && !by_relocation[size_t(u->second)])
                    forced_local[size_t(u->second)] = true;
            }
        }
        size_t next_local = 0;  // where the next forced-local symbol goes; 0: none placed yet
        const auto add_forced_local = [&](ElfImage::Symbol&& s, size_t first_global) {
            s.bind = STB_LOCAL;
            if (next_local == 0) {
                ElfImage::Symbol file;
                file.type = STT_FILE;
                file.bind = STB_LOCAL;
                image.symbols.insert(image.symbols.begin() + std::ptrdiff_t(first_global), std::move(file));
                next_local = first_global + 1;
            }
            image.symbols.insert(image.symbols.begin() + std::ptrdiff_t(next_local++), std::move(s));
        };
        const size_t first_global = image.symbols.size();
        for (const int gi : hashTableOrder(link)) {
            const Global& g = link.symbols.globals[size_t(gi)];
            ElfImage::Symbol s;
            s.name = g.name;
            s.other = visibility[size_t(gi)];
            if (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) {
                // Only what an input refers to (under --gc-sections: a kept one), not what only
                // code the LTO plugin claimed referred to.
                if (!g.referenced || (link.options.gc_sections && !live_references[size_t(gi)])) continue;
                if (g.referrer >= 0 && objects[size_t(g.referrer)].ir) continue;
                s.type = g.type;
                s.bind = g.state == UNDEFINED_WEAK ? STB_WEAK : STB_GLOBAL;
                s.section = ElfImage::SECTION_UNDEF;
                if (forced_local[size_t(gi)]) add_forced_local(std::move(s), first_global);
                else image.symbols.push_back(std::move(s));
                continue;
            }
            if (g.state != DEFINED && !liveCommon(link, g) && g.state != SCRIPT) continue;
            // ld leaves out the symbols of sections --gc-sections removed.
            if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < objects[size_t(g.object)].sections.size()) {
                const InputSection& in = objects[size_t(g.object)].sections[g.shndx];
                if (!in.live || in.discarded || in.out < 0) continue;
            }
            s.value = g.address;
            s.size = g.size;
            s.type = g.state == COMMON ? STT_OBJECT : g.type;
            s.bind = g.weak ? STB_WEAK : STB_GLOBAL;
            const int os = symbolOutput(link, g);
            s.section = os < 0 ? ElfImage::SECTION_ABS
                        : image_index[size_t(os)] >= 0
                            ? image_index[size_t(os)]
                            : nearbySection(link, os, g.address, prev_kept[size_t(os)], next_kept[size_t(os)],
                                            image_index, first_nonalloc);
            if (s.section < 0) s.section = ElfImage::SECTION_ABS;
            if (forced_local[size_t(gi)]) {
                add_forced_local(std::move(s), first_global);
                continue;
            }
            image.symbols.push_back(std::move(s));
        }
    }
    if (link.options.emit_relocs) {
        collectRelocations(link, image, image_index, placement, local_index, first_global_symbol);
        if (anyErrors(link)) return;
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
        if (run.empty()) {
            run_start = out.lma;
            // The run's size first: grown section by section it would take twice the memory.
            uint64_t end = uint64_t(out.lma) + out.size;
            for (size_t j = k + 1; j < loaded.size() && outs[size_t(loaded[j])].lma <= end; ++j)
                end = std::max(end, uint64_t(outs[size_t(loaded[j])].lma) + outs[size_t(loaded[j])].size);
            run.reserve(size_t(end - run_start));
        }
        // Load addresses never overlap here (the region checks refuse that); a section joins the run it touches.
        const uint32_t at = out.lma - run_start;
        if (run.size() < size_t(at) + out.size) run.resize(size_t(at) + out.size, 0);
        std::memcpy(run.data() + at, contents[size_t(loaded[k])].data(), out.size);
        const bool last = k + 1 == loaded.size() || outs[size_t(loaded[k + 1])].lma > run_start + run.size();
        if (last) {
            writeHexRun(hex.get(), run_start, run.data(), uint32_t(run.size()));
            run.clear();
        }
    }
    writeStartRecord(hex.get(), link.layout.entry);
    writeEndRecord(hex.get());
    closeOutput(hex, link.options.output_base + ".hex");
    if (eeprom >= 0) {
        FileHandle eep(openImageOutput(link.options.output_base, "eep", "w"));
        writeHexRun(eep.get(), 0, contents[size_t(eeprom)].data(), outs[size_t(eeprom)].size);
        writeEndRecord(eep.get());
        closeOutput(eep, link.options.output_base + ".eep");
    }
}

namespace {

// Flash up to the last byte loaded there; RAM and EEPROM what their sections hold.
struct MemoryNeeds {
    uint32_t flash = 0, ram = 0, eeprom = 0;
};

MemoryNeeds memoryNeeds(const LinkContext& link) {
    MemoryNeeds needs;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        const int load = out.lma_region != REGION_DEFAULT ? out.lma_region : out.region;
        if (load == REGION_TEXT && out.type == SHT_PROGBITS) needs.flash = std::max(needs.flash, out.lma + out.size);
        if (out.region == REGION_DATA) needs.ram += out.size;
    }
    needs.eeprom = link.layout.outs[OUT_EEPROM].size;
    return needs;
}

}  // namespace

void reportMemory(const LinkContext& link) {
    const MemoryNeeds needs = memoryNeeds(link);
    const uint32_t flash_used = needs.flash, ram_used = needs.ram, eeprom_used = needs.eeprom;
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
    uint64_t origin, length, current = 0;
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

// ld's check of the loaded sections' addresses: sorted by load address (ties in its section
// list's order), each must start past the end of the one before. Returns how many it compared;
// fits false when two overlap (reported where report is true).
size_t checkLoadAddresses(const LinkContext& link, bool report, bool& fits) {
    std::vector<int> loaded;
    for (const int os : sectionList(link)) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (out.type == SHT_PROGBITS && (out.flags & SHF_ALLOC) && out.size) loaded.push_back(os);
    }
    if (loaded.size() < 2) return loaded.size();
    auto& outs = link.layout.outs;
    std::stable_sort(loaded.begin(), loaded.end(),
                     [&](int a, int b) { return outs[size_t(a)].full_lma < outs[size_t(b)].full_lma; });
    for (size_t k = 1; k < loaded.size(); ++k) {
        const OutputSection& previous = outs[size_t(loaded[k - 1])];
        const OutputSection& out = outs[size_t(loaded[k])];
        const uint64_t previous_end = previous.full_lma + previous.size - 1;
        if (out.full_lma <= previous_end) fits = false;
        if (out.full_lma <= previous_end && report)
            loadAddressesOverlap(link, out.name, out.full_lma, out.full_lma + out.size - 1, previous.name,
                                 previous.full_lma, previous_end);
    }
    return loaded.size();
}

}  // namespace

bool checkRegions(LinkContext& link, bool report) {
    const bool tiny = link.target.arch == "avrtiny";
    const Global& data_origin = link.symbols.globals[size_t(lookup(link, "__DATA_REGION_ORIGIN__", false))];
    RegionState regions[REGION_COUNT] = {
        // A provisional layout may use as much flash as it needs (provisional.h).
        {"text", 0, link.provisional.active ? uint64_t(1) << 32 : scriptValue(link, "__TEXT_REGION_LENGTH__")},
        {"data", data_origin.state == DEFINED && data_origin.shndx == SHN_ABS ? data_origin.value : data_origin.address,
         scriptValue(link, "__DATA_REGION_LENGTH__")},
        {"eeprom", 0x810000, tiny ? 0 : scriptValue(link, "__EEPROM_REGION_LENGTH__")},
        {tiny ? "config" : "fuse", 0x820000, scriptValue(link, "__FUSE_REGION_LENGTH__")},
        {"lock", 0x830000, scriptValue(link, "__LOCK_REGION_LENGTH__")},
        {"signature", 0x840000, scriptValue(link, "__SIGNATURE_REGION_LENGTH__")},
        {"user_signatures", 0x850000, tiny ? 0 : scriptValue(link, "__USER_SIGNATURE_REGION_LENGTH__")},
    };
    // bkwlink's own command line reports a flash, RAM or EEPROM that is too small as it always
    // has (reportMemory): here only what that misses, a section with an address of its own
    // outside its region and an address past 4 GB.
    const bool ld_mode = link.options.ld_mode;
    bool too_full[REGION_COUNT] = {};  // what reportMemory refuses in its own words
    bool fits = true;
    if (!ld_mode && link.target.device) {
        const ElfDevice& d = *link.target.device;
        const MemoryNeeds needs = memoryNeeds(link);
        too_full[REGION_TEXT] = d.flash_size && needs.flash > d.flash_size;
        too_full[REGION_DATA] = d.ram_size && needs.ram > d.ram_size;
        too_full[REGION_EEPROM] = d.eeprom_size && needs.eeprom > d.eeprom_size;
    }
    auto reportedByUsage = [&](const RegionState& region) {
        return !ld_mode && (&region == &regions[REGION_TEXT] || &region == &regions[REGION_DATA] ||
                            &region == &regions[REGION_EEPROM]) && region.current <= UINT32_MAX;
    };
    auto check = [&](const OutputSection& out, RegionState& region, bool address_expression, uint64_t base) {
        const bool outside = region.current < region.origin || region.current - region.origin > region.length;
        if (!outside || (region.current == region.origin + region.length && base != 0)) return;
        if (too_full[&region - regions]) return;
        if (address_expression) {
            fits = false;
            if (report) sectionNotInRegion(link, out.name, region.name, region.current);
        } else if (!region.had_full_message && !reportedByUsage(region)) {
            fits = false;
            if (!report) return;
            region.had_full_message = true;
            sectionWillNotFit(link, out.name, region.name);
        }
    };
    // ld sizes the sections twice, checking the regions each time (bkwlink's own line says it once).
    for (int pass = 0; pass < (ld_mode ? 2 : 1); ++pass) {
        for (RegionState& region : regions) region.current = region.origin;
        for (const int placed : link.layout.order) {
            const size_t os = size_t(placed);
            const OutputSection& out = link.layout.outs[os];
            if (out.size == 0 && !keptEmpty(link, os)) continue;
            if (out.region == REGION_DEFAULT) continue;
            if (out.orphan && hasAddressExpression(link, os)) continue;  // in no region (layout.cpp)
            RegionState& region = regions[out.region];
            region.current = out.full_vma + out.size;
            check(out, region, hasAddressExpression(link, os), out.full_vma);
            if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region && out.type == SHT_PROGBITS) {
                RegionState& load = regions[out.lma_region];
                load.current = out.full_lma + out.size;
                check(out, load, false, out.full_lma);
            }
        }
    }
    // ld says by how much only where it compares two or more loaded sections for overlaps.
    if (checkLoadAddresses(link, report, fits) < 2) return fits;
    for (const RegionState& region : regions)
        if (region.had_full_message)
            regionOverflowed(link, region.name, long(region.current) - long(region.origin + region.length));
    return fits;
}

}  // namespace elf
