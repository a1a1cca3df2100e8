// String and constant merging of the ELF link (see merge.h).
#include "linker/elf/merge.h"

#include <algorithm>
#include <cstring>

#include "linker/elf/debug_outputs.h"

namespace elf {

namespace {

// The sections of one kind merged: allocated ones by output section, or DWARF's strings by
// debugging output.
void merge(LinkContext& link, bool debugging) {
    auto& objects = link.inputs.objects;
    // Both passes append to the same group list. Starting at this index keeps a pass from joining
    // or laying out again the groups of an earlier one, whose keys are numbers of another kind.
    const size_t first_group = link.merge.groups.size();
    for (size_t o = 0; o < objects.size(); ++o) {
        InputObject& obj = objects[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            InputSection& in = obj.sections[i];
            // Set before the checks below, so sections that are not merged get their size here
            // too. The debugging pass leaves sizes alone until a section is really merged.
            if (!debugging) in.size = s.size;
            const int key = debugging ? debugMergeKey(link, obj, i) : in.out;
            if ((debugging ? key == NO_MERGE_KEY : key < 0 || !in.live) || in.discarded || !(s.flags & SHF_MERGE) ||
                s.type != SHT_PROGBITS)
                continue;
            // The zero test on entsize must come before the remainder, which would otherwise
            // divide by zero.
            if (s.entsize == 0 || s.size == 0 || s.size % s.entsize != 0) continue;
            const bool strings = (s.flags & SHF_STRINGS) != 0;
            // Only one-byte strings are taken, and the final zero byte guarantees that the memchr
            // below finds a terminator for every piece.
            if (strings && (s.entsize != 1 || s.data[s.size - 1] != 0)) continue;
            if (s.addralign > s.entsize) continue;
            int group = -1;
            for (size_t g = first_group; g < link.merge.groups.size(); ++g) {
                const MergeGroup& mg = link.merge.groups[g];
                if (mg.flags == (s.flags & (SHF_MERGE | SHF_STRINGS)) && mg.entsize == s.entsize &&
                    mg.align == s.addralign && mg.out == key) {
                    group = int(g);
                    break;
                }
            }
            if (group < 0) {
                link.merge.groups.push_back(MergeGroup{s.flags & (SHF_MERGE | SHF_STRINGS), s.entsize, s.addralign, key, {}, {}});
                group = int(link.merge.groups.size() - 1);
            }
            // Taken only after the push_back above, which may move the groups; sections therefore
            // remember their group by index.
            MergeGroup& mg = link.merge.groups[size_t(group)];
            in.merged = true;
            in.merge_group = group;
            uint32_t pos = 0;
            while (pos < s.size) {
                uint32_t len = s.entsize;
                if (strings) {
                    const void* nul = std::memchr(s.data + pos, 0, s.size - pos);
                    len = uint32_t(static_cast<const uint8_t*>(nul) - (s.data + pos)) + 1;
                }
                // The text includes the terminator. A section holding ab, NUL, c, NUL yields the
                // pieces (offset 0, length 3) and (offset 3, length 2), so pieces cover the
                // section without gaps.
                std::string text(reinterpret_cast<const char*>(s.data + pos), len);
                auto it = mg.lookup.find(text);
                int entry;
                if (it == mg.lookup.end()) {
                    // The first section to bring a text owns it; later duplicates only point to
                    // the same entry.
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
    for (size_t g = first_group; g < link.merge.groups.size(); ++g) {
        MergeGroup& mg = link.merge.groups[g];
        if (mg.flags & SHF_STRINGS) {
            // Suffix merging as ld's merge_strings: sort by reversed text, fold each string
            // into the next longer one that ends with it.
            std::vector<int> order(mg.entries.size());
            for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
            auto body = [&](int e) -> const std::string& { return mg.entries[size_t(e)].text; };
            // Compares from the last character backwards, and a string sorts before longer ones
            // that end with it: r, bar, foobar. Texts in a group are unique, so no two entries
            // tie.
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
                // Walks from the end of the order, with e as the last string kept. For r, bar,
                // foobar, both bar and r fold into foobar. Since e is never a folded string, a
                // suffix link always leads to a kept entry in one step.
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
        // Kept entries are packed per owning section in order of first appearance; index is the
        // offset inside that section, not a position in the list.
        for (MergeEntry& me : mg.entries) {
            if (!me.kept) continue;
            uint32_t& size = sizes[{me.owner_object, me.owner_section}];
            size = alignUp(size, mg.align);
            me.index = size;
            size += uint32_t(me.text.size());
        }
        // Needs its own pass, because the string folded into may come later in the list and must
        // have its position first. With foobar at 10 (7 bytes with terminator), bar (4 bytes)
        // lands at 10 + 7 - 4 = 13.
        for (MergeEntry& me : mg.entries) {
            if (me.kept) continue;
            const MergeEntry& target = mg.entries[size_t(me.suffix)];
            me.owner_object = target.owner_object;
            me.owner_section = target.owner_section;
            me.index = target.index + uint32_t(target.text.size() - me.text.size());
        }
        for (size_t o = 0; o < objects.size(); ++o) {
            InputObject& obj = objects[o];
            for (size_t i = 1; i < obj.sections.size(); ++i) {
                InputSection& in = obj.sections[i];
                if (!in.merged || &link.merge.groups[size_t(in.merge_group)] != &mg) continue;
                auto it = sizes.find({int(o), int(i)});
                // A section whose texts are all owned elsewhere or folded away shrinks to 0. The
                // zero fill below also covers alignment gaps between entries.
                in.size = it == sizes.end() ? 0 : it->second;
                in.merged_data.assign(in.size, 0);
            }
        }
        for (MergeEntry& me : mg.entries) {
            if (!me.kept) continue;
            InputSection& in = objects[size_t(me.owner_object)].sections[size_t(me.owner_section)];
            std::memcpy(in.merged_data.data() + me.index, me.text.data(), me.text.size());
        }
    }
}

}  // namespace

// Groups by output section and skips sections that are not live, so both must be decided before
// this runs.
void mergeSections(LinkContext& link) { merge(link, false); }

void mergeDebugStrings(LinkContext& link) { merge(link, true); }

// Translates an offset in an input section to where its bytes ended up, which may be a section of
// another object. Callers must use the returned object and section together with the offset.
// Sections that were not merged map to themselves.
uint32_t mergedOffset(const LinkContext& link, int object, int section, uint32_t offset, int& new_object,
                      int& new_section) {
    new_object = object;
    new_section = section;
    const InputSection& in = link.inputs.objects[size_t(object)].sections[size_t(section)];
    if (!in.merged) return offset;
    const MergeGroup& mg = link.merge.groups[size_t(in.merge_group)];
    // Pieces are in offset order.
    auto it = std::upper_bound(in.pieces.begin(), in.pieces.end(), offset,
                               [](uint32_t value, const MergePiece& p) { return value < p.offset; });
    // The first piece starts at 0, so this happens only when there are no pieces.
    if (it == in.pieces.begin()) return offset;
    --it;
    // Pieces leave no gaps, so only offsets beyond the last piece get here. They map to the end of
    // the same section at its reduced size.
    if (offset >= it->offset + it->length) return in.size;  // past the end, as ld
    const MergeEntry& e = mg.entries[size_t(it->entry)];
    new_object = e.owner_object;
    new_section = e.owner_section;
    // The distance into the piece is kept, so a reference into the middle of a string still works:
    // with pieces at 0 and 3, offset 4 becomes the second entry's index plus 1. Folded strings
    // need no special case, as their owner and index already point into the longer string.
    return e.index + (offset - it->offset);
}

}  // namespace elf
