// The debugging sections of the ELF executable (see debug_sections.h).
#include "linker/elf/debug_sections.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "linker/elf/debug_frames.h"
#include "linker/elf/debug_outputs.h"
#include "linker/elf/debug_remap.h"
#include "linker/elf/merge.h"
#include "linker/elf/relocate.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

// What makes a relocation of a debugging input impossible to apply; null when it can be.
const char* badRelocation(const InputObject& obj, size_t i, const Rela& rel) {
    // The type is tested first, so relocWidth below is only asked about types under R_AVR_MAX.
    if (rel.type >= R_AVR_MAX) return "an unknown relocation type";
    if (rel.symbol >= obj.elf.symbols.size()) return "a relocation names no symbol of its file";
    const uint32_t size = obj.elf.sections[i].size, width = relocWidth(rel.type);
    // The offset is compared before it is subtracted, because the subtraction is unsigned and
    // would wrap. With size 10, offset 8 and width 4, 2 bytes are left and the relocation is
    // refused; offset 12 is refused by the first test.
    if (rel.offset > size || size - rel.offset < width) return "a relocation extends past the section's end";
    return nullptr;
}

// A relocated value into .text as the code was before the compressor moved it.
uint32_t linkedAddress(const LinkContext& link, const InputObject& obj, const Rela& rel, uint32_t value) {
    const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
    const InputSection* in = nullptr;
    if (rel.symbol < obj.elf.first_global || obj.globals[rel.symbol] < 0) {
        if (sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE && sym.shndx < obj.sections.size())
            in = &obj.sections[sym.shndx];
        // Only the section's start differs between the two layouts, so the present offset is
        // swapped for the linked one and the distance into the section stays. Value 0x90 in a
        // section now at 0x80 and linked at 0xa0 becomes 0xb0.
        if (in && in->out == OUT_TEXT) return value - in->offset + in->linked_offset;
        return value;
    }
    const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
    // Undefined, common, script and absolute symbols lie in no input section that could be indexed
    // below, so their value is returned as it came.
    if (g.state != DEFINED || g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return value;
    in = &link.inputs.objects[size_t(g.object)].sections[g.shndx];
    if (in->out != OUT_TEXT) return value;
    // For a global the passed value is dropped and the address is built anew from the linked
    // offset: with .text at 0, a section linked at 0x100, symbol value 0x10 and addend 2, the
    // result is 0x112.
    return link.layout.outs[OUT_TEXT].vma + in->linked_offset + g.value + uint32_t(rel.addend);
}

}  // namespace

bool writesDebugging(const LinkContext& link) { return !link.options.strip_all && !link.options.strip_debug; }

