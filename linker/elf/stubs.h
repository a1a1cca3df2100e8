// Linker stubs of the devices whose flash passes 128 KB (avr6, avrxmega6, avrxmega7): GNU ld
// puts a `jmp` in .trampolines for every gs() target, in the order of its stub hash table,
// whose keys are bfd's section ids. This file models those ids and that order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "linker/elf/object_reader.h"

// The hash of bfd's tables (bfd_hash_hash): ld's symbol and stub tables are walked in its
// bucket order, which decides where common symbols and stubs land.
uint64_t bfdHash(const std::string& name);

namespace elf {

// bfd numbers sections across the whole link; ld's stub section is made first (0x10) and the
// absolute section has the fixed id 2.
constexpr uint32_t STUB_SECTION_ID = 0x10;
constexpr uint32_t ABS_SECTION_ID = 2;

// The ids bfd gives the sections of `object` when ld opens it, from `next` on, by section
// index; 0 for a header that makes no section (the null entry, the symbol table and its
// strings, the section names, a relocation section attached to its target). Returns the
// next free id.
uint32_t assignSectionIds(const Object& object, uint32_t next, std::vector<uint32_t>& ids);

// Whether ld merges the stabs of `object` (a non-empty .stab of whole entries and its
// .stabstr without relocations): the first object loaded that has them makes the link's
// merged .stabstr, which takes the next id after that object's own.
bool mergesStabs(const Object& object);

// Whether `object` holds LTO code (besides its own: slim LTO objects are refused), which
// the LTO plugin would claim.
bool hasLtoCode(const Object& object);

// ld's stub hash table: 4051 buckets by the hash of the stub's name, newest first within a
// bucket, walked bucket by bucket to lay out the stubs.
class StubTable {
public:
    // Beyond this many entries ld's table would grow and reorder.
    static constexpr size_t CAPACITY = 4051 * 3 / 4;

    // The stub of a gs() target in the section with id `section_id` at `offset` (addend
    // included): its index in the order of adding, and whether it is new.
    std::pair<size_t, bool> add(uint32_t section_id, uint32_t offset);
    size_t size() const { return buckets_.size(); }
    // Each stub's slot in .trampolines, by adding index.
    std::vector<uint32_t> slots() const;

private:
    std::unordered_map<uint64_t, size_t> index_;
    std::vector<uint32_t> buckets_;  // by adding index
};

// The jmp of a stub to byte address `target` (even), as it lies in flash.
void encodeStubJump(uint32_t target, uint8_t out[4]);

}  // namespace elf
