// Linker relaxation of the ELF link (see relax.h). The rules, their order and their quirks
// are GNU ld 2.26's, so that the image is the one ld makes: ld sizes the sections again and
// again (a trip), relaxing each input section as its turn comes, the sections before it
// already at this trip's places and those after it still at the last trip's.
#include "linker/elf/relax.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "linker/elf/debug_outputs.h"
#include "linker/elf/debug_sections.h"
#include "linker/elf/layout.h"
#include "linker/elf/relocate.h"
#include "linker/elf/script_link.h"
#include "linker/elf/stub_section.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

constexpr uint32_t EF_AVR_LINKRELAX_PREPARED = 0x80;
constexpr uint16_t RET = 0x9508;

// The assembler's records of .org and .align directives (.avr.prop), which relaxation keeps.
enum RecordType : uint8_t { RECORD_ORG, RECORD_ORG_AND_FILL, RECORD_ALIGN, RECORD_ALIGN_AND_FILL };

struct PropertyRecord {
    uint32_t offset = 0;  // in its section
    uint8_t type = RECORD_ORG;
    uint32_t align_power = 0;
    uint32_t fill = 0;
    uint32_t preceding_deleted = 0;  // bytes deleted before it since it last moved
};

struct ObjectState {
    // ld changes an object's local symbols only once it holds them in memory: after a call
    // of it was shortened, or when it read them for the stubs, --gc-sections or .avr.prop.
    bool locals_held = false;
    std::vector<int> copy;  // by section: index into LinkContext::rewritten, -1 for the input's bytes
    std::vector<std::vector<PropertyRecord>> records;  // by section, by offset
    // By section, made when the object first deletes bytes: its relocations against the
    // section's local symbols (section, index), and the symbols defined there (local ones
    // below first_global, global ones above).
    bool indexed = false;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> relocs_into;
    std::vector<std::vector<uint32_t>> symbols_in;
};

struct Relaxer {
    LinkContext& link;
    std::vector<ObjectState> objects;
    uint32_t wrap = 0x10000000;  // ld's flash size for rjmp's wrap-around (none by default)
    bool call_ret = true;
    std::vector<bool> stub_needed;  // by the stub table's adding index
    // By object and section: where ld has a debugging input in its output section (the
    // sections' addresses are 0), strings merged; NO_DEBUG_OFFSET for the others.
    std::vector<std::vector<uint32_t>> debug_offsets;
};

constexpr uint32_t NO_DEBUG_OFFSET = 0xFFFFFFFFu;

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The global of the object's symbol k when the object defines it in one of its sections.
const Global* globalIn(const LinkContext& link, const InputObject& obj, uint32_t k) {
    if (k >= obj.globals.size() || obj.globals[k] < 0) return nullptr;
    const Global& g = link.symbols.globals[size_t(obj.globals[k])];
    return g.state == DEFINED && g.object == obj.number && g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE ? &g : nullptr;
}

// The object's state with its index by section (ObjectState), made on first use.
ObjectState& indexed(Relaxer& r, size_t o) {
    ObjectState& state = r.objects[o];
    if (state.indexed) return state;
    state.indexed = true;
    const InputObject& obj = r.link.inputs.objects[o];
    const size_t count = obj.elf.sections.size();
    state.relocs_into.resize(count);
    state.symbols_in.resize(count);
    for (size_t j = 1; j < obj.elf.relocations.size(); ++j)
        for (size_t k = 0; k < obj.elf.relocations[j].size(); ++k) {
            const uint32_t symbol = obj.elf.relocations[j][k].symbol;
            if (symbol >= obj.elf.first_global || symbol >= obj.elf.symbols.size()) continue;
            const uint32_t shndx = obj.elf.symbols[symbol].shndx;
            if (shndx < count) state.relocs_into[shndx].emplace_back(uint32_t(j), uint32_t(k));
        }
    for (uint32_t k = 0; k < obj.elf.symbols.size(); ++k) {
        uint32_t shndx = obj.elf.symbols[k].shndx;
        if (k >= obj.elf.first_global) {
            const Global* g = globalIn(r.link, obj, k);
            shndx = g ? g->shndx : 0;
        }
        if (shndx != 0 && shndx < count) state.symbols_in[shndx].push_back(k);
    }
    return state;
}

bool placed(const InputSection& in) { return in.out >= 0 && in.live && !in.discarded; }

