// DWARF through the Code Compressor (see debug_remap.h). Every address of the code is looked
// up in the compressor's map; the line programs are decoded to rows and written again.
#include "linker/elf/debug_remap.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "linker/elf/dwarf_cursor.h"

namespace elf {

namespace {

// A malformed DWARF section: the whole of DWARF is left out.
struct BadDwarf : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Reader = DwarfCursor<BadDwarf>;

// Overwrites four existing bytes, low byte first; the caller makes sure that they exist.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}
// Overwrites an n-byte field, low byte first. Bytes past the fourth become zero, so an 8-byte
// field holds the value zero-extended, while a field of 1 or 2 bytes keeps just the low part.
void putFixed(std::vector<uint8_t>& b, size_t at, size_t n, uint32_t v) {
    for (size_t k = 0; k < n; ++k) b[at + k] = k < 4 ? uint8_t(v >> (8 * k)) : 0;
}
// Writes seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes
// AC 02. The test comes after the push so that 0 still takes one byte.
void appendUleb(std::vector<uint8_t>& b, uint64_t v) {
    do {
        uint8_t byte = v & 0x7F;
        v >>= 7;
        b.push_back(v ? byte | 0x80 : byte);
    } while (v);
}
// Stops once the remaining bits are pure sign and bit 6 of the last byte agrees with that sign. 64
// therefore needs two bytes, C0 00, because 40 alone would read back as -64, while -1 fits in 7F.
void appendSleb(std::vector<uint8_t>& b, int64_t v) {
    for (;;) {
        uint8_t byte = v & 0x7F;
        v >>= 7;
        const bool done = (v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40));
        b.push_back(done ? byte : byte | 0x80);
        if (done) return;
    }
}

// A unit's 32-bit length; the 64-bit format has no place on this target.
size_t unitEnd(Reader& r) {
    const uint32_t length = r.fixed(4);
    if (length >= 0xFFFFFFF0u) throw BadDwarf("a unit in the 64-bit format");
    if (r.end - r.at < length) throw BadDwarf("a unit longer than its section");
    return r.at + length;
}

// ---- line programs ----

struct LineRow {
    // The defaults are the registers' values at the start of a sequence. is_stmt is the exception:
    // both decoder and encoder set it from the program's header.
    uint32_t address = 0;
    uint64_t file = 1, line = 1, column = 0, isa = 0, discriminator = 0;
    bool is_stmt = false, basic_block = false, end_sequence = false, prologue_end = false, epilogue_begin = false;
};

// A decoded program. The offsets are positions in the whole section, and each entry of sequences
// ends with its end_sequence row, as decodeLineProgram refuses a program that stops without one.
struct LineProgram {
    size_t header_start = 0, program_start = 0, end = 0;
    uint16_t version = 0;
    uint8_t min_length = 1, default_is_stmt = 1, opcode_base = 1;
    int8_t line_base = 0;
    uint8_t line_range = 1;
    std::vector<uint8_t> argument_counts;
    std::vector<std::vector<LineRow>> sequences;
};

LineProgram decodeLineProgram(const std::vector<uint8_t>& bytes, size_t at) {
    Reader r{bytes, at, bytes.size()};
    LineProgram p;
    p.header_start = at;
    p.end = unitEnd(r);
    r.end = p.end;
    p.version = uint16_t(r.fixed(2));
    if (p.version < 2 || p.version > 4) throw BadDwarf("a line program of version " + std::to_string(p.version));
    const uint32_t header_length = r.fixed(4);
    if (p.end - r.at < header_length) throw BadDwarf("a line program header past its unit");
    // The directory and file tables lie between the fields read below and program_start. They are
    // never parsed: the reader jumps over them here and remapLines copies them as bytes, so file
    // numbers in the rows keep their meaning.
    p.program_start = r.at + header_length;
    p.min_length = r.u8();
    // Version 4 has this extra byte. With one operation per instruction, an address advance is a
    // plain multiple of min_length, which is what the arithmetic below assumes.
    if (p.version >= 4 && r.u8() != 1) throw BadDwarf("a line program for several operations per instruction");
    p.default_is_stmt = r.u8();
    p.line_base = int8_t(r.u8());
    p.line_range = r.u8();
    p.opcode_base = r.u8();
    if (p.line_range == 0 || p.opcode_base == 0) throw BadDwarf("a line program header with a zero field");
    // The count for opcode k is stored at index k - 1, as opcode 0 introduces the extended ones
    // and has no entry.
    for (int k = 1; k < p.opcode_base; ++k) p.argument_counts.push_back(r.u8());
    r.at = p.program_start;
    LineRow state;
    state.is_stmt = p.default_is_stmt;
    std::vector<LineRow> sequence;
    // Appends the current registers as a row, then clears those that describe a single row.
    // Address, file, line, column, is_stmt and isa carry on to the next.
    const auto emit = [&] {
        sequence.push_back(state);
        state.basic_block = state.prologue_end = state.epilogue_begin = false;
        state.discriminator = 0;
    };
    while (r.at < r.end) {
        const uint8_t op = r.u8();
        // A special opcode advances address and line together and emits a row. With opcode_base
        // 13, line_base -5 and line_range 14, opcode 75 gives 62: the address grows by 62 / 14 = 4
        // units of min_length and the line by -5 + 62 % 14 = 1. Testing this first also lets a
        // program with a small opcode_base use numbers such as 10 to 12 as special opcodes.
        if (op >= p.opcode_base) {
            const uint8_t adjusted = uint8_t(op - p.opcode_base);
            state.address += uint32_t(adjusted / p.line_range) * p.min_length;
            state.line = uint64_t(int64_t(state.line) + p.line_base + adjusted % p.line_range);
            emit();
            continue;
        }
        switch (op) {
        case 0: {
            const uint64_t length = r.uleb();
            // The length counts the sub-opcode byte, so zero would leave nothing to read.
            // Comparing against the remaining bytes avoids a sum that could overflow.
            if (length == 0 || r.end - r.at < length) throw BadDwarf("an extended line opcode past its program");
            const size_t next = r.at + size_t(length);
            const uint8_t sub = r.u8();
            if (sub == 1) {  // end_sequence
                state.end_sequence = true;
                emit();
                // The moved-from vector is cleared before reuse, and the registers go back to
                // their starting values, because the next sequence inherits nothing from this one.
                p.sequences.push_back(std::move(sequence));
                sequence.clear();
                state = LineRow{};
                state.is_stmt = p.default_is_stmt;
            } else if (sub == 2) {  // set_address
                // Five is the sub-opcode byte plus a 4-byte address.
                if (length != 5) throw BadDwarf("an address in a line program that is not 4 bytes");
                state.address = r.fixed(4);
            } else if (sub == 4) {  // set_discriminator
                state.discriminator = r.uleb();
            } else {
                // Other operations, define_file (3) among them, have no field in LineRow, so the
                // encoder would lose them silently. The whole of DWARF is given up instead.
                throw BadDwarf("an extended line opcode this link cannot carry over (" + std::to_string(sub) + ")");
            }
            // Continues at the operation's declared end, however many bytes its operand took.
            r.at = next;
            break;
        }
        case 1: emit(); break;
        case 2: state.address += uint32_t(r.uleb()) * p.min_length; break;
        case 3: state.line = uint64_t(int64_t(state.line) + r.sleb()); break;
        case 4: state.file = r.uleb(); break;
        case 5: state.column = r.uleb(); break;
        case 6: state.is_stmt = !state.is_stmt; break;
        case 7: state.basic_block = true; break;
        // Advances the address as special opcode 255 would, without touching the line or emitting
        // a row: with opcode_base 13 and line_range 14 that is 242 / 14 = 17 units.
        case 8: state.address += uint32_t((255 - p.opcode_base) / p.line_range) * p.min_length; break;
        // This operand is a byte count, so unlike the other advances it is not scaled by
        // min_length.
        case 9: state.address += r.fixed(2); break;
        case 10: state.prologue_end = true; break;
        case 11: state.epilogue_begin = true; break;
        case 12: state.isa = r.uleb(); break;
        default:
            // A standard opcode unknown here is stepped over by the operand count its header
            // declares. It leaves no trace in the rows, so it is not written again.
            for (uint8_t k = 0; k < p.argument_counts[op - 1u]; ++k) r.uleb();
        }
    }
    if (!sequence.empty()) throw BadDwarf("a line program that does not end its sequence");
    return p;
}

// The rows of a sequence at their new addresses: rows whose code went entirely give way to
// the row that follows at the same place; a row that moved below the one before (its code
// now shares another copy) goes, as that copy keeps its own lines.
std::vector<LineRow> movedSequence(const CodeMove& move, const std::vector<LineRow>& rows) {
    std::vector<LineRow> out;
    for (const LineRow& old : rows) {
        LineRow row = old;
        // An odd address inside the code has no new place, so its row is dropped. If that was the
        // end_sequence row, the final check discards the whole sequence.
        if (!movedCodeAddress(move, old.address, row.address)) continue;
        if (!out.empty() && row.address < out.back().address) {
            if (!row.end_sequence) continue;
            // The end row cannot be dropped like the others, since a sequence needs it, so it is
            // raised to the last address kept and addresses never decrease.
            row.address = out.back().address;
        }
        // The later row wins at a shared address. Rows moving to 0x80, 0x80 and 0x82 leave the
        // second and the third. An end row also replaces a row it meets, as that row would cover
        // no code.
        if (!out.empty() && row.address == out.back().address && !out.back().end_sequence) out.pop_back();
        out.push_back(row);
    }
    // A lone end row covers nothing. The empty result makes encodeSequence write no bytes at all.
    if (out.size() < 2 || !out.back().end_sequence) return {};
    return out;
}

// Zero introduces an extended opcode, 5 is its length and 2 is set_address; the address follows
// low byte first, seven bytes in all.
void appendSetAddress(std::vector<uint8_t>& b, uint32_t address) {
    b.insert(b.end(), {0, 5, 2});
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(address >> (8 * k)));
}

