// Section ids and stub order of GNU ld's avr linker stubs (see elfstubs.h).
#include "linker/elf/stubs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "linker/common/avr_transfer.h"

// Works modulo 2^64. The length is mixed in last, and bytes are taken unsigned so that those above
// 0x7F hash alike whatever the sign of char.
uint64_t bfdHash(const std::string& name) {
    uint64_t hash = 0;
    for (unsigned char c : name) {
        hash += c + (uint64_t(c) << 17);
        hash ^= hash >> 2;
    }
    const uint64_t len = name.size();
    hash += len + (len << 17);
    hash ^= hash >> 2;
    return hash;
}

namespace elf {

// A depth-first walk in header order that numbers a section once all it waits for is numbered.
// With .stabstr at index 4 and its .stab at 5, reaching 4 first puts 5 on top: .stab takes `next`
// and .stabstr the id after it.
uint32_t assignSectionIds(const Object& object, uint32_t next, std::vector<uint32_t>& ids) {
    const size_t count = object.sections.size();
    ids.assign(count, 0);
    const uint32_t strtab = object.symtab ? object.sections[object.symtab].link : 0;
    // bfd opens a string table only after the sections that link to it (a .stab before its
    // .stabstr), and a relocation section's target before the relocations.
    std::vector<std::vector<uint32_t>> linked_from;
    for (uint32_t i = 1; i < count; ++i) {
        const uint32_t link = object.sections[i].link;
        if (link == 0 || link >= count || link == i || object.sections[link].type != SHT_STRTAB) continue;
        if (linked_from.empty()) linked_from.resize(count);
        linked_from[link].push_back(i);
    }
    // `done` marks a section already handled, `waiting` one that has been on the stack. Waiting
    // but not done therefore means it is still there, which is how a cycle shows.
    std::vector<bool> done(count, false), waiting(count, false);
    std::vector<uint32_t> work;  // explicit stack: a crafted file must not recurse deeply
    for (uint32_t first = 1; first < count; ++first) {
        work.push_back(first);
        while (!work.empty()) {
            const uint32_t i = work.back();
            if (done[i]) {
                work.pop_back();
                continue;
            }
            waiting[i] = true;
            const Section& s = object.sections[i];
            // What must be opened before this one.
            uint32_t before = 0;
            bool pending = false;
            if (s.type == SHT_RELA && s.link == object.symtab && s.info != 0 && s.info < count && !done[s.info] &&
                object.sections[s.info].type != SHT_RELA && object.sections[s.info].type != SHT_REL) {
                before = s.info;
                pending = true;
            } else if (s.type == SHT_STRTAB && !linked_from.empty()) {
                for (uint32_t from : linked_from[i])
                    if (!done[from]) {
                        before = from;
                        pending = true;
                        break;
                    }
            }
            // A cycle of links (bfd refuses such a file) is cut where it closes.
            if (pending && !waiting[before]) {
                // Section i stays below on the stack and is examined again afterwards, since a
                // string table may have several sections to wait for.
                work.push_back(before);
                continue;
            }
            done[i] = true;
            work.pop_back();
            bool makes_section;
            switch (s.type) {
            case SHT_NULL:
            case SHT_SYMTAB:
            case SHT_SYMTAB_SHNDX: makes_section = false; break;
            case SHT_STRTAB: makes_section = i != object.shstrndx && i != strtab; break;
            case SHT_RELA:
            case SHT_REL:
                // Attached to its target unless it does not use the symbol table or points
                // at nothing a relocation can apply to.
                makes_section = !(s.link == object.symtab && object.symtab != 0 && s.info != 0 && s.info < count &&
                                  object.sections[s.info].type != SHT_RELA && object.sections[s.info].type != SHT_REL);
                break;
            default: makes_section = true; break;
            }
            // A header without a section keeps id 0 and uses up no number.
            if (makes_section) ids[i] = next++;
        }
    }
    return next;
}

bool mergesStabs(const Object& object) {
    const Section* strings = nullptr;
    uint32_t strings_index = 0;
    for (uint32_t i = 1; i < object.sections.size() && !strings; ++i)
        if (object.sections[i].name == ".stabstr") {
            strings = &object.sections[i];
            strings_index = i;
        }
    if (!strings || strings->size == 0 ||
        (strings_index < object.relocations.size() && !object.relocations[strings_index].empty()))
        return false;
    for (const Section& s : object.sections) {
        const std::string& n = s.name;
        // Accepts ".stab" itself, or ".stab." followed by a digit. ".stabstr" fails because its
        // sixth character is not a dot.
        const bool stab = n.compare(0, 5, ".stab") == 0 &&
                          (n.size() == 5 || (n.size() > 6 && n[5] == '.' && n[6] >= '0' && n[6] <= '9'));
        // A stab entry is 12 bytes, so any other remainder means a broken last entry.
        if (stab && !(s.flags & SHF_MERGE) && s.size != 0 && s.size % 12 == 0) return true;
    }
    return false;
}

bool hasLtoCode(const Object& object) {
    for (const Section& s : object.sections)
        if (s.name.compare(0, 16, ".gnu.lto_.symtab") == 0) return true;
    return false;
}

std::pair<size_t, bool> StubTable::add(uint32_t section_id, uint32_t offset) {
    // The id fills the upper half and the offset the lower, so different pairs cannot collide: id
    // 0x12 at 0x40 gives 0x1200000040. The hashed name of that pair is "00000012+00000040".
    const uint64_t key = uint64_t(section_id) << 32 | offset;
    // The size before the push is the index the new entry will have in `buckets_`. An existing key
    // keeps its old index.
    auto [it, fresh] = index_.emplace(key, buckets_.size());
    if (!fresh) return {it->second, false};
    char name[32];
    std::snprintf(name, sizeof name, "%08x+%08x", unsigned(section_id), unsigned(offset));
    buckets_.push_back(uint32_t(bfdHash(name) % 4051));
    return {buckets_.size() - 1, true};
}

// Sorts the adding indices into table order, then inverts that permutation. Buckets {7, 3, 7} sort
// as entries 1, 2, 0, so the result is {2, 0, 1}: entry 0 gets the last slot.
std::vector<uint32_t> StubTable::slots() const {
    std::vector<uint32_t> order(buckets_.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = uint32_t(k);
    // Bucket by bucket; within one, the newest entry first.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (buckets_[a] != buckets_[b]) return buckets_[a] < buckets_[b];
        return a > b;
    });
    std::vector<uint32_t> slot(order.size());
    for (size_t k = 0; k < order.size(); ++k) slot[order[k]] = uint32_t(k);
    return slot;
}

// JMP takes a word address, so byte address 0x20000 is encoded as 0x10000.
void encodeStubJump(uint32_t target, uint8_t out[4]) { avr::encodeLong(avr::JMP, target >> 1, out); }

}  // namespace elf