// Where a section of an object lies now; 0 for one not in the output (ld's absolute section).
uint32_t base(const LinkContext& link, const InputObject& obj, uint32_t shndx) {
    if (shndx == 0 || shndx >= obj.sections.size()) return 0;
    const InputSection& in = obj.sections[shndx];
    if (in.out < 0) return 0;
    return link.layout.outs[size_t(in.out)].vma + in.offset;
}

// Section i's bytes, copied once into the link's rewritten sections so that they can change.
uint8_t* writable(Relaxer& r, size_t o, size_t i) {
    InputObject& obj = r.link.inputs.objects[o];
    elf::Section& s = obj.elf.sections[i];
    int& copy = r.objects[o].copy[i];
    if (copy < 0) {
        std::vector<uint8_t>& bytes = r.link.rewritten.emplace_back(s.size, 0);
        if (s.data && s.size) std::memcpy(bytes.data(), s.data, s.size);
        copy = int(r.link.rewritten.size() - 1);
        s.data = bytes.data();
    }
    return r.link.rewritten[size_t(copy)].data();
}

// The value of a relocation's symbol as ld's relaxation reads it (without the addend); false
// for a global that is not defined (ld leaves that to the relocation).
bool symbolValue(const LinkContext& link, const InputObject& obj, uint32_t index, uint64_t& value) {
    if (index >= obj.elf.symbols.size()) return false;
    if (index < obj.elf.first_global) {
        const elf::Symbol& sym = obj.elf.symbols[index];
        value = sym.value + base(link, obj, sym.shndx);
        return true;
    }
    if (obj.globals[index] < 0) return false;
    const Global& g = link.symbols.globals[size_t(obj.globals[index])];
    if (g.state == SCRIPT) {
        value = g.address;
        return true;
    }
    if (g.state != DEFINED) return false;
    value = g.value;
    if (g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE) value += base(link, link.inputs.objects[size_t(g.object)], g.shndx);
    return true;
}

// ld's distance of a jump within a flash of `wrap` bytes.
int32_t wrappedDistance(uint32_t distance, uint32_t wrap) {
    int32_t d = int32_t(distance & (wrap - 1));
    if (d > int32_t(wrap >> 1)) d -= int32_t(wrap);
    return d;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(value));
    return text;
}

std::string where(const InputObject& obj, size_t i, uint32_t offset) {
    return obj.elf.name + ": section " + obj.elf.sections[i].name + "+" + hex(offset);
}

// A difference of two labels (the relocation's symbol the second) that spans the deleted
// bytes shrinks with the code, its addend too when the second label lies behind them.
void adjustDifference(Relaxer& r, size_t o, size_t j, Rela& rel, uint64_t symval, uint64_t shrunk, uint32_t count) {
    InputObject& obj = r.link.inputs.objects[o];
    const elf::Section& s = obj.elf.sections[j];
    const uint32_t width = relocWidth(rel.type);
    if (s.type == SHT_NOBITS || rel.offset > s.size || s.size - rel.offset < width) return;
    uint8_t* p = writable(r, o, j) + rel.offset;
    const int64_t x = width == 1 ? int64_t(int8_t(p[0]))
                    : width == 2 ? int64_t(int16_t(word(p)))
                                 : int64_t(int32_t(uint32_t(word(p) | uint32_t(word(p + 2)) << 16)));
    const uint64_t second = symval + uint64_t(int64_t(rel.addend));
    const uint64_t first = second - uint64_t(x);
    const uint64_t start = std::min(first, second), end = std::max(first, second);
    if (shrunk < start || shrunk >= end) return;
    const int64_t diff = x < 0 ? x + count : x - count;
    if (second > shrunk) rel.addend -= int32_t(count);
    for (uint32_t k = 0; k < width; ++k) p[k] = uint8_t(uint64_t(diff) >> (8 * k));
}