// Each row as set_address and the registers that changed, then copy (or end_sequence).
void encodeSequence(const LineProgram& p, const std::vector<LineRow>& rows, std::vector<uint8_t>& b) {
    // Must start from the same registers as decodeLineProgram, because only differences from this
    // state are written below.
    LineRow state;
    state.is_stmt = p.default_is_stmt;
    for (const LineRow& row : rows) {
        appendSetAddress(b, row.address);
        if (row.end_sequence) {
            b.insert(b.end(), {0, 1, 1});
            break;
        }
        if (row.file != state.file) b.push_back(4), appendUleb(b, row.file);
        if (row.column != state.column) b.push_back(5), appendUleb(b, row.column);
        if (row.is_stmt != state.is_stmt) b.push_back(6);
        if (row.line != state.line) b.push_back(3), appendSleb(b, int64_t(row.line) - int64_t(state.line));
        if (row.isa != state.isa) b.push_back(12), appendUleb(b, row.isa);
        // A reader clears the discriminator after each row, so it is written for every row that
        // has one and not only on a change. The operand is encoded separately first because the
        // length before it must count its bytes plus the sub-opcode.
        if (row.discriminator) {
            std::vector<uint8_t> arg;
            appendUleb(arg, row.discriminator);
            b.push_back(0);
            appendUleb(b, arg.size() + 1);
            b.push_back(4);
            b.insert(b.end(), arg.begin(), arg.end());
        }
        if (row.basic_block) b.push_back(7);
        // The decoder sets these flags only where the program's opcode_base made 10 and 11
        // standard opcodes. The copied header therefore still gives them that meaning.
        if (row.prologue_end && p.version >= 3) b.push_back(10);
        if (row.epilogue_begin && p.version >= 3) b.push_back(11);
        b.push_back(1);
        state = row;
    }
}

