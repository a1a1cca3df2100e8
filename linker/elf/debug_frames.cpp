// .debug_frame through the Code Compressor (see debug_frames.h). The section is read entry by
// entry and written again: the common entries (CIEs) as they were, each function's (FDE) with
// its bounds and row places moved, then one common entry and a description per mini procedure.
//
// A row that follows its code stays true: a place replaced by a call holds no row of its own
// after its first word, and what its words did to the stack they undo (the compressor takes
// only such places), so the rows inside it, which the map sends behind the call, add up there
// to the state after the place, as in the old code. Two cases are approximations: a place
// whose immediates the strong mode hoisted ahead of its call has its rows described from the
// place's first word; a place sent to another function's copy of the same tail runs under
// that function's rows there, which for avr-gcc's (they describe no epilogue) are as true as
// in any epilogue.
#include "linker/elf/debug_frames.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "linker/common/avr_transfer.h"
#include "linker/elf/debug_remap.h"
#include "linker/elf/dwarf_cursor.h"

namespace elf {

namespace {

struct BadFrames : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Frames read past their entry's end: an entry that ends inside its fields.
struct Cursor : DwarfCursor<BadFrames> {
    Cursor(const std::vector<uint8_t>& bytes, size_t at, size_t end)
        : DwarfCursor<BadFrames>{bytes, at, end, "an entry that ends inside its fields"} {}
};

constexpr uint32_t CIE_ID = 0xFFFFFFFFu;
constexpr uint8_t CFA_NOP = 0x00, CFA_DEF_CFA = 0x0c, CFA_DEF_CFA_OFFSET = 0x0e, CFA_OFFSET = 0x80;
constexpr uint8_t SP_REGISTER = 32, RETURN_REGISTER = 36;  // avr-gcc's DWARF numbers

struct Cie {
    uint64_t code_align = 1;
    uint8_t address_size = 4;
    // The return address's bytes where its initial rules are avr-gcc's (CFA = SP + n, the return
    // address at CFA - (n - 1)); 0 for other rules.
    uint32_t return_bytes = 0;
};

Cie readCie(Cursor c) {
    Cie cie;
    const uint8_t version = c.u8();
    if (version != 1 && version != 3 && version != 4) throw BadFrames("a CIE of version " + std::to_string(version));
    if (c.u8() != 0) throw BadFrames("a CIE with an augmentation");
    if (version == 4) {
        cie.address_size = c.u8();
        if (c.u8() != 0 || (cie.address_size != 4 && cie.address_size != 2))
            throw BadFrames("a CIE with other than 2- or 4-byte addresses");
    }
    cie.code_align = c.uleb();
    const int64_t data_align = c.sleb();
    const uint64_t return_register = version == 1 ? c.u8() : c.uleb();
    if (cie.code_align == 0) throw BadFrames("a CIE with a code alignment of 0");
    // avr-gcc's: def_cfa r32 ofs n; offset r36 at cfa-(n-1), the data alignment -1.
    if (data_align == -1 && return_register == RETURN_REGISTER && c.end - c.at >= 5 && c.bytes[c.at] == CFA_DEF_CFA &&
        c.bytes[c.at + 1] == SP_REGISTER && (c.bytes[c.at + 2] == 2 || c.bytes[c.at + 2] == 3) &&
        c.bytes[c.at + 3] == (CFA_OFFSET | RETURN_REGISTER) && c.bytes[c.at + 4] == c.bytes[c.at + 2] - 1)
        cie.return_bytes = c.bytes[c.at + 2];
    return cie;
}

// One call frame instruction: an advance of the location (factored), a set_loc, a nop, or a
// rule, which is copied as it is.
struct Instruction {
    enum Kind { ADVANCE, SET_LOC, NOP, RULE } kind = RULE;
    uint64_t value = 0;
    size_t begin = 0, end = 0;
};

Instruction nextInstruction(Cursor& c, uint8_t address_size) {
    Instruction in;
    in.begin = c.at;
    const uint8_t op = c.u8();
    if (op >> 6 == 1) {
        in.kind = Instruction::ADVANCE;
        in.value = op & 0x3F;
    } else if (op >> 6 == 2) {
        c.uleb();
    } else if (op >> 6 == 0) {
        switch (op) {
        case 0x00: in.kind = Instruction::NOP; break;
        case 0x01: in.kind = Instruction::SET_LOC, in.value = c.fixed(address_size); break;
        case 0x02: in.kind = Instruction::ADVANCE, in.value = c.u8(); break;
        case 0x03: in.kind = Instruction::ADVANCE, in.value = c.fixed(2); break;
        case 0x04: in.kind = Instruction::ADVANCE, in.value = c.fixed(4); break;
        case 0x05: case 0x09: case 0x0c: case 0x14: case 0x2f: c.uleb(), c.uleb(); break;
        case 0x06: case 0x07: case 0x08: case 0x0d: case 0x0e: case 0x2e: c.uleb(); break;
        case 0x0a: case 0x0b: break;
        case 0x0f: c.skip(c.uleb()); break;
        case 0x10: case 0x16: c.uleb(), c.skip(c.uleb()); break;
        case 0x11: case 0x12: case 0x15: c.uleb(), c.sleb(); break;
        case 0x13: c.sleb(); break;
        default: throw BadFrames("a call frame instruction this link does not know (" + std::to_string(op) + ")");
        }
    }
    in.end = c.at;
    return in;
}

void appendFixed(std::vector<uint8_t>& b, uint32_t v, size_t n) {
    for (size_t k = 0; k < n; ++k) b.push_back(k < 4 ? uint8_t(v >> (8 * k)) : 0);
}
void appendUleb(std::vector<uint8_t>& b, uint64_t v) {
    do {
        const uint8_t byte = v & 0x7F;
        v >>= 7;
        b.push_back(v ? byte | 0x80 : byte);
    } while (v);
}

void appendAdvance(std::vector<uint8_t>& b, uint64_t factored) {
    if (factored == 0) return;
    if (factored < 0x40) {
        b.push_back(uint8_t(0x40 | factored));
    } else if (factored <= 0xFF) {
        b.push_back(0x02), b.push_back(uint8_t(factored));
    } else if (factored <= 0xFFFF) {
        b.push_back(0x03), appendFixed(b, uint32_t(factored), 2);
    } else {
        b.push_back(0x04), appendFixed(b, uint32_t(factored), 4);
    }
}

// An entry's bytes from its length on: the length set, padded with nops to 4 bytes.
void finishEntry(std::vector<uint8_t>& entry) {
    while (entry.size() % 4) entry.push_back(CFA_NOP);
    const uint32_t length = uint32_t(entry.size() - 4);
    for (int k = 0; k < 4; ++k) entry[size_t(k)] = uint8_t(length >> (8 * k));
}

// The FDE's instructions for its code as compressed, appended to out; false, with why, where a
// row cannot follow its code.
bool moveRows(const CodeMove& move, const Cie& cie, Cursor c, uint32_t old_start, uint32_t old_end,
              uint32_t new_start, uint32_t new_end, std::vector<uint8_t>& out, std::string& why) {
    uint64_t location = old_start, described = old_start;
    uint32_t placed = new_start;
    while (c.at < c.end) {
        const Instruction in = nextInstruction(c, cie.address_size);
        if (in.kind == Instruction::ADVANCE) location += in.value * cie.code_align;
        if (in.kind == Instruction::SET_LOC) location = in.value;
        if (in.kind != Instruction::RULE) continue;
        if (location >= old_end) break;  // rows past the function apply to nothing
        if (location != described) {
            uint32_t now = 0;
            if (location < old_start || !movedCodeAddress(move, uint32_t(location), now)) {
                why = "a row inside an instruction";
                return false;
            }
            if (now < placed) {
                why = "a row that now precedes the one before it";
                return false;
            }
            if (now > new_end) {
                why = "a row past the function's new end";
                return false;
            }
            if ((now - placed) % cie.code_align) {
                why = "a row off the code alignment";
                return false;
            }
            appendAdvance(out, (now - placed) / cie.code_align);
            placed = now;
            described = location;
        }
        out.insert(out.end(), c.bytes.begin() + ptrdiff_t(in.begin), c.bytes.begin() + ptrdiff_t(in.end));
    }
    return true;
}

bool isPush(uint16_t w) { return (w & 0xFE0F) == 0x920F; }
bool isPop(uint16_t w) { return (w & 0xFE0F) == 0x900F; }

// A mini procedure's rules after the common entry's (CFA = SP + the return address's bytes):
// it runs with its caller's stack and the return address pushed, and moves the stack pointer
// only by its own pushes and pops, which it undoes before it returns or jumps on (the
// compressor takes no place that reads or writes SP). Its words are followed in order, as the
// compressor counted them. False for a procedure that pops what it did not push.
bool miniProcedureRows(const MovedCode& code, const CodeMove::Procedure& p, uint32_t return_bytes,
                       std::vector<uint8_t>& out) {
    if (p.start < code.base || p.end - code.base > code.bytes.size()) return false;
    int64_t depth = 0;
    uint32_t placed = p.start;
    for (uint32_t a = p.start; a + 1 < p.end;) {
        const size_t at = a - code.base;
        const uint16_t w = uint16_t(code.bytes[at] | code.bytes[at + 1] << 8);
        a += avr::isTwoWord(w) ? 4 : 2;
        const int step = isPush(w) ? 1 : isPop(w) ? -1 : 0;
        if (!step) continue;
        depth += step;
        if (depth < 0) return false;
        if (a >= p.end) break;
        appendAdvance(out, (a - placed) / 2);
        out.push_back(CFA_DEF_CFA_OFFSET);
        appendUleb(out, uint64_t(return_bytes + depth));
        placed = a;
    }
    return true;
}

// Where the share of the code from an old address on begins now: the old order kept, so a
// function's bounds take in its calls of mini procedures and its jumps to shared tails, and
// the functions still tile the code.
bool movedExtent(const CodeMove& move, uint32_t old_address, uint32_t& moved) {
    if (move.extent_address.empty() || old_address < move.start || old_address > move.end)
        return movedCodeAddress(move, old_address, moved);
    if (old_address % 2) return false;
    const size_t word = (old_address - move.start) / 2;
    moved = word < move.extent_address.size() ? move.extent_address[word] : move.main_end;
    return true;
}

struct Entry {
    size_t old_offset;
    std::vector<uint8_t> bytes;  // from its length on
    bool cie = false;
    uint32_t cie_old = 0;  // an FDE's CIE, by its old offset
};

}  // namespace

bool remapFrames(const CodeMove& move, const MovedCode& code, std::vector<uint8_t>& frames) {
    std::vector<Entry> entries;
    std::map<uint32_t, Cie> cies;
    uint32_t return_bytes = 0;
    try {
        for (size_t at = 0; at < frames.size();) {
            Cursor c{frames, at, frames.size()};
            const uint32_t length = c.fixed(4);
            if (length >= 0xFFFFFFF0u) throw BadFrames("an entry in the 64-bit format");
            if (length < 4) throw BadFrames("an entry shorter than its header");
            if (c.end - c.at < length) throw BadFrames("an entry longer than its section");
            const size_t end = c.at + length;
            c.end = end;
            const uint32_t id = c.fixed(4);
            Entry entry{at, {}, id == CIE_ID, id};
            if (entry.cie) {
                const Cie cie = readCie(c);
                if (!return_bytes) return_bytes = cie.return_bytes;
                cies.emplace(uint32_t(at), cie);
                entry.bytes.assign(frames.begin() + ptrdiff_t(at), frames.begin() + ptrdiff_t(end));
                entries.push_back(std::move(entry));
                at = end;
                continue;
            }
            auto found = cies.find(id);
            if (found == cies.end()) throw BadFrames("an FDE whose CIE does not precede it");
            const Cie& cie = found->second;
            const uint32_t old_start = c.fixed(cie.address_size);
            const uint32_t old_end = old_start + c.fixed(cie.address_size);
            uint32_t new_start = 0, new_end = 0;
            std::string why;
            entry.bytes.assign(8, 0);
            if (!movedExtent(move, old_start, new_start) || !movedExtent(move, old_end, new_end) ||
                new_end < new_start) {
                why = "its bounds lie inside instructions";
            } else {
                appendFixed(entry.bytes, new_start, cie.address_size);
                appendFixed(entry.bytes, new_end - new_start, cie.address_size);
                moveRows(move, cie, c, old_start, old_end, new_start, new_end, entry.bytes, why);
            }
            if (!why.empty()) {
                std::fprintf(stderr, "Call frame information of the code at 0x%x left out of the executable: the "
                                     "Code Compressor moved the code it describes (%s).\n", old_start, why.c_str());
            } else {
                finishEntry(entry.bytes);
                entries.push_back(std::move(entry));
            }
            at = end;
        }
    } catch (const BadFrames& bad) {
        std::fprintf(stderr, "Debugging section .debug_frame left out of the executable: the Code Compressor moved "
                             "the code it describes, and its call frames cannot be moved with it (%s).\n", bad.what());
        return false;
    }
    // The mini procedures' common entry: avr-gcc's, which their callers' entries use.
    if (!move.procedures.empty() && return_bytes) {
        Entry cie{frames.size(), {0, 0, 0, 0}, true, 0};
        appendFixed(cie.bytes, CIE_ID, 4);
        cie.bytes.insert(cie.bytes.end(), {1, 0, 2, 0x7F, RETURN_REGISTER, CFA_DEF_CFA, SP_REGISTER,
                                           uint8_t(return_bytes), CFA_OFFSET | RETURN_REGISTER,
                                           uint8_t(return_bytes - 1)});
        finishEntry(cie.bytes);
        entries.push_back(std::move(cie));
        for (const CodeMove::Procedure& p : move.procedures) {
            Entry fde{frames.size(), std::vector<uint8_t>(8, 0), false, uint32_t(frames.size())};
            appendFixed(fde.bytes, p.start, 4);
            appendFixed(fde.bytes, p.end - p.start, 4);
            if (!miniProcedureRows(code, p, return_bytes, fde.bytes)) {
                std::fprintf(stderr, "Call frame information of the code at 0x%x left out of the executable: it "
                                     "pops what it did not push.\n", p.start);
                continue;
            }
            finishEntry(fde.bytes);
            entries.push_back(std::move(fde));
        }
    }
    // Laid out again: each FDE names its CIE's new offset.
    std::map<size_t, uint32_t> new_offset;
    std::vector<uint8_t> out;
    for (const Entry& e : entries) {
        if (e.cie) new_offset[e.old_offset] = uint32_t(out.size());
        const size_t at = out.size();
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        if (!e.cie) {
            const uint32_t cie = new_offset.at(e.cie_old);
            for (int k = 0; k < 4; ++k) out[at + 4 + size_t(k)] = uint8_t(cie >> (8 * k));
        }
    }
    frames = std::move(out);
    return true;
}

}  // namespace elf