// Deletes `count` bytes at `addr` of section i, which lies at `at`: up to the next property
// record (which then keeps its place, the gap before it filled) or the end, moving what lies
// between; `shrinks_insn` when they are the tail of an instruction just shortened.
void deleteBytes(Relaxer& r, size_t o, size_t i, uint32_t at, uint32_t addr, uint32_t count, bool shrinks_insn) {
    LinkContext& link = r.link;
    InputObject& obj = link.inputs.objects[o];
    elf::Section& s = obj.elf.sections[i];
    uint8_t* data = writable(r, o, i);
    uint32_t toaddr = s.size;
    PropertyRecord* record = nullptr;
    for (PropertyRecord& rec : r.objects[o].records[i])
        if (rec.offset >= addr + count) {
            record = &rec;
            toaddr = rec.offset;
            break;
        }
    bool shrunk_any = false, padded = false;
    if (toaddr > addr + count) {
        std::memmove(data + addr, data + addr + count, toaddr - addr - count);
        shrunk_any = true;
    }
    if (!record) {
        s.size -= count;
        obj.sections[i].size = s.size;
        shrunk_any = true;
    } else {
        uint32_t fill = 0;
        if (record->type == RECORD_ORG_AND_FILL || record->type == RECORD_ALIGN_AND_FILL) fill = record->fill;
        if (record->type == RECORD_ALIGN || record->type == RECORD_ALIGN_AND_FILL) record->preceding_deleted += count;
        std::memset(data + toaddr - count, int(uint8_t(fill)), count);
        padded = true;
    }
    if (!shrunk_any) return;
    for (Rela& rel : obj.elf.relocations[i])
        if (rel.offset > addr && rel.offset < toaddr) rel.offset -= count;

    // A relocation against a local symbol of this section before the deleted bytes whose
    // addend reaches behind them (below the boundary), in any section of the object.
    const uint64_t shrunk = uint64_t(at) + addr - (shrinks_insn ? count : 0);
    const uint64_t boundary = uint64_t(at) + toaddr;
    ObjectState& state = indexed(r, o);
    for (const auto& [j, k] : state.relocs_into[i]) {
        Rela& rel = obj.elf.relocations[j][k];
        const uint64_t symval = uint64_t(obj.elf.symbols[rel.symbol].value) + at;
        if (rel.type == R_AVR_DIFF8 || rel.type == R_AVR_DIFF16 || rel.type == R_AVR_DIFF32) {
            adjustDifference(r, o, j, rel, symval, shrunk, count);
            continue;
        }
        const uint64_t value = symval + uint64_t(int64_t(rel.addend));
        if (symval <= shrunk && value > shrunk && value <= boundary) rel.addend -= int32_t(count);
    }

    // Symbols: an end before the boundary shrinks, one at a padded boundary grows, a start
    // behind the deleted bytes moves.
    auto adjust = [&](uint32_t& value, uint32_t& size) {
        const uint64_t start = value, end = uint64_t(value) + size;
        const bool moves = start > addr && (padded ? start < toaddr : start <= toaddr);
        if (start <= addr && end > addr && (padded ? end < toaddr : end <= toaddr)) size -= count;
        else if (moves && end >= toaddr && padded) size += count;
        if (moves) value -= count;
    };
    for (const uint32_t k : state.symbols_in[i]) {
        if (k < obj.elf.first_global) {
            if (state.locals_held) adjust(obj.elf.symbols[k].value, obj.elf.symbols[k].size);
        } else {
            Global& g = link.symbols.globals[size_t(obj.globals[k])];
            adjust(g.value, g.size);
        }
    }
}

// Whether the RET at `ret` (section offset) may go: no skip before the jump, no label at the
// RET and no relocation of the object against a local symbol that lands on it.
bool retDeletable(Relaxer& r, size_t o, size_t i, const uint8_t* data, uint32_t jump, uint32_t ret,
                  uint64_t ret_address) {
    const LinkContext& link = r.link;
    const InputObject& obj = link.inputs.objects[o];
    if (jump < 2) return false;
    const uint8_t lsb = data[jump - 2], msb = data[jump - 1];
    if (msb == 0x99 || msb == 0x9b) return false;                                  // sbic, sbis
    if ((msb & 0xfe) == 0xfc && (lsb & 0x08) == 0) return false;                   // sbrc
    if ((msb & 0xfe) == 0xfe && (lsb & 0x08) == 0) return false;                   // sbrs
    if ((msb & 0xfc) == 0x10) return false;                                        // cpse
    const ObjectState& state = indexed(r, o);
    for (const uint32_t k : state.symbols_in[i]) {
        if (k < obj.elf.first_global) {
            if (state.locals_held && obj.elf.symbols[k].value == ret) return false;
        } else if (link.symbols.globals[size_t(obj.globals[k])].value == ret) {
            return false;
        }
    }
    for (size_t j = 1; j < obj.elf.relocations.size(); ++j)
        for (const Rela& rel : obj.elf.relocations[j]) {
            if (rel.symbol >= obj.elf.first_global || rel.symbol >= obj.elf.symbols.size()) continue;
            const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
            const uint32_t debug = sym.shndx < r.debug_offsets[o].size() ? r.debug_offsets[o][sym.shndx] : NO_DEBUG_OFFSET;
            const uint64_t section = debug != NO_DEBUG_OFFSET ? debug : base(link, obj, sym.shndx);
            const uint64_t target = uint64_t(sym.value) + section + uint64_t(int64_t(rel.addend));
            if (target == ret_address) return false;
        }
    return true;
}