// .debug_line again, each program with its header as it was; the mini procedures, which no
// source line describes, take a sequence of line 0 in the first. Old program offset -> new.
std::map<uint32_t, uint32_t> remapLines(const CodeMove& move, std::vector<uint8_t>& section) {
    std::vector<uint8_t> out;
    std::map<uint32_t, uint32_t> offsets;
    for (size_t at = 0; at < section.size();) {
        const LineProgram p = decodeLineProgram(section, at);
        const size_t start = out.size();
        // Keyed by where the program started before the move, which is the value a unit's
        // stmt_list still holds when remapInfo looks it up.
        offsets[uint32_t(at)] = uint32_t(start);
        out.insert(out.end(), section.begin() + long(p.header_start), section.begin() + long(p.program_start));
        for (const std::vector<LineRow>& rows : p.sequences) encodeSequence(p, movedSequence(move, rows), out);
        // The mini procedures lie from main_end up to here, where the compressed code ends.
        const uint32_t mini_end = move.end - move.shrink;
        if (at == 0 && move.main_end < mini_end) {
            appendSetAddress(out, move.main_end);
            out.push_back(3), appendSleb(out, -1);
            out.push_back(1);
            appendSetAddress(out, mini_end);
            out.insert(out.end(), {0, 1, 1});
        }
        // The length excludes its own four bytes and is known only now that every sequence has
        // been appended. The header length needs no change, as the header was copied unaltered.
        put32(out, start, uint32_t(out.size() - start - 4));
        at = p.end;
    }
    // Replaced only after the last program is done, since the loop above still reads the old
    // bytes.
    section = std::move(out);
    return offsets;
}

// ---- .debug_info ----

constexpr uint32_t AT_location = 0x02, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12,
                   AT_frame_base = 0x40, AT_ranges = 0x55;

struct Abbrev {
    bool children = false;
    // Kept in declaration order, which is the order in which the values follow one another in
    // .debug_info.
    std::vector<std::pair<uint32_t, uint32_t>> attributes;  // (name, form)
};
using AbbrevTable = std::unordered_map<uint64_t, Abbrev>;

// Reads one table, from offset up to the zero code that ends it. Within a declaration, a pair of
// zero name and zero form ends the attributes. If a code appears twice, the later declaration
// replaces the earlier.
AbbrevTable readAbbrevs(const std::vector<uint8_t>& abbrev, uint32_t offset) {
    if (offset >= abbrev.size()) throw BadDwarf("an abbreviation table past .debug_abbrev");
    Reader r{abbrev, offset, abbrev.size()};
    AbbrevTable table;
    for (;;) {
        const uint64_t code = r.uleb();
        if (code == 0) return table;
        Abbrev a;
        // The tag is read only to get past it; remapInfo decides by attribute name and form.
        r.uleb();  // tag
        a.children = r.u8() != 0;
        for (;;) {
            const uint64_t name = r.uleb(), form = r.uleb();
            if (name == 0 && form == 0) break;
            a.attributes.emplace_back(uint32_t(name), uint32_t(form));
        }
        table[code] = std::move(a);
    }
}