void addDwarfSections(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement) {
    if (!writesDebugging(link)) return;
    // Indexed by debug output; each list holds (object number, section index) pairs in link order,
    // which becomes the order of the inputs within the output.
    std::vector<std::vector<std::pair<int, uint32_t>>> members(debugOutputCount());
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
                        // Neither the image nor the placement has been touched yet, so giving up
                        // here leaves both as the caller passed them.
                        return;
                    }
            members[size_t(debugOutput(obj.elf.sections[i].name))].emplace_back(obj.number, uint32_t(i));
        }
    // Laid out first, in the image's order; compressed code has them relocated as linked and
    // moved, and what cannot be moved is left out before the survivors take their places.
    const bool moved = !link.code_move.word_address.empty();
    // The outputs are staged here and not in the image, since a section that is left out later
    // must not take an index there.
    std::vector<ElfImage::Section> outs;
    std::vector<DwarfOutputBytes> bytes;
    std::vector<size_t> output_of;  // by member: its index in outs
    // Runs in parallel with output_of and offsets: entry m of each describes the same input.
    std::vector<std::pair<int, uint32_t>> placed;
    std::vector<uint32_t> offsets;
    for (size_t k = 0; k < debugOutputCount(); ++k) {
        if (members[k].empty()) continue;
        ElfImage::Section out;
        out.name = debugOutputName(k);
        // The index the section gets if every output is kept: with 12 sections in the image and 2
        // staged, 14. Relocation below looks sections up by it; for moved code it is replaced at
        // the end.
        const int index = int(image.sections.size() + outs.size());
        // ld keeps the inputs' merge flags where all of them have the same (DWARF's strings
        // without a start-up object's, which has none).
        uint32_t merge_flags = 0, entsize = 0;
        for (size_t m = 0; m < members[k].size(); ++m) {
            const elf::Section& s = link.inputs.objects[size_t(members[k][m].first)].elf.sections[members[k][m].second];
            const uint32_t flags = s.flags & (SHF_MERGE | SHF_STRINGS);
            if (m == 0) {
                merge_flags = flags;
                entsize = s.entsize;
            } else if (flags != merge_flags || ((flags & SHF_MERGE) && s.entsize != entsize)) {
                // Once cleared, the flags stay cleared: a later input without flags equals 0, and
                // one with flags differs from 0 and clears them again.
                merge_flags = 0;
            }
        }
        out.flags = merge_flags;
        if (merge_flags & SHF_MERGE) out.entsize = entsize;
        for (const auto& [o, i] : members[k]) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            const elf::Section& s = obj.elf.sections[i];
            const InputSection& in = obj.sections[i];
            // ELF lets an alignment of 0 mean none; taking it as 1 also keeps the modulo below
            // from dividing by zero.
            const uint32_t align = s.addralign ? s.addralign : 1;
            out.align = std::max(out.align, align);
            while (out.data.size() % align) out.data.push_back(0);
            // Recorded after the padding, so the offset is where the bytes really start: 13 bytes
            // so far and alignment 4 give 16. Merged inputs get an entry even when they add no
            // bytes, because symbols in them are still looked up here.
            placement.at[{o, i}] = {index, uint32_t(out.data.size())};
            placed.emplace_back(o, i);
            offsets.push_back(uint32_t(out.data.size()));
            output_of.push_back(outs.size());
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
        outs.push_back(std::move(out));
    }
    if (!moved) {
        // Unmoved code needs no rewrite, so the bytes go into the image unrelocated and
        // relocateNonAllocated works through this list later.
        placement.relocated.insert(placement.relocated.end(), placed.begin(), placed.end());
        for (ElfImage::Section& out : outs) image.sections.push_back(std::move(out));
        return;
    }
    // This waits until every output is laid out, because a relocation in one debugging section may
    // refer to another whose entry in placement.at must already exist.
    for (size_t m = 0; m < placed.size(); ++m)
        relocateNonAllocatedInput(link, placement, placed[m].first, placed[m].second,
                                  outs[output_of[m]].data.data() + offsets[m], offsets[m]);
    // The data leave outs for the rewrite, while name, flags and alignment stay behind; the kept
    // ones get their data back below.
    for (ElfImage::Section& out : outs) bytes.push_back({out.name, std::move(out.data), true});
    const MovedCode code{link.contents[OUT_TEXT], link.layout.outs[OUT_TEXT].vma};
    // Call frames have a rewrite of their own, whose result decides whether the section is kept;
    // remapDwarf then gets the whole list.
    for (DwarfOutputBytes& o : bytes)
        if (o.name == ".debug_frame") o.kept = remapFrames(link.code_move, code, o.data);
    remapDwarf(link.code_move, bytes);
    std::vector<int> index_of(outs.size(), -1);
    const int first = int(image.sections.size());
    // Final indexes can equal provisional ones of other outputs, so the lists are gathered apart.
    // With outputs at 10, 11 and 12 and the second left out, the third moves to 11, which is still
    // a key in placement.objects. All provisional keys are erased before the new ones go in.
    std::map<int, std::vector<int>> objects;
    for (size_t k = 0; k < outs.size(); ++k) {
        if (!bytes[k].kept) continue;
        index_of[k] = int(image.sections.size());
        objects[index_of[k]] = std::move(placement.objects[first + int(k)]);
        outs[k].data = std::move(bytes[k].data);
        // Taken again from the data, since the rewrite may have changed the length.
        outs[k].size = uint32_t(outs[k].data.size());
        image.sections.push_back(std::move(outs[k]));
    }
    for (size_t k = 0; k < outs.size(); ++k) placement.objects.erase(first + int(k));
    for (auto& [index, list] : objects) placement.objects[index] = std::move(list);
    // Entries now point at final indexes, and inputs of a left-out output lose theirs. Nothing is
    // added to placement.relocated here: these bytes are relocated already, and a second pass
    // would undo the move.
    for (size_t m = 0; m < placed.size(); ++m) {
        const int index = index_of[output_of[m]];
        if (index < 0) placement.at.erase(placed[m]);
        else placement.at[placed[m]] = {index, offsets[m]};
    }
}