// Alignment records with enough bytes deleted before them move back by whole alignments.
bool moveAlignments(Relaxer& r, size_t o, size_t i, uint32_t at) {
    bool moved = false;
    auto& records = r.objects[o].records[i];
    for (size_t k = 0; k < records.size(); ++k) {
        PropertyRecord& rec = records[k];
        if (rec.type != RECORD_ALIGN && rec.type != RECORD_ALIGN_AND_FILL) continue;
        const uint32_t bytes = uint32_t(1) << rec.align_power;
        uint32_t count = 0;
        while (rec.preceding_deleted >= bytes) {
            rec.preceding_deleted -= bytes;
            count += bytes;
        }
        if (count == 0) continue;
        const uint32_t addr = rec.offset;
        rec.offset -= count;
        deleteBytes(r, o, i, at, addr - count, count, false);
        moved = true;
    }
    return moved;
}

// One input section's relaxation (ld's relax_section), the section at `at`; true when it changed.
bool relaxSection(Relaxer& r, size_t o, size_t i, uint32_t at) {
    LinkContext& link = r.link;
    InputObject& obj = link.inputs.objects[o];
    elf::Section& s = obj.elf.sections[i];
    auto& rels = obj.elf.relocations[i];
    if (rels.empty() || !(s.flags & SHF_EXECINSTR) || s.type == SHT_NOBITS) return false;
    if (!(obj.elf.flags & EF_AVR_LINKRELAX_PREPARED)) return false;
    // The vectors and jump tables keep their layout: a shortened call is followed by a NOP.
    const bool shrinkable = s.name != ".vectors" && s.name != ".jumptables";
    bool again = false;
    for (size_t k = 0; k < rels.size(); ++k) {
        Rela& rel = rels[k];
        if (rel.type != R_AVR_13_PCREL && rel.type != R_AVR_7_PCREL && rel.type != R_AVR_CALL) continue;
        uint64_t symval;
        if (!symbolValue(link, obj, rel.symbol, symval)) continue;
        if (rel.offset > s.size || s.size - rel.offset < relocWidth(rel.type)) continue;  // the relocation pass reports it
        uint8_t* data = writable(r, o, i);
        const uint64_t dot = uint64_t(at) + rel.offset;
        if (rel.type == R_AVR_CALL) {
            const uint32_t gap = uint32_t(symval + uint64_t(int64_t(rel.addend)) - dot);
            // An RJMP reaches -4096..4094 bytes from the word after it; a target after the
            // call comes 2 bytes closer when its second word goes.
            bool near = int32_t(gap) >= -4094 && int32_t(gap) <= (shrinkable ? 4098 : 4096);
            // Wrapping around, with ld's margin for the code that relaxation may still delete.
            const int32_t margin = 2 * (r.wrap > 0x4000 ? 900 : 600);
            const int32_t rgap = wrappedDistance(gap, r.wrap);
            if (rgap >= -4092 + margin && rgap <= 4094 - margin) near = true;
            if (near) {
                r.objects[o].locals_held = true;
                const uint8_t msb = data[rel.offset + 1] & 0x94, lsb = data[rel.offset] & 0x0e;
                if (msb != 0x94 || (lsb != 0x0e && lsb != 0x0c)) {
                    error(where(obj, i, rel.offset) + ": R_AVR_CALL on a word that is neither CALL nor JMP");
                    return false;
                }
                data[rel.offset] = 0x00;
                data[rel.offset + 1] = lsb == 0x0e ? 0xd0 : 0xc0;  // rcall, rjmp
                rel.type = R_AVR_13_PCREL;
                if (!shrinkable) {
                    data[rel.offset + 2] = data[rel.offset + 3] = 0;
                } else {
                    deleteBytes(r, o, i, at, rel.offset + 2, 2, true);
                    again = true;
                }
            }
        }
        // A call before a RET becomes a jump; a RET after a jump goes when nothing reaches it.
        const uint8_t msb = data[rel.offset + 1], lsb = data[rel.offset];
        const uint32_t off = rel.offset;
        auto nextWord = [&](uint32_t insn) { return off + insn + 1 < s.size ? word(data + off + insn) : uint16_t(0); };
        if ((msb & 0xf0) == 0xd0 && r.call_ret) {
            if (nextWord(2) == RET) {
                data[off + 1] = msb & 0xef;
                again = true;
            }
        } else if ((msb & 0xfe) == 0x94 && (lsb & 0x0e) == 0x0e && r.call_ret) {
            if (nextWord(4) == RET) {
                data[off] = lsb & 0xfd;
                again = true;
            }
        } else if ((msb & 0xf0) == 0xc0 || ((msb & 0xfe) == 0x94 && (lsb & 0x0e) == 0x0c)) {
            const uint32_t insn = (msb & 0xf0) == 0xc0 ? 2 : 4;
            if (nextWord(insn) == RET && retDeletable(r, o, i, data, off, off + insn, dot + insn)) {
                deleteBytes(r, o, i, at, off + insn, 2, true);
                again = true;
            }
        }
    }
    if (!again) again = moveAlignments(r, o, i, at);
    return again;
}