// Where a list of .debug_ranges or .debug_loc starts, with its unit's base address as linked.
struct ListUse {
    // base stays the old address, because remapList adds it to offsets that are still the old
    // ones.
    uint32_t offset, base;
};

// The same list may be entered more than once, when several entries share it; remapDwarf moves it
// only once.
struct InfoUses {
    std::vector<ListUse> ranges, locations;
};

// One attribute's value: its place and width in the section (for the fixed forms), or its
// block's; else skipped.
struct FormValue {
    // A width of 0 means the value cannot be overwritten in place, as for a LEB128 number, whose
    // length depends on its value.
    size_t at = 0, width = 0;
    uint32_t value = 0;
    bool constant = false;  // a data form (a DWARF 4 high_pc is its extent)
    size_t block_at = 0, block_size = 0;
};

// Reads one value and must leave the reader exactly behind it, whatever the form. Entries carry no
// length, so one wrong width would misread everything up to the unit's end. That is why an unknown
// form throws.
FormValue readForm(Reader& r, uint32_t form, uint16_t version, uint8_t address_size) {
    FormValue v;
    const auto fixed = [&](size_t n) {
        v.at = r.at;
        v.width = n;
        v.value = r.fixed(n);
    };
    const auto block = [&](size_t n) {
        v.block_at = r.at;
        v.block_size = n;
        r.skip(n);
    };
    switch (form) {
    case 0x01: fixed(address_size); break;                       // addr
    case 0x03: block(r.fixed(2)); break;                         // block2
    case 0x04: block(r.fixed(4)); break;                         // block4
    case 0x05: fixed(2), v.constant = true; break;               // data2
    case 0x06: fixed(4), v.constant = true; break;               // data4
    case 0x07: fixed(8), v.constant = true; break;               // data8
    case 0x08: r.cstring(); break;                               // string
    case 0x09: case 0x18: block(size_t(r.uleb())); break;        // block, exprloc
    case 0x0a: block(r.u8()); break;                             // block1
    case 0x0b: fixed(1), v.constant = true; break;               // data1
    case 0x0c: case 0x11: r.skip(1); break;                      // flag, ref1
    // The place is noted but the width stays 0, which tells remapInfo that a new extent cannot be
    // stored here.
    case 0x0d: v.at = r.at, v.value = uint32_t(r.sleb()), v.constant = true; break;  // sdata
    case 0x0e: case 0x13: r.skip(4); break;                      // strp, ref4
    case 0x0f: v.at = r.at, v.value = uint32_t(r.uleb()), v.constant = true; break;  // udata
    // Version 2 gives this reference the size of an address, later versions that of a section
    // offset.
    case 0x10: r.skip(version == 2 ? address_size : 4); break;   // ref_addr
    case 0x12: r.skip(2); break;                                 // ref2
    case 0x14: case 0x20: r.skip(8); break;                      // ref8, ref_sig8
    case 0x15: r.uleb(); break;                                  // ref_udata
    case 0x17: fixed(4); break;                                  // sec_offset
    case 0x19: break;                                            // flag_present
    case 0x16: {  // indirect, once
        const uint32_t actual = uint32_t(r.uleb());
        if (actual == 0x16) throw BadDwarf("an indirect form naming another");
        return readForm(r, actual, version, address_size);
    }
    default: throw BadDwarf("an attribute form this link does not know (" + std::to_string(form) + ")");
    }
    return v;
}

// The name alone does not settle it: these attributes may also hold an expression. remapInfo looks
// at the form as well before it takes the value for a list's offset.
bool locationListAttribute(uint32_t name) {
    switch (name) {
    case AT_location: case AT_frame_base: case 0x19: case 0x2a: case 0x2e: case 0x46: case 0x48: case 0x4d:
        return true;
    default:
        return false;
    }
}

// Attributes whose block is a DWARF expression (DWARF 4's exprloc always is one).
bool expressionAttribute(uint32_t name) {
    switch (name) {
    case AT_location: case 0x19: case 0x2a: case 0x2e: case AT_frame_base: case 0x48: case 0x4a: case 0x4d: case 0x50:
    case 0x2111: case 0x2112: case 0x2113: case 0x2114:  // the GNU call sites' values and targets
        return true;
    default:
        return false;
    }
}

// Where a flash address is entered now, as the relocations into the code were moved: the
// code's words by the map, what follows the code moved down by what it saved.
uint32_t enteredAddress(const CodeMove& move, uint32_t address) {
    // Without a map, or below the code, nothing has moved.
    if (move.word_address.empty() || address < move.start) return address;
    // There is one entry per 2-byte word: with start 0x100, address 0x106 uses entry 3. The end
    // address is looked up too, so word_address needs one entry beyond the last word.
    // movedCodeAddress differs there and gives main_end.
    if (address <= move.end) return move.word_address[(address - move.start) / 2];
    return address - move.shrink;
}

// Where the data address space begins in AVR ELF: DW_OP_addr values below it are in flash.
constexpr uint32_t DATA_SPACE = 0x800000;