std::vector<uint32_t> lineStarts(const LinkContext& link) {
    std::vector<uint32_t> starts;
    if (!writesDebugging(link)) return starts;
    // Left empty, so no symbol is resolved as lying in a non-allocated section; only code
    // addresses are wanted here.
    const NonAllocatedPlacement none;
    for (const InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            if (s.name != ".debug_line" || !writtenDwarfInput(link, obj, i)) continue;
            // Relocation writes in place, so it works on a copy and leaves the input's own bytes
            // for addDwarfSections.
            std::vector<uint8_t> bytes(s.data, s.data + s.size);
            relocateNonAllocatedInput(link, none, obj.number, uint32_t(i), bytes.data(), 0);
            statementAddresses(bytes, starts);
        }
    for (const StabInput& input : link.stabs.inputs) {
        if (!input.kept) continue;
        const elf::Section& s = link.inputs.objects[size_t(input.object)].elf.sections[input.section];
        std::vector<uint8_t> bytes(s.data, s.data + s.size);
        relocateNonAllocatedInput(link, none, input.object, input.section, bytes.data(), 0);
        stabLineAddresses(bytes, starts);
    }
    // DWARF addresses come first, then those of the stabs, each in input order; nothing here sorts
    // them or removes duplicates.
    return starts;
}

void relocateNonAllocatedInput(const LinkContext& link, const NonAllocatedPlacement& placement, int o, uint32_t i,
                               uint8_t* data, uint32_t place) {
    const InputObject& obj = link.inputs.objects[size_t(o)];
    if (i >= obj.elf.relocations.size()) return;
    const uint32_t size = obj.elf.sections[i].size;
    const bool ranges = obj.elf.sections[i].name == ".debug_ranges";
    for (const Rela& rel : obj.elf.relocations[i]) {
        const uint32_t width = relocWidth(rel.type);
        // Such an entry is passed over silently and its field keeps the input's bytes. For DWARF
        // inputs addDwarfSections has its own check, which reports the bad ones.
        if (rel.type == R_AVR_NONE || rel.type >= R_AVR_MAX || rel.offset > size || size - rel.offset < width ||
            rel.symbol >= obj.elf.symbols.size())
            continue;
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
            // A section symbol names no string by itself: its addend picks one, so it must go
            // through the merge with the value. A named symbol picks the string, and its addend is
            // a distance added afterwards. Section symbol plus 0x20 maps 0x20; a symbol at 0x20
            // plus 2 maps 0x20 and then adds 2.
            if (sym.type() == STT_SECTION) off = mergedOffset(link, o, sym.shndx, sym.value + uint32_t(rel.addend), no, ns);
            else off = mergedOffset(link, o, sym.shndx, sym.value, no, ns) + uint32_t(rel.addend);
            // The merge may have put the string in another input, named by no and ns, so that
            // input's offset is the base; without an entry for it, the symbol's own section
            // serves.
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
                    // An address alone is not enough: a symbol whose section was swept, discarded
                    // or never placed counts as unknown, and its field is cleared below.
                    known = in.live && !in.discarded && in.out >= 0;
                }
                if (g.state == COMMON) known = liveCommon(link, g);  // its object's COMMON, kept or swept
            }
        }
        if (!known) {
            // ld clears the field, in a range list to 1 so that the list does not end there.
            std::memset(p, 0, width);
            // The first byte is the low one, so the field reads 1. A pair cleared this way is the
            // empty range 1 to 1, where two zeros would be the list's end mark.
            if (ranges && width) p[0] = 1;
            continue;
        }
        // Compressed code: the address as linked, which the DWARF rewrite then moves.
        if (!link.code_move.word_address.empty()) value = linkedAddress(link, obj, rel, value);
        // A difference is the assembler's already.
        if (rel.type == R_AVR_DIFF8 || rel.type == R_AVR_DIFF16 || rel.type == R_AVR_DIFF32) continue;
        applyRelocation(link, obj, int(i), rel, p, place + rel.offset, value);
    }
}

void relocateNonAllocated(const LinkContext& link, ElfImage& image, const NonAllocatedPlacement& placement) {
    for (const auto& [o, i] : placement.relocated) {
        // Every listed input needs an entry in placement.at, since the map's at() throws without
        // one. The base is both the position of the bytes in the section's data and the place
        // passed on for them.
        const auto [index, base] = placement.at.at({o, i});
        relocateNonAllocatedInput(link, placement, o, i, image.sections[size_t(index)].data.data() + base, base);
    }
}

}  // namespace elf