// ---- linker stubs ----

// ld's sizing of the stubs during relaxation: only the gs() targets beyond 128 KB of the
// code's start need one now; a target whose key changed gets a new entry of the table. True
// when the stub section's size changed.
bool resizeStubs(Relaxer& r) {
    LinkContext& link = r.link;
    LinkerStubs& stubs = link.stubs;
    auto& objects = link.inputs.objects;
    InputObject& stub_object = objects[size_t(stubs.object)];
    const uint32_t old_size = stub_object.sections[1].size;
    const uint64_t vector_base = link.layout.outs[OUT_TEXT].vma;
    for (;;) {
        bool added = false;
        r.stub_needed.assign(stubs.table.size(), false);
        for (size_t o = 0; o < objects.size(); ++o) {
            if (int(o) == stubs.object) continue;
            const InputObject& obj = objects[o];
            std::vector<uint32_t> order;
            for (uint32_t i = 1; i < obj.sections.size(); ++i)
                if (obj.section_ids[i] && !obj.elf.relocations[i].empty()) order.push_back(i);
            std::sort(order.begin(), order.end(),
                      [&](uint32_t a, uint32_t b) { return obj.section_ids[a] < obj.section_ids[b]; });
            for (uint32_t i : order) {
                if (!(obj.elf.sections[i].flags & SHF_ALLOC) || !placed(obj.sections[i])) continue;
                for (const Rela& rel : obj.elf.relocations[i]) {
                    if (rel.type != R_AVR_16_PM && rel.type != R_AVR_LO8_LDI_GS && rel.type != R_AVR_HI8_LDI_GS) continue;
                    if (rel.symbol >= obj.elf.symbols.size()) continue;
                    uint64_t destination;
                    const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
                    if (rel.symbol < obj.elf.first_global || obj.globals[rel.symbol] < 0) {
                        if (sym.shndx == 0 || sym.shndx >= obj.sections.size()) continue;
                        destination = (sym.type() == STT_SECTION ? 0 : sym.value) + base(link, obj, sym.shndx);
                    } else {
                        const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
                        if (g.state != DEFINED) continue;
                        destination = g.value;
                        if (g.shndx != SHN_ABS) destination += base(link, objects[size_t(g.object)], g.shndx);
                    }
                    destination += uint64_t(int64_t(rel.addend));
                    if (destination - vector_base < 0x20000) continue;
                    uint32_t id, value;
                    if (!stubKey(link, obj, rel.symbol, id, value)) continue;
                    const auto [index, fresh] = stubs.table.add(bfdSectionId(link, id), value + uint32_t(rel.addend));
                    if (fresh) {
                        stubs.targets.push_back({int(o), &rel});
                        r.stub_needed.push_back(false);
                        added = true;
                    }
                    r.stub_needed[index] = true;
                }
            }
        }
        if (!added) break;
    }
    if (stubs.table.size() > StubTable::CAPACITY) {
        error("more than " + std::to_string(StubTable::CAPACITY) + " linker stubs (gs() targets) are not supported");
        return false;
    }
    const uint32_t size = uint32_t(4 * std::count(r.stub_needed.begin(), r.stub_needed.end(), true));
    stub_object.elf.sections[1].size = size;
    stub_object.sections[1].size = size;
    return size != old_size;
}