// The flash addresses an expression's DW_OP_addr operations give (avr-gcc's for a function
// passed at a call site), moved in place as the relocations into the code were: where the code
// is entered now. Every other operation is stepped over; one this link does not know leaves
// DWARF out, as an address behind it could not be found.
void moveExpressionAddresses(const CodeMove& move, std::vector<uint8_t>& bytes, size_t at, size_t size,
                             uint8_t address_size) {
    // The first test keeps the subtraction in the second from wrapping.
    if (at > bytes.size() || bytes.size() - at < size) throw BadDwarf("an expression past its section");
    Reader r{bytes, at, at + size};
    while (r.at < r.end) {
        const uint8_t op = r.u8();
        if (op == 0x03) {  // addr
            const size_t place = r.at;
            const uint32_t value = r.fixed(address_size);
            // The operand keeps its width, so the block's length and the distances of branches
            // inside the expression stay right. Addresses in the data space are left alone.
            if (value < DATA_SPACE) putFixed(bytes, place, address_size, enteredAddress(move, value));
            continue;
        }
        if (op >= 0x30 && op <= 0x6f) continue;  // literals, registers
        if (op >= 0x70 && op <= 0x8f) {          // breg
            r.sleb();
            continue;
        }
        // Operations are grouped by the operands that follow them. A wrong group would make
        // operand bytes read as operations, so a new operation must go where its exact operand
        // size is.
        switch (op) {
        case 0x08: case 0x09: case 0x15: case 0x94: case 0x95: r.skip(1); break;
        case 0x0a: case 0x0b: case 0x28: case 0x2f: case 0x98: r.skip(2); break;
        case 0x0c: case 0x0d: case 0x99: case 0x9a: case 0xfa: r.skip(4); break;
        case 0x0e: case 0x0f: r.skip(8); break;
        case 0x10: case 0x23: case 0x90: case 0x93: case 0xf7: case 0xf9: case 0xfb: case 0xfc: r.uleb(); break;
        case 0x11: case 0x91: r.sleb(); break;
        case 0x92: r.uleb(), r.sleb(); break;
        case 0x9d: case 0xf5: r.uleb(), r.uleb(); break;
        case 0x9e: case 0xf3: r.skip(size_t(r.uleb())); break;  // implicit_value, GNU_entry_value
        case 0xf2: r.skip(4), r.sleb(); break;                  // GNU_implicit_pointer
        case 0xf4: r.uleb(), r.skip(r.u8()); break;             // GNU_const_type
        case 0xf6: r.skip(1), r.uleb(); break;                  // GNU_deref_type
        case 0x06: case 0x12: case 0x13: case 0x14: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1a: case 0x1b:
        case 0x1c: case 0x1d: case 0x1e: case 0x1f: case 0x20: case 0x21: case 0x22: case 0x24: case 0x25:
        case 0x26: case 0x27: case 0x29: case 0x2a: case 0x2b: case 0x2c: case 0x2d: case 0x2e: case 0x96:
        case 0x97: case 0x9b: case 0x9c: case 0x9f: case 0xe0: case 0xf0:
            break;
        default:
            throw BadDwarf("an expression operation this link does not know (" + std::to_string(op) + ")");
        }
    }
}