// The needed stubs in the table's walk order, each jumping where its target lies now.
void buildNeededStubs(Relaxer& r) {
    LinkContext& link = r.link;
    LinkerStubs& stubs = link.stubs;
    const std::vector<uint32_t> slots = stubs.table.slots();
    std::vector<size_t> needed;
    for (size_t k = 0; k < slots.size(); ++k)
        if (k < r.stub_needed.size() && r.stub_needed[k]) needed.push_back(k);
    std::sort(needed.begin(), needed.end(), [&](size_t a, size_t b) { return slots[a] < slots[b]; });
    const uint32_t at = sectionAddress(link, stubs.object, 1);
    stubs.destinations.assign(needed.size(), 0);
    stubs.bytes.assign(4 * needed.size(), 0);
    stubs.for_destination.clear();
    for (size_t slot = 0; slot < needed.size(); ++slot) {
        const LinkerStubs::StubTarget& t = stubs.targets[needed[slot]];
        uint32_t target;
        bool weak;
        symbolAddress(link, link.inputs.objects[size_t(t.object)], t.rel->symbol, t.rel->addend, target, weak);
        if (target & 1) {
            char text[96];
            std::snprintf(text, sizeof text, "linker stub to the odd address 0x%x", unsigned(target));
            error(text);
        }
        stubs.destinations[slot] = target;
        encodeStubJump(target, &stubs.bytes[4 * slot]);
        stubs.for_destination.emplace(target, at + uint32_t(4 * slot));
    }
    link.inputs.objects[size_t(stubs.object)].elf.sections[1].data = stubs.bytes.data();
}

// ---- property records and checks ----

// The records of the object's .avr.prop, each to the section it names. A section ld cannot
// read is ignored, as ld ignores it; an alignment ld cannot compute is an error.
void loadRecords(Relaxer& r, size_t o) {
    LinkContext& link = r.link;
    InputObject& obj = link.inputs.objects[o];
    size_t p = 0;
    for (size_t i = 1; i < obj.elf.sections.size() && !p; ++i)
        if (obj.elf.sections[i].name == ".avr.prop") p = i;
    if (!p) return;
    const elf::Section& s = obj.elf.sections[p];
    if (!s.data || s.size < 4 || s.data[0] != 1) return;
    std::vector<Rela> rels = obj.elf.relocations[p];
    std::stable_sort(rels.begin(), rels.end(), [](const Rela& a, const Rela& b) { return a.offset < b.offset; });
    const uint32_t count = word(s.data + 2);
    auto get32 = [&](uint32_t at) { return uint32_t(word(s.data + at) | uint32_t(word(s.data + at + 2)) << 16); };
    struct Loaded {
        size_t object, section;
        PropertyRecord record;
    };
    std::vector<Loaded> loaded;
    uint32_t ptr = 4;
    size_t next_rel = 0;
    bool relocated = !rels.empty();
    for (uint32_t n = 0; n < count; ++n) {
        if (s.size - ptr < 5) return;
        Loaded entry{o, 0, {}};
        bool found = false;
        if (relocated) {
            while (next_rel < rels.size() && rels[next_rel].offset < ptr) ++next_rel;
            if (next_rel == rels.size()) {
                relocated = false;
            } else if (rels[next_rel].offset == ptr) {
                const Rela& rel = rels[next_rel];
                if (rel.symbol >= obj.elf.symbols.size()) return;
                const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
                if (rel.symbol < obj.elf.first_global) {
                    r.objects[o].locals_held = true;
                    entry.section = sym.shndx;
                    entry.record.offset = sym.value + uint32_t(rel.addend);
                } else if (obj.globals[rel.symbol] >= 0) {
                    const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
                    if (g.state == DEFINED && g.shndx != SHN_ABS) {
                        entry.object = size_t(g.object);
                        entry.section = g.shndx;
                        entry.record.offset = g.value + uint32_t(rel.addend);
                    }
                }
                found = true;
            }
        }
        const uint32_t address = get32(ptr);
        ptr += 4;
        if (!found) {
            for (size_t i = 1; i < obj.elf.sections.size() && !found; ++i) {
                const elf::Section& c = obj.elf.sections[i];
                if (address >= c.addr && address - c.addr < c.size) {
                    entry.section = i;
                    entry.record.offset = address - c.addr;
                    found = true;
                }
            }
            if (!found) return;
        }
        entry.record.type = s.data[ptr++];
        const uint32_t left = s.size - ptr;
        switch (entry.record.type) {
        case RECORD_ORG: break;
        case RECORD_ORG_AND_FILL:
            if (left < 4) return;
            entry.record.fill = get32(ptr);
            ptr += 4;
            break;
        case RECORD_ALIGN:
        case RECORD_ALIGN_AND_FILL:
            if (left < (entry.record.type == RECORD_ALIGN ? 4u : 8u)) return;
            entry.record.align_power = get32(ptr);
            if (entry.record.type == RECORD_ALIGN_AND_FILL) entry.record.fill = get32(ptr + 4);
            ptr += entry.record.type == RECORD_ALIGN ? 4 : 8;
            if (entry.record.align_power >= 32) {
                const InputObject& owner = link.inputs.objects[entry.object];
                const std::string aligned = entry.section < owner.elf.sections.size()
                                                ? owner.elf.sections[entry.section].name + "+" + hex(entry.record.offset)
                                                : std::string("an address outside any section");
                error(obj.elf.name + ": section .avr.prop: the alignment record for " + aligned + " asks for 2^" +
                      std::to_string(entry.record.align_power) + " bytes, which --relax cannot keep");
                return;
            }
            break;
        default: return;
        }
        loaded.push_back(entry);
    }
    for (const Loaded& entry : loaded) {
        const InputObject& owner = link.inputs.objects[entry.object];
        if (entry.section == 0 || entry.section >= owner.sections.size()) continue;  // no section of an object
        if (entry.record.offset > owner.elf.sections[entry.section].size) {
            error(obj.elf.name + ": section .avr.prop: a record for " + owner.elf.sections[entry.section].name + "+" +
                  hex(entry.record.offset) + ", past the section's end");
            return;
        }
        r.objects[entry.object].records[entry.section].push_back(entry.record);
    }
}

// A difference whose first label would lie outside the section of its second (the
// relocation's symbol) names labels of two sections: relaxation could not keep it true.
void checkDifferences(const Relaxer& r, size_t o) {
    const InputObject& obj = r.link.inputs.objects[o];
    for (size_t j = 1; j < obj.elf.relocations.size(); ++j) {
        const elf::Section& s = obj.elf.sections[j];
        for (const Rela& rel : obj.elf.relocations[j]) {
            if (rel.type != R_AVR_DIFF8 && rel.type != R_AVR_DIFF16 && rel.type != R_AVR_DIFF32) continue;
            const uint32_t width = relocWidth(rel.type);
            if (!s.data || rel.offset > s.size || s.size - rel.offset < width || rel.symbol >= obj.elf.symbols.size())
                continue;
            const uint8_t* p = s.data + rel.offset;
            const int64_t x = width == 1 ? int64_t(int8_t(p[0]))
                            : width == 2 ? int64_t(int16_t(word(p)))
                                         : int64_t(int32_t(uint32_t(word(p) | uint32_t(word(p + 2)) << 16)));
            const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
            uint32_t shndx = sym.shndx, value = sym.value;
            if (rel.symbol >= obj.elf.first_global && obj.globals[rel.symbol] >= 0) {
                const Global& g = r.link.symbols.globals[size_t(obj.globals[rel.symbol])];
                shndx = g.state == DEFINED && g.object == int(o) ? g.shndx : 0;
                value = g.value;
            }
            const int64_t second = int64_t(value) + rel.addend, first = second - x;
            const int64_t size = shndx != 0 && shndx < obj.sections.size() ? obj.elf.sections[shndx].size : -1;
            const bool inside = std::min(first, second) >= 0 && std::max(first, second) <= size;
            if (!inside) {
                const std::string addend = rel.addend ? "+" + hex(uint32_t(rel.addend)) : "";
                error(where(obj, j, rel.offset) + ": " + reloc_names[rel.type] + " against `" +
                      symbolName(r.link, obj, rel.symbol) + addend +
                      "': the labels of the difference lie in different sections, which --relax cannot keep");
            }
        }
    }
}

// The debugging inputs' places in their output sections, as the executable has them (see
// debug_sections.cpp): a relocation of DWARF against DWARF gives an offset there, which a RET's
// address may equal. Stripped, they are in no output section (ld's absolute section).
std::vector<std::vector<uint32_t>> debuggingOffsets(const LinkContext& link) {
    std::vector<std::vector<uint32_t>> offsets(link.inputs.objects.size());
    std::vector<uint32_t> size(debugOutputCount(), 0);
    for (const InputObject& obj : link.inputs.objects) {
        auto& mine = offsets[size_t(obj.number)];
        mine.assign(obj.sections.size(), NO_DEBUG_OFFSET);
        if (!writesDebugging(link)) continue;
        for (size_t i = 1; i < obj.elf.sections.size() && i < obj.sections.size(); ++i) {
            if (!writtenDwarfInput(link, obj, i)) continue;
            const elf::Section& s = obj.elf.sections[i];
            uint32_t& end = size[size_t(debugOutput(s.name))];
            end = alignUp(end, s.addralign ? s.addralign : 1);
            mine[i] = end;
            end += obj.sections[i].merged ? uint32_t(obj.sections[i].merged_data.size()) : uint32_t(s.size);
        }
    }
    return offsets;
}