// Moves every code address of .debug_info in place and points each unit at its line
// program's new offset; gathers the range and location lists the units use.
InfoUses remapInfo(const CodeMove& move, std::vector<uint8_t>& info, const std::vector<uint8_t>& abbrev,
                   const std::map<uint32_t, uint32_t>* line_offsets) {
    InfoUses uses;
    // Units often share an abbreviation table, so each is parsed once and kept by its offset.
    std::unordered_map<uint32_t, AbbrevTable> tables;
    for (size_t at = 0; at < info.size();) {
        // Values are overwritten at their existing width while this reader walks the same bytes.
        // Nothing changes size, so the unit's length and references between entries remain valid.
        Reader r{info, at, info.size()};
        const size_t end = unitEnd(r);
        r.end = end;
        const uint16_t version = uint16_t(r.fixed(2));
        if (version < 2 || version > 4) throw BadDwarf("a unit of DWARF version " + std::to_string(version));
        const uint32_t abbrev_offset = r.fixed(4);
        const uint8_t address_size = r.u8();
        if (address_size != 4 && address_size != 2) throw BadDwarf("an address size of " + std::to_string(address_size));
        auto table = tables.find(abbrev_offset);
        if (table == tables.end()) table = tables.emplace(abbrev_offset, readAbbrevs(abbrev, abbrev_offset)).first;
        uint32_t base = 0;
        bool unit_die = true;
        while (r.at < r.end) {
            const uint64_t code = r.uleb();
            // A zero code closes a list of children. Nesting does not matter here, so the entries
            // are walked as a flat sequence.
            if (code == 0) continue;
            auto a = table->second.find(code);
            if (a == table->second.end()) throw BadDwarf("an abbreviation code its table lacks");
            // Both ends are held back until every attribute of the entry is read, because a
            // constant high_pc is an offset from low_pc and can only be resolved once that is
            // known.
            FormValue low, high;
            bool has_low = false, has_high = false;
            for (const auto& [name, form] : a->second.attributes) {
                const FormValue v = readForm(r, form, version, address_size);
                if (name == AT_low_pc && v.width && !v.constant) low = v, has_low = true;
                else if (name == AT_high_pc) high = v, has_high = true;
                else if (form == 0x01 && v.width) {
                    uint32_t moved;
                    if (movedCodeAddress(move, v.value, moved)) putFixed(info, v.at, v.width, moved);
                    else putFixed(info, v.at, v.width, 0);
                } else if (name == AT_stmt_list && v.width == 4 && line_offsets) {
                    auto it = line_offsets->find(v.value);
                    // The offset must be the start of a decoded program; anything else would leave
                    // the unit pointing into the rewritten section at random.
                    if (it == line_offsets->end()) throw BadDwarf("a unit's line program is none of .debug_line's");
                    put32(info, v.at, it->second);
                } else if (name == AT_ranges && v.width == 4) {
                    uses.ranges.push_back({v.value, base});
                } else if (locationListAttribute(name) && (form == 0x17 || (version < 4 && (form == 0x06)))) {
                    uses.locations.push_back({v.value, base});
                } else if (v.block_size && (form == 0x18 || expressionAttribute(name))) {
                    moveExpressionAddresses(move, info, v.block_at, v.block_size, address_size);
                }
            }
            if (has_low) {
                uint32_t new_low = 0, new_high = 0;
                const bool low_ok = movedCodeAddress(move, low.value, new_low);
                // The unit's own entry comes first, and its low_pc is the base that the lists of
                // the entries after it are relative to.
                if (unit_die) base = low.value;
                if (has_high) {
                    // The extent is turned into an end address, because code inside it may have
                    // shrunk. With low 0x200 and extent 0x20, if 0x200 moves to 0x180 and 0x220 to
                    // 0x198, the new extent is 0x18.
                    const uint32_t old_high = high.constant ? low.value + high.value : high.value;
                    const bool high_ok = movedCodeAddress(move, old_high, new_high);
                    // When an end has no new place, or the two ends come out in reverse order, the
                    // range is made empty so that it does not claim other code.
                    if (!low_ok || !high_ok || new_high < new_low) new_high = new_low;
                    if (high.constant) {
                        // A variable-length extent cannot be rewritten in place, so it is accepted
                        // only if the move left it the same.
                        if (high.width) putFixed(info, high.at, high.width, new_high - new_low);
                        else if (new_high - new_low != high.value) throw BadDwarf("a function extent in a variable-length form");
                    } else if (high.width) {
                        putFixed(info, high.at, high.width, new_high);
                    } else {
                        throw BadDwarf("a function's end in a form without an address");
                    }
                }
                putFixed(info, low.at, low.width, low_ok ? new_low : 0);
            }
            unit_die = false;
        }
        at = end;
    }
    return uses;
}

// ---- address lists ----

// A (begin, end) pair list relative to its unit's base, moved in place; location lists have an
// expression after each pair. An entry whose code went entirely is left empty where its code
// was (at an odd address where that is the base, as a (0, 0) would end the list).
void remapList(const CodeMove& move, std::vector<uint8_t>& bytes, ListUse use, bool locations) {
    uint32_t base = use.base, new_base = base;
    movedCodeAddress(move, base, new_base);
    Reader r{bytes, use.offset, bytes.size()};
    for (;;) {
        const size_t at = r.at;
        const uint32_t begin = r.fixed(4), end = r.fixed(4);
        if (begin == 0 && end == 0) return;
        // An entry beginning with all ones selects a new base for the entries after it. The old
        // base is kept for looking up their addresses and the moved one for writing them.
        if (begin == 0xFFFFFFFFu) {
            base = end;
            if (!movedCodeAddress(move, base, new_base)) throw BadDwarf("a base address inside an instruction");
            put32(bytes, at + 4, new_base);
            continue;
        }
        // The expression is moved and skipped before the pair is judged, so that either way out
        // below leaves the reader at the next entry.
        if (locations) {
            const size_t expression = r.fixed(2);
            moveExpressionAddresses(move, bytes, r.at, expression, 4);
            r.skip(expression);
        }
        uint32_t b = 0, e = 0;
        const bool begin_ok = movedCodeAddress(move, base + begin, b);
        if (!begin_ok || !movedCodeAddress(move, base + end, e) || e <= b) {
            // Equal offsets make an empty entry. With new_base 0xC0 and b at 0xD8 both become
            // 0x18; if b is not above the base, or begin has no place, both become 1.
            const uint32_t empty = begin_ok && b > new_base ? b - new_base : 1;
            put32(bytes, at, empty);
            put32(bytes, at + 4, empty);
            continue;
        }
        // With the base moved from 0x100 to 0xC0, a pair 0x20, 0x40 stands for 0x120 to 0x140. If
        // those move to 0xD8 and 0xF0, the pair becomes 0x18, 0x30.
        put32(bytes, at, b - new_base);
        put32(bytes, at + 4, e - new_base);
    }
}