// ---- the trips ----

// The layout again with the sections' new sizes, and the symbols that follow from it.
void layOutAgain(LinkContext& link) {
    for (OutputSection& out : link.layout.outs) out.inputs.clear();
    for (Global& g : link.symbols.globals)
        if (g.state == SCRIPT && g.script_out >= 0) g.state = UNDEFINED;
    if (scriptedLink(link)) assignScriptAddresses(link);
    else assignAddresses(link);
    setSymbolAddresses(link);
    defineCommandLineSymbols(link);
}

// One of ld's sizing passes: every input section relaxed in layout order and placed again at
// once, the shift of those before it applied.
bool trip(Relaxer& r) {
    LinkContext& link = r.link;
    bool again = false;
    for (const int os : link.layout.order) {
        OutputSection& out = link.layout.outs[size_t(os)];
        int64_t shift = 0;
        for (const auto& [o, i] : out.inputs) {
            if (i < 0) continue;
            InputObject& obj = link.inputs.objects[size_t(o)];
            InputSection& in = obj.sections[size_t(i)];
            const uint32_t old_offset = in.offset, old_size = in.size;
            const uint32_t at = out.vma + old_offset;
            if (link.stubs.enabled && o == link.stubs.object) again |= resizeStubs(r);
            else again |= relaxSection(r, size_t(o), size_t(i), at);
            if (anyErrors(r.link)) return false;
            const uint32_t align = std::max<uint32_t>(1, obj.elf.sections[size_t(i)].addralign);
            in.offset = alignUp(uint32_t(int64_t(old_offset) - shift), align);
            shift = int64_t(old_offset) + old_size - (int64_t(in.offset) + in.size);
        }
    }
    layOutAgain(link);
    return again;
}

}  // namespace

void relaxCode(LinkContext& link) {
    Relaxer r{link, {}, 0x10000000, link.options.call_ret_replacement, {}, debuggingOffsets(link)};
    if (const uint32_t wrap = pmemWrapAround(link)) r.wrap = wrap;
    auto& objects = link.inputs.objects;
    r.objects.resize(objects.size());
    for (size_t o = 0; o < objects.size(); ++o) {
        r.objects[o].copy.assign(objects[o].sections.size(), -1);
        r.objects[o].records.resize(objects[o].sections.size());
        // ld reads every object's local symbols for the stubs, and for --gc-sections.
        r.objects[o].locals_held = link.stubs.enabled || link.options.gc_sections;
    }
    for (size_t o = 0; o < objects.size(); ++o) {
        if (int(o) == link.stubs.object) continue;
        loadRecords(r, o);
        if (objects[o].elf.flags & EF_AVR_LINKRELAX_PREPARED) checkDifferences(r, o);
    }
    for (auto& state : r.objects)
        for (auto& records : state.records)
            std::stable_sort(records.begin(), records.end(), [](const PropertyRecord& a, const PropertyRecord& b) {
                return a.offset != b.offset ? a.offset < b.offset : a.type < b.type;
            });
    if (anyErrors(link)) return;
    // Before the first trip every gs() target has its stub, as the sizing before the layout gave.
    if (link.stubs.enabled) r.stub_needed.assign(link.stubs.table.size(), true);
    // A trip that asks for another deleted bytes or turned a call into a jump for good, or
    // resized the stubs: more trips than those changes allow means the stubs do not settle.
    size_t bound = 64;
    for (const InputObject& obj : objects)
        for (size_t i = 1; i < obj.sections.size(); ++i)
            if (obj.elf.sections[i].flags & SHF_EXECINSTR)
                bound += obj.elf.sections[i].size / 2 + 2 * obj.elf.relocations[i].size();
    for (size_t trips = 0; trip(r); ++trips)
        if (trips > bound) {
            error("--relax: the linker stubs' size does not settle");
            return;
        }
    if (link.stubs.enabled) buildNeededStubs(r);
}

}  // namespace elf