// .debug_aranges: each set's (address, length) pairs moved in place.
void remapAranges(const CodeMove& move, std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        Reader r{bytes, at, bytes.size()};
        const size_t end = unitEnd(r);
        r.end = end;
        // Steps over the version and the offset of the unit in .debug_info, which stays valid
        // because remapInfo changes no sizes.
        r.skip(2 + 4);
        const uint8_t address_size = r.u8(), segment_size = r.u8();
        if (address_size != 4 || segment_size != 0) throw BadDwarf("an address range set with other than 4-byte addresses");
        // The header's fields take 12 bytes, and the pairs start at the next multiple of 8 from
        // the set's start.
        r.at = at + 16;  // the header, padded to twice the address size
        while (r.end - r.at >= 8) {
            const size_t pair = r.at;
            const uint32_t start = r.fixed(4), length = r.fixed(4);
            if (start == 0 && length == 0) break;
            uint32_t b = 0, e = 0;
            // A failed lookup of start skips the second one and leaves e at 0, so e is set to b
            // and the length becomes 0 instead of wrapping around.
            if (!movedCodeAddress(move, start, b) || !movedCodeAddress(move, start + length, e) || e < b) e = b;
            put32(bytes, pair, b);
            put32(bytes, pair + 4, e - b);
        }
        at = end;
    }
}

// Returns null both for a section that is absent and for one already dropped, so the steps of
// remapDwarf treat the two alike.
DwarfOutputBytes* named(std::vector<DwarfOutputBytes>& outputs, const char* name) {
    for (DwarfOutputBytes& o : outputs)
        if (o.name == name && o.kept) return &o;
    return nullptr;
}

}  // namespace

// Gives the new place of an address as linked. Addresses outside the code, or every address when
// there is no map, come back unchanged with true. False means an odd address inside the code, and
// moved then holds the old address.
bool movedCodeAddress(const CodeMove& move, uint32_t old_address, uint32_t& moved) {
    moved = old_address;
    if (move.code_address.empty() || old_address < move.start || old_address > move.end) return true;
    // The end of the code becomes the end of the main code, before the mini procedures, so a range
    // reaching it does not take them in. Handling it here also means that code_address needs no
    // entry for it.
    if (old_address == move.end) {
        moved = move.main_end;
        return true;
    }
    if (old_address % 2) return false;
    // One entry per 2-byte word: with start 0x100, address 0x10A uses entry 5.
    moved = move.code_address[(old_address - move.start) / 2];
    return true;
}

namespace {

constexpr uint8_t STAB_FUN = 0x24, STAB_STSYM = 0x26, STAB_LCSYM = 0x28, STAB_SLINE = 0x44, STAB_SO = 0x64,
                  STAB_SOL = 0x84, STAB_LBRAC = 0xc0, STAB_RBRAC = 0xe0;
// In each entry the code uses the string offset at byte 0, the type at byte 4 and the value at
// byte 8.
constexpr size_t STAB_BYTES = 12;

uint32_t stabWord(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened before its shift, as shifting it as an int could reach the sign bit.
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

}  // namespace

// Walks the entries in order, as a function's opening entry sets the start that later ones are
// relative to. It works on a copy, so a false return leaves entries as they were. Types not
// handled below keep their value.
bool moveStabs(const CodeMove& move, std::vector<uint8_t>& entries) {
    std::vector<uint8_t> out = entries;
    bool in_function = false;
    uint32_t old_start = 0, new_start = 0, last_line = 0;
    for (size_t at = 0; at + STAB_BYTES <= entries.size(); at += STAB_BYTES) {
        const uint8_t type = entries[at + 4];
        const uint32_t value = stabWord(entries, at + 8);
        uint32_t moved = value;
        // A function entry with a string opens a function at an absolute address. One whose string
        // offset is 0 closes it, and its value is the function's size.
        if (type == STAB_FUN && stabWord(entries, at) != 0) {
            if (!movedCodeAddress(move, value, moved)) return false;
            in_function = true;
            old_start = value, new_start = moved, last_line = 0;
        } else if (type == STAB_FUN) {  // a function's end: its extent
            if (!in_function || !movedCodeAddress(move, old_start + value, moved) || moved < new_start) return false;
            moved -= new_start;
            in_function = false;
        } else if ((type == STAB_SLINE || type == STAB_LBRAC || type == STAB_RBRAC) && in_function) {
            // Inside a function the value is an offset from its start, so it is made absolute,
            // moved, and made relative again. With old_start 0x200 and value 0x10, if 0x210 moves
            // to 0x1A8 and the function to 0x1A0, the result is 8. A place before the new start
            // has no valid offset.
            if (!movedCodeAddress(move, old_start + value, moved) || moved < new_start) return false;
            moved -= new_start;
            if (type == STAB_SLINE) {
                // Line entries must stay in ascending order within a function. If the move put one
                // below its predecessor, the whole attempt fails.
                if (moved < last_line) return false;
                last_line = moved;
            }
        } else if (type == STAB_SO || type == STAB_SOL || type == STAB_STSYM || type == STAB_LCSYM ||
                   type == STAB_SLINE) {
            if (!movedCodeAddress(move, value, moved)) return false;
        }
        for (int k = 0; k < 4; ++k) out[at + 8 + size_t(k)] = uint8_t(moved >> (8 * k));
    }
    entries = std::move(out);
    return true;
}

// Appends the address of each line entry as the entries give it, without moving anything. Inside a
// function the value is added to the function's start; outside it is taken as an absolute address.
void stabLineAddresses(const std::vector<uint8_t>& entries, std::vector<uint32_t>& starts) {
    bool in_function = false;
    uint32_t start = 0;
    for (size_t at = 0; at + STAB_BYTES <= entries.size(); at += STAB_BYTES) {
        const uint8_t type = entries[at + 4];
        const uint32_t value = stabWord(entries, at + 8);
        if (type == STAB_FUN) {
            in_function = stabWord(entries, at) != 0;
            start = value;
        } else if (type == STAB_SLINE) {
            starts.push_back(in_function ? start + value : value);
        }
    }
}

// Decodes each line program and appends the addresses of its statement rows. They are gathered in
// a separate list first, so a malformed section returns false and leaves starts untouched.
bool statementAddresses(const std::vector<uint8_t>& line_section, std::vector<uint32_t>& starts) {
    std::vector<uint32_t> found;
    try {
        for (size_t at = 0; at < line_section.size();) {
            const LineProgram p = decodeLineProgram(line_section, at);
            for (const std::vector<LineRow>& rows : p.sequences)
                for (const LineRow& row : rows)
                    if (row.is_stmt && !row.end_sequence) found.push_back(row.address);
            at = p.end;
        }
    } catch (const BadDwarf&) {
        return false;
    }
    starts.insert(starts.end(), found.begin(), found.end());
    return true;
}

// Rewrites the outputs in place, or marks them as not kept. Unknown sections are dropped one by
// one, whereas a malformed one among the rest drops every output, .debug_frame included if it is
// in the list.
void remapDwarf(const CodeMove& move, std::vector<DwarfOutputBytes>& outputs) {
    // These hold no address of the code, or only through .debug_info's offsets, which stay.
    static const std::set<std::string> unmoved = {".debug_abbrev", ".debug_str", ".debug_pubnames",
                                                  ".debug_pubtypes", ".debug_macinfo"};
    // .debug_frame is moved on its own (debug_frames.h).
    static const std::set<std::string> moved = {".debug_info", ".debug_line", ".debug_aranges", ".debug_ranges",
                                                ".debug_loc", ".debug_frame"};
    for (DwarfOutputBytes& o : outputs)
        if (!unmoved.count(o.name) && !moved.count(o.name)) {
            o.kept = false;
            std::fprintf(stderr, "Debugging section %s left out of the executable: the Code Compressor moved the code "
                                 "it describes.\n", o.name.c_str());
        }
    try {
        DwarfOutputBytes* line = named(outputs, ".debug_line");
        DwarfOutputBytes* info = named(outputs, ".debug_info");
        DwarfOutputBytes* abbrev = named(outputs, ".debug_abbrev");
        std::map<uint32_t, uint32_t> line_offsets;
        // Line programs come first, because their new offsets are needed while the units are
        // rewritten. The lists have to wait for remapInfo, which finds where each starts and its
        // base.
        if (line) line_offsets = remapLines(move, line->data);
        if (info) {
            if (!abbrev) throw BadDwarf(".debug_info without .debug_abbrev");
            const InfoUses uses = remapInfo(move, info->data, abbrev->data, line ? &line_offsets : nullptr);
            for (const auto& [list, is_location] : {std::pair{".debug_ranges", false}, std::pair{".debug_loc", true}}) {
                DwarfOutputBytes* bytes = named(outputs, list);
                const std::vector<ListUse>& used = is_location ? uses.locations : uses.ranges;
                // If this passes without a section, used is empty, so the loop below never
                // dereferences the null pointer.
                if (!bytes && !used.empty()) throw BadDwarf(std::string("lists in a missing ") + list);
                std::set<uint32_t> done;
                for (const ListUse& use : used)
                    if (done.insert(use.offset).second) remapList(move, bytes->data, use, is_location);
            }
        } else if (named(outputs, ".debug_ranges") || named(outputs, ".debug_loc")) {
            // Without the units nothing tells where the lists start or which base they are
            // relative to.
            throw BadDwarf("address lists without .debug_info");
        }
        if (DwarfOutputBytes* aranges = named(outputs, ".debug_aranges")) remapAranges(move, aranges->data);
    } catch (const BadDwarf& bad) {
        // Some sections may already be rewritten when another fails, and they would no longer
        // agree, so none is kept.
        for (DwarfOutputBytes& o : outputs) o.kept = false;
        std::fprintf(stderr, "DWARF debugging information left out of the executable: the Code Compressor moved the "
                             "code it describes, and its DWARF cannot be moved with it (%s).\n", bad.what());
    }
}

}  // namespace elf
