// bfd's nearest line from an object's DWARF (see dwarf_lines.h): compilation units read one by
// one as a search needs them, each unit's line program decoded into sorted sequences and its
// function DIEs into address ranges, on the first search that reaches the unit.
#include "linker/elf/dwarf_lines.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace elf {

namespace {

// The one relocation type that relocated() applies; entries of other types leave the section's
// bytes as they are.
constexpr uint32_t R_AVR_32 = 1;
// All 64 bits set. It is the starting value wherever a minimum is sought, so the first real
// address or range is smaller, and it is the marker readRangeList compares with for a change of
// base.
constexpr uint64_t NO_ADDRESS = ~uint64_t(0);

// DWARF's numbers that bfd reads.
enum : uint32_t {
    // scanFunctions makes a Function for the subprogram, entry point and inlined subroutine tags.
    // The compile unit tag only decides whether a unit's low_pc becomes the base of its range
    // lists.
    TAG_entry_point = 0x03, TAG_compile_unit = 0x11, TAG_inlined_subroutine = 0x1d, TAG_subprogram = 0x2e,
    AT_name = 0x03, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12, AT_language = 0x13,
    AT_comp_dir = 0x1b, AT_abstract_origin = 0x31, AT_specification = 0x47, AT_ranges = 0x55,
    AT_linkage_name = 0x6e, AT_MIPS_linkage_name = 0x2007,
    // readAttribute has to know the size of each form it meets, because the next attribute starts
    // where this one ends. A form not listed here cannot be stepped over and makes the read fail.
    FORM_addr = 0x01, FORM_block2 = 0x03, FORM_block4 = 0x04, FORM_data2 = 0x05, FORM_data4 = 0x06,
    FORM_data8 = 0x07, FORM_string = 0x08, FORM_block = 0x09, FORM_block1 = 0x0a, FORM_data1 = 0x0b,
    FORM_flag = 0x0c, FORM_sdata = 0x0d, FORM_strp = 0x0e, FORM_udata = 0x0f, FORM_ref_addr = 0x10,
    FORM_ref1 = 0x11, FORM_ref2 = 0x12, FORM_ref4 = 0x13, FORM_ref8 = 0x14, FORM_ref_udata = 0x15,
    FORM_indirect = 0x16, FORM_sec_offset = 0x17, FORM_exprloc = 0x18, FORM_flag_present = 0x19,
    FORM_ref_sig8 = 0x20,
    LNS_copy = 1, LNS_advance_pc = 2, LNS_advance_line = 3, LNS_set_file = 4, LNS_set_column = 5,
    LNS_negate_stmt = 6, LNS_set_basic_block = 7, LNS_const_add_pc = 8, LNS_fixed_advance_pc = 9,
    LNE_end_sequence = 1, LNE_set_address = 2, LNE_define_file = 3, LNE_set_discriminator = 4,
    LNE_HP_source_file_correlation = 0x80,
};

// Languages whose DW_AT_name is the symbol's name.
bool nonMangled(uint64_t language) {
    // The answer decides whether a plain DW_AT_name also sets is_linkage. For other languages only
    // a linkage name attribute does so while the DIEs are read.
    switch (language) {
    case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x07: case 0x09: case 0x0c: case 0x0d:
    case 0x0f: case 0x12: case 0x1d:
        return true;
    default:
        return false;
    }
}

// An empty path counts as relative, so fileName still puts a directory in front of it.
bool absolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// A bounded reader: reads past the end give 0, as bfd's do, and never move past it.
struct Cursor {
    // at never passes end, so end - at is never negative. The size checks and the clamped skips
    // elsewhere depend on that.
    const uint8_t* at;
    const uint8_t* end;
    uint64_t fixed(unsigned size) {
        // Little-endian, for sizes up to 8: the bytes 34 12 read with size 2 give 0x1234. A field
        // that is only partly there uses up the rest and gives 0, so a caller that loops must
        // compare at with end itself to tell a cut-off field from a real 0.
        if (size > size_t(end - at)) {
            at = end;
            return 0;
        }
        uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= uint64_t(at[i]) << (8 * i);
        at += size;
        return value;
    }
    uint64_t leb(bool is_signed) {
        // Each byte gives seven bits, lowest first, and its top bit says that another follows: 80
        // 01 is 0 + (1 << 7) = 128. If the bytes run out, the value gathered so far is returned.
        uint64_t value = 0;
        unsigned shift = 0;
        uint8_t byte = 0;
        while (at < end) {
            byte = *at++;
            // Bits past the 64th are dropped, but their bytes are still consumed, so an overlong
            // number does not put the reads after it out of step.
            if (shift < 64) value |= uint64_t(byte & 0x7f) << shift;
            shift += 7;
            if (!(byte & 0x80)) break;
        }
        // Bit 0x40 of the last byte is the sign. The single byte 7f gives 0x7f with shift 7, and
        // setting the bits from 7 upwards makes it -1.
        if (is_signed && shift < 64 && (byte & 0x40)) value |= ~uint64_t(0) << shift;
        return value;
    }
    // bfd's read_string: null for an empty string or at the end; an unterminated one runs to it.
    bool string(std::string& out) {
        if (at >= end) return false;
        // The null is consumed even though false is returned. decodeLines relies on this: the
        // empty string that closes its directory or file list also leaves the cursor at the start
        // of what follows.
        if (*at == 0) {
            ++at;
            return false;
        }
        const uint8_t* stop = std::find(at, end, uint8_t(0));
        out.assign(at, stop);
        at = stop == end ? end : stop + 1;
        return true;
    }
};

// The shape of a DIE: its values lie in the DIE in the order of attributes, without names or
// sizes, so they can only be read by walking this list from the front.
struct Abbrev {
    uint32_t tag = 0;
    bool children = false;
    std::vector<std::pair<uint32_t, uint32_t>> attributes;  // (name, form)
};
using AbbrevTable = std::unordered_map<uint64_t, Abbrev>;

// One decoded value: numbers and references go in value, strings in text. has_string stays false
// for an empty or unreachable string, so a string form alone does not mean that there is a name.
struct Attribute {
    uint32_t name = 0, form = 0;
    uint64_t value = 0;
    bool has_string = false;
    std::string text;
    uint8_t first_block_byte = 0;
};

// bfd's address ranges: adjacent ones merge, a new one goes second.
struct Ranges {
    std::vector<std::pair<uint64_t, uint64_t>> list;
    void add(uint64_t low, uint64_t high) {
        // An empty range is dropped, so a line sequence that covers no bytes does not make a
        // unit's ranges count as set.
        if (low == high) return;
        // An end of 0 marks the first slot as unset, the same test that unset() makes.
        if (list.empty() || list[0].second == 0) {
            if (list.empty()) list.emplace_back();
            list[0] = {low, high};
            return;
        }
        // With {0x100, 0x200} in the list, adding 0x200 to 0x280 stretches it to {0x100, 0x280}.
        // Only one entry is stretched for each call; two entries that come to touch each other are
        // not joined.
        for (auto& r : list) {
            if (low == r.second) {
                r.second = high;
                return;
            }
            if (high == r.first) {
                r.first = low;
                return;
            }
        }
        // The first entry keeps its place whatever is added later, which matters because find()
        // reports list[0].first as the function's low address.
        list.insert(list.begin() + 1, {low, high});
    }
    // find() takes unset ranges to mean that the unit might cover any address, and searches it
    // rather than passing it over.
    bool unset() const { return list.empty() || list[0].second == 0; }
    bool contains(uint64_t address) const {
        for (const auto& r : list)
            if (address >= r.first && address < r.second) return true;
        return false;
    }
};

// One row of the line table: the position that holds from this address up to the next row's. A row
// with end_sequence set gives the address where the sequence stops and no line of its own.
struct Row {
    uint64_t address = 0;
    uint8_t op_index = 0;
    bool end_sequence = false;
    bool has_file = false;
    std::string file;
    uint32_t line = 0;
};

// A strict order by address, then op_index. Where both are equal, a row that ends a sequence sorts
// before one that does not. Two rows equal in all three give false either way round.
bool sortsAfter(const Row& a, const Row& b) {
    return a.address > b.address ||
           (a.address == b.address &&
            (a.op_index > b.op_index || (a.op_index == b.op_index && a.end_sequence < b.end_sequence)));
}

struct Sequence {
    // Can be higher than the first row's address once decodeLines has trimmed an overlap, so the
    // search goes by this field and not by rows.front().
    uint64_t low_pc = 0;
    std::vector<Row> rows;  // by address, the last the highest
};

// A function DIE is kept even if it has no addresses; its ranges are then empty and no search
// picks it. is_linkage says that name is to be taken as the symbol's own name; settleFunctionName
// can set it later.
struct Function {
    uint32_t tag = 0;
    bool has_name = false, is_linkage = false;
    std::string name;
    Ranges ranges;
};

}  // namespace

struct DwarfLines::Unit {
    size_t start = 0, end = 0;  // in .debug_info: the unit's length field, one past its last byte
    // The offset in .debug_info just past the unit DIE's own attributes, where scanFunctions
    // starts.
    size_t first_child = 0;
    // addr_size is 2, 4 or 8 in a unit that readNextUnit keeps. offset_size, 4 or 8, is the width
    // of offsets into other sections.
    unsigned version = 0, addr_size = 0, offset_size = 4;
    AbbrevTable abbrevs;
    Ranges ranges;
    // base_address is what the entries of range lists are added to until a list selects another
    // base. line_offset means something only with has_stmt_list, since 0 is a valid offset.
    uint64_t base_address = 0, language = 0, line_offset = 0;
    bool has_stmt_list = false, has_comp_dir = false;
    std::string comp_dir;
    // decoded is set before the decoding is tried, so it is tried once. error is final: the unit
    // then answers 0 to each later search.
    bool error = false, decoded = false;
    std::vector<Sequence> sequences;
    // Filled by one scan and not resized afterwards, so find() can hold pointers into it and hand
    // out indexes that settleFunctionName uses later.
    std::vector<Function> functions;  // in DIE order
};

namespace {

using Unit = DwarfLines::Unit;

// A view for the length of one call, made of references to the DwarfLines object's own buffers.
// The flags tell a section that is absent from one that is present but empty.
struct Sections {
    const std::vector<uint8_t>& info;
    const std::vector<uint8_t>& abbrev;
    const std::vector<uint8_t>& line;
    const std::vector<uint8_t>& str;
    const std::vector<uint8_t>& ranges;
    bool has_str, has_line, has_ranges;
};

bool readAbbrevs(const Sections& s, uint64_t offset, AbbrevTable& table) {
    // Offset 0 is let through even for an empty section. The table then comes out empty, and
    // readNextUnit turns the unit down because its first DIE has no abbreviation.
    if (offset != 0 && offset >= s.abbrev.size()) return false;
    Cursor c{s.abbrev.data() + offset, s.abbrev.data() + s.abbrev.size()};
    uint64_t number = c.leb(false);
    while (number) {
        Abbrev a;
        a.tag = uint32_t(c.leb(false));
        a.children = c.fixed(1) != 0;
        for (;;) {
            // Name and form are read together, so the pair of zeros that ends the list is consumed
            // whole before the loop stops.
            const uint64_t name = c.leb(false), form = c.leb(false);
            if (name == 0) break;
            a.attributes.emplace_back(uint32_t(name), uint32_t(form));
            if (c.at >= c.end) break;
        }
        table.emplace(number, std::move(a));
        // Units' tables are not always terminated: a number seen already starts the next one.
        if (size_t(c.at - s.abbrev.data()) >= s.abbrev.size()) break;
        number = c.leb(false);
        if (table.count(number)) break;
    }
    return true;
}

bool readAttribute(const Sections& s, const Unit& unit, uint32_t name, uint32_t form, Cursor& c, Attribute& a,
                   int depth = 0) {
    // Reads one value and leaves the cursor exactly behind it. The result is false only for an
    // unknown form or too long a chain of indirect forms; a string that cannot be found still
    // counts as read, with has_string false.
    a = Attribute();
    a.name = name;
    a.form = form;
    switch (form) {
    case FORM_ref_addr:
        // Version 2 gives this reference the size of an address, later versions the size of an
        // offset.
        a.value = c.fixed(unit.version == 2 ? unit.addr_size : unit.offset_size);
        return true;
    case FORM_sec_offset:
        a.value = c.fixed(unit.offset_size);
        return true;
    case FORM_addr:
        a.value = c.fixed(unit.addr_size);
        return true;
    case FORM_block2: case FORM_block4: case FORM_block1: case FORM_block: case FORM_exprloc: {
        const uint64_t size = form == FORM_block2 ? c.fixed(2) : form == FORM_block4 ? c.fixed(4)
                              : form == FORM_block1 ? c.fixed(1) : c.leb(false);
        a.first_block_byte = c.at < c.end ? *c.at : 0;
        // Blocks are stepped over, not decoded. The clamp keeps a damaged length from moving the
        // cursor past its end.
        c.at += std::min<uint64_t>(size, uint64_t(c.end - c.at));
        return true;
    }
    case FORM_data2: case FORM_ref2: a.value = c.fixed(2); return true;
    case FORM_data4: case FORM_ref4: a.value = c.fixed(4); return true;
    case FORM_data8: case FORM_ref8: case FORM_ref_sig8: a.value = c.fixed(8); return true;
    case FORM_data1: case FORM_ref1: case FORM_flag: a.value = c.fixed(1); return true;
    // The form itself is the value: nothing is stored in the DIE, so the cursor must not move.
    case FORM_flag_present: a.value = 1; return true;
    case FORM_string: a.has_string = c.string(a.text); return true;
    case FORM_strp: {
        const uint64_t offset = c.fixed(unit.offset_size);
        // An offset outside .debug_str, or one that points at an empty string, leaves the
        // attribute without text but does not fail the unit.
        if (s.has_str && (offset == 0 || offset < s.str.size()) && offset < s.str.size() && s.str[offset]) {
            const uint8_t* begin = s.str.data() + offset;
            a.text.assign(begin, std::find(begin, s.str.data() + s.str.size(), uint8_t(0)));
            a.has_string = true;
        }
        return true;
    }
    case FORM_sdata: a.value = c.leb(true); return true;
    case FORM_udata: case FORM_ref_udata: a.value = c.leb(false); return true;
    case FORM_indirect:
        // The limit stops a damaged chain of indirect forms from recursing without bound.
        if (depth > 8) return false;
        // The real form is stored in the DIE in front of the value. The inner call resets the
        // attribute, so a.form ends up as the real form, which is what callers such as isString
        // test.
        return readAttribute(s, unit, name, uint32_t(c.leb(false)), c, a, depth + 1);
    default:
        return false;  // a form bfd does not know: the unit is damaged
    }
}

bool isString(uint32_t form) { return form == FORM_string || form == FORM_strp; }

std::string fileName(const std::vector<std::string>& dirs,
                     const std::vector<std::pair<std::string, uint64_t>>& files, const Unit& unit, uint64_t file,
                     bool& has_file) {
    // File and directory numbers count from 1, and directory 0 means the compilation directory.
    // With comp_dir "/w", directory 1 "src" and file "a.c" the result is "/w/src/a.c"; with
    // directory 0 it is "/w/a.c"; with an absolute directory "/inc" it is "/inc/a.c", without
    // comp_dir.
    has_file = true;
    // A number outside the table still counts as having a file, under this placeholder name.
    if (file == 0 || file - 1 >= files.size()) return "<unknown>";
    const auto& [name, dir] = files[file - 1];
    if (absolutePath(name)) return name;
    const std::string* subdir = dir && dir <= dirs.size() ? &dirs[dir - 1] : nullptr;
    const std::string* base = nullptr;
    if (!subdir || !absolutePath(*subdir)) base = unit.has_comp_dir ? &unit.comp_dir : nullptr;
    // With no compilation directory to put in front, the file's own directory moves into its
    // place, so "src" and "a.c" give "src/a.c". If that is missing as well, the bare name is
    // returned.
    if (!base) {
        base = subdir;
        subdir = nullptr;
    }
    if (!base) return name;
    return subdir ? *base + "/" + *subdir + "/" + name : *base + "/" + name;
}

void addRow(std::vector<Sequence>& sequences, Row row) {
    // Adds a row to the newest sequence or opens a new one. A sequence is created with its first
    // row and rows are not taken out, so rows.back() is valid throughout.
    if (row.file.empty()) row.has_file = false;
    Sequence* seq = sequences.empty() ? nullptr : &sequences.back();
    if (seq && seq->rows.back().address == row.address && seq->rows.back().op_index == row.op_index &&
        seq->rows.back().end_sequence == row.end_sequence) {
        seq->rows.back() = std::move(row);  // the last of equal rows is kept
    } else if (!seq || seq->rows.back().end_sequence) {
        // The first row of all, or the first after a row that ended a sequence, opens the next
        // sequence.
        sequences.push_back({row.address, {std::move(row)}});
    } else if (sortsAfter(row, seq->rows.back())) {
        seq->rows.push_back(std::move(row));
    } else {
        // A row that goes back in address is put in front of the first row it does not sort after;
        // the last row is always such a one, so the search succeeds. low_pc must follow, because
        // the new row can become the lowest. Keeping the rows sorted lets rows.back() serve as the
        // sequence's upper end.
        auto at = std::find_if(seq->rows.begin(), seq->rows.end(), [&](const Row& r) { return !sortsAfter(row, r); });
        seq->low_pc = std::min(seq->low_pc, row.address);
        seq->rows.insert(at, std::move(row));
    }
}

bool decodeLines(const Sections& s, Unit& unit) {
    // Sequences are gathered in a local list and stored in the unit only at the end, so a failure
    // half way leaves unit.sequences empty. unit.ranges, however, grows with each sequence that is
    // finished, even if a later one fails.
    if (!s.has_line || s.line.size() < 16) return false;
    if (unit.line_offset != 0 && unit.line_offset >= s.line.size()) return false;
    Cursor c{s.line.data() + unit.line_offset, s.line.data() + s.line.size()};
    uint64_t length = c.fixed(4);
    unsigned offset_size = 4;
    // This length announces the 64-bit format: the real length follows in 8 bytes, and the
    // header's length field is 8 bytes wide too.
    if (length == 0xffffffff) {
        length = c.fixed(8);
        offset_size = 8;
    }
    if (length > s.line.size()) return false;
    // A length that runs somewhat past the section is cut to the bytes there are. From here on the
    // cursor is bounded by this unit's program, so reads cannot run on into the next unit's.
    const uint8_t* end = c.at + std::min<uint64_t>(length, uint64_t(c.end - c.at));
    c.end = end;
    const unsigned version = unsigned(c.fixed(2));
    if (version < 2 || version > 4) return false;
    // The single-byte fields that follow the header's length number five, or six from version 4
    // on, which adds max_ops.
    if (c.at + offset_size + (version >= 4 ? 6 : 5) >= end) return false;
    c.fixed(offset_size);  // the header's length
    const unsigned min_length = unsigned(c.fixed(1));
    const unsigned max_ops = version >= 4 ? unsigned(c.fixed(1)) : 1;
    // max_ops is a divisor in the address steps below, so 0 must be refused here. line_range is
    // checked only where an opcode divides by it.
    if (max_ops == 0) return false;
    const bool default_stmt = c.fixed(1) != 0;
    (void)default_stmt;
    // The conversion to int8_t matters: the byte 0xfb means -5, which lets special opcodes move
    // the line backwards.
    const int line_base = int8_t(c.fixed(1));
    const unsigned line_range = unsigned(c.fixed(1));
    const unsigned opcode_base = unsigned(c.fixed(1));
    if (opcode_base == 0 || c.at + (opcode_base - 1) >= end) return false;
    // Indexed by opcode. Entry 0 is not read from the header, since opcode 0 introduces the
    // extended opcodes.
    std::vector<uint8_t> lengths(opcode_base, 1);
    for (unsigned i = 1; i < opcode_base; ++i) lengths[i] = uint8_t(c.fixed(1));
    std::vector<std::string> dirs;
    std::vector<std::pair<std::string, uint64_t>> files;
    // An empty string ends the list, and Cursor::string consumes it, so the file table starts
    // right where this loop stops.
    for (std::string dir; c.string(dir);) dirs.push_back(dir);
    for (std::string file; c.string(file);) {
        const uint64_t dir = c.leb(false);
        // The file's time and length are read only to get past them.
        c.leb(false);
        c.leb(false);
        files.emplace_back(file, dir);
    }
    std::vector<Sequence> sequences;
    while (c.at < end) {
        uint64_t address = 0;
        uint8_t op_index = 0;
        bool has_file = false;
        std::string file = files.empty() ? std::string() : fileName(dirs, files, unit, 1, has_file);
        uint32_t line = 1;
        uint64_t low_pc = NO_ADDRESS, high_pc = 0;
        auto row = [&](bool end_sequence) {
            // Emits the current state as a row and widens the extent that goes into unit.ranges
            // when the sequence ends.
            addRow(sequences, {address, op_index, end_sequence, has_file, file, line});
            low_pc = std::min(low_pc, address);
            high_pc = std::max(high_pc, address);
        };
        for (bool end_sequence = false; !end_sequence;) {
            if (c.at >= end) {
                // bfd reads zeros past the end: an extended opcode of length 0 it does not know.
                return false;
            }
            const unsigned op = unsigned(c.fixed(1));
            if (op >= opcode_base) {
                // A special opcode moves address and line at once and emits a row. With
                // opcode_base 13, line_base -5, line_range 14 and min_length 1, opcode 75 gives
                // adjusted 62: the address moves by 62 / 14 = 4 and the line by -5 + 62 % 14 = 1.
                const unsigned adjusted = op - opcode_base;
                if (line_range == 0) return false;
                if (max_ops == 1) {
                    address += adjusted / line_range * min_length;
                } else {
                    // With several operations in an instruction, the advance counts operations.
                    // For max_ops 4, op_index 3 and an advance of 2, 5 / 4 moves the address by
                    // one instruction and 5 % 4 leaves op_index at 1. The address must be worked
                    // out first, as it needs the old op_index.
                    address += (op_index + adjusted / line_range) / max_ops * min_length;
                    op_index = uint8_t((op_index + adjusted / line_range) % max_ops);
                }
                line += uint32_t(line_base + int(adjusted % line_range));
                row(false);
                continue;
            }
            switch (op) {
            case 0: {
                // The size is used only to step over the HP opcode's data; the other extended
                // opcodes are read field by field.
                const uint64_t size = c.leb(false);
                const unsigned extended = unsigned(c.fixed(1));
                if (extended == LNE_end_sequence) {
                    end_sequence = true;
                    row(true);
                    // The lines thus add to the addresses the unit is known to cover, including
                    // for a unit whose DIE gave none.
                    unit.ranges.add(low_pc, high_pc);
                } else if (extended == LNE_set_address) {
                    address = c.fixed(unit.addr_size);
                    op_index = 0;
                } else if (extended == LNE_define_file) {
                    std::string name;
                    c.string(name);
                    const uint64_t dir = c.leb(false);
                    c.leb(false);
                    c.leb(false);
                    // The new file takes the next number after those of the header, so a later
                    // LNS_set_file can select it.
                    files.emplace_back(name, dir);
                } else if (extended == LNE_set_discriminator) {
                    c.leb(false);
                } else if (extended == LNE_HP_source_file_correlation) {
                    // size counts the opcode byte, which has been read already, hence the 1 taken
                    // off; a size of 0 must not wrap round.
                    c.at += std::min<uint64_t>(size ? size - 1 : 0, uint64_t(end - c.at));
                } else {
                    return false;  // "mangled line number section"
                }
                break;
            }
            case LNS_copy: row(false); break;
            case LNS_advance_pc:
                if (max_ops == 1) {
                    address += min_length * c.leb(false);
                } else {
                    const uint64_t adjust = c.leb(false);
                    address = (op_index + adjust) / max_ops * min_length;
                    op_index = uint8_t((op_index + adjust) % max_ops);
                }
                break;
            case LNS_advance_line: line += uint32_t(c.leb(true)); break;
            // The name is resolved when the file is selected and copied into each row, so rows do
            // not depend on the local tables that go away with this call.
            case LNS_set_file: file = fileName(dirs, files, unit, c.leb(false), has_file); break;
            // The operand has to be consumed although columns are not kept; otherwise it would be
            // taken for the next opcode.
            case LNS_set_column: c.leb(false); break;
            case LNS_negate_stmt: case LNS_set_basic_block: break;
            case LNS_const_add_pc:
                if (line_range == 0) return false;
                if (max_ops == 1) {
                    // The address step of special opcode 255, with no change of line and no row.
                    // With opcode_base 13 and line_range 14 it is (255 - 13) / 14 = 17
                    // instructions.
                    address += min_length * ((255 - opcode_base) / line_range);
                } else {
                    const uint64_t adjust = (255 - opcode_base) / line_range;
                    address += min_length * ((op_index + adjust) / max_ops);
                    op_index = uint8_t((op_index + adjust) % max_ops);
                }
                break;
            case LNS_fixed_advance_pc:
                // The operand is a plain 2-byte number, not a LEB128 one, and is not multiplied by
                // min_length.
                address += c.fixed(2);
                op_index = 0;
                break;
            default:
                // A standard opcode not handled above can still be passed over, because the header
                // says how many LEB128 operands it has.
                for (unsigned i = 0; i < lengths[op]; ++i) c.leb(false);
                break;
            }
        }
    }
    // bfd's list is newest first; sorted stably by start, the longer first; then nested ones
    // are dropped and overlapping ones trimmed.
    std::reverse(sequences.begin(), sequences.end());
    std::stable_sort(sequences.begin(), sequences.end(), [](const Sequence& a, const Sequence& b) {
        if (a.low_pc != b.low_pc) return a.low_pc < b.low_pc;
        // For equal starts the longer sequence comes first, so the pass below sees the shorter one
        // as nested in it and drops it.
        if (a.rows.back().address != b.rows.back().address) return a.rows.back().address > b.rows.back().address;
        return a.rows.back().op_index > b.rows.back().op_index;
    });
    if (!sequences.empty()) {
        std::vector<Sequence> kept;
        kept.push_back(std::move(sequences[0]));
        uint64_t last_high = kept.back().rows.back().address;
        for (size_t n = 1; n < sequences.size(); ++n) {
            // After a kept 0x100 to 0x200, a sequence from 0x120 to 0x180 is dropped, and one from
            // 0x180 to 0x240 has its low_pc raised to 0x200. Its rows stay as they are, since the
            // row in force at 0x200 may start below it. The binary search in unitNearestLine needs
            // the ascending, disjoint sequences this leaves.
            if (sequences[n].low_pc < last_high) {
                if (sequences[n].rows.back().address <= last_high) continue;
                sequences[n].low_pc = last_high;
            }
            last_high = sequences[n].rows.back().address;
            kept.push_back(std::move(sequences[n]));
        }
        sequences = std::move(kept);
    }
    unit.sequences = std::move(sequences);
    return true;
}

bool readRangeList(const Sections& s, const Unit& unit, Ranges& ranges, uint64_t offset) {
    if (!s.has_ranges) return false;
    if (offset > s.ranges.size()) return false;
    Cursor c{s.ranges.data() + offset, s.ranges.data() + s.ranges.size()};
    uint64_t base = unit.base_address;
    for (;;) {
        // A whole pair must be left. A list that runs out before its pair of zeros is a failure,
        // and both callers then give up on the unit.
        if (size_t(c.end - c.at) < 2 * size_t(unit.addr_size)) return false;
        const uint64_t low = c.fixed(unit.addr_size), high = c.fixed(unit.addr_size);
        if (low == 0 && high == 0) break;
        // bfd compares with its 64-bit -1: a 32-bit base selection is never one.
        if (low == NO_ADDRESS && high != NO_ADDRESS) base = high;
        else ranges.add(base + low, base + high);
    }
    return true;
}

// The name of the DIE DW_AT_abstract_origin or DW_AT_specification refers to, as bfd finds it.
bool abstractName(const Sections& s, const std::vector<std::unique_ptr<Unit>>& units, const Unit* unit,
                  const Attribute& ref, std::string& name, bool& has_name, bool& is_linkage, int depth) {
    if (depth > 32) return false;  // a cycle of references
    size_t at;
    size_t end = unit->end;
    if (ref.form == FORM_ref_addr) {
        // Finds the DIE referred to and walks its attributes for a name. References can lead on to
        // further DIEs, so it calls itself with a greater depth.
        if (ref.value == 0) return false;
        // This form counts from the start of .debug_info and can lead into another unit, whose
        // abbreviations and language must then be used to read the DIE. The other reference forms
        // count from the start of the unit they stand in.
        at = size_t(std::min<uint64_t>(ref.value, s.info.size()));
        if (at < unit->start || at >= unit->end) {
            for (const auto& u : units)
                if (at >= u->start && at < u->end) {
                    unit = u.get();
                    break;
                }
        }
    } else {
        at = size_t(std::min<uint64_t>(unit->start + ref.value, s.info.size()));
    }
    end = std::min(end, s.info.size());
    if (at >= end) return true;
    Cursor c{s.info.data() + at, s.info.data() + end};
    const uint64_t number = c.leb(false);
    // A null entry, or a number without an abbreviation, leaves the name as it was and is not
    // reported as a failure.
    if (!number) return true;
    const auto found = unit->abbrevs.find(number);
    if (found == unit->abbrevs.end()) return true;
    for (const auto& [attr_name, form] : found->second.attributes) {
        Attribute a;
        // An unreadable attribute ends the walk, but a name found before it is kept.
        if (!readAttribute(s, *unit, attr_name, form, c, a)) break;
        if (a.name == AT_name) {
            // A plain name only fills a gap. A linkage name, below, replaces whatever is there, so
            // it wins in either order of the attributes.
            if (!has_name && isString(a.form)) {
                name = a.text;
                has_name = a.has_string;
                if (nonMangled(unit->language)) is_linkage = true;
            }
        } else if (a.name == AT_specification) {
            // What was found so far is thrown away, so the name comes from the declaration unless
            // a later attribute of this DIE supplies one.
            has_name = false;
            name.clear();
            abstractName(s, units, unit, a, name, has_name, is_linkage, depth + 1);
        } else if ((a.name == AT_linkage_name || a.name == AT_MIPS_linkage_name) && isString(a.form)) {
            has_name = a.has_string;
            name = a.text;
            is_linkage = true;
        }
    }
    return true;
}

bool scanFunctions(const Sections& s, const std::vector<std::unique_ptr<Unit>>& units, Unit& unit) {
    Cursor c{s.info.data() + unit.first_child, s.info.data() + s.info.size()};
    // The walk starts inside the unit DIE, one level deep. A DIE with children opens a level and a
    // null entry closes one; the scan is over when the unit DIE's own level closes.
    int nesting = 1;
    while (nesting) {
        if (c.at >= c.end) return false;
        const uint64_t number = c.leb(false);
        if (!number) {
            --nesting;
            continue;
        }
        const auto found = unit.abbrevs.find(number);
        if (found == unit.abbrevs.end()) return false;
        const Abbrev& abbrev = found->second;
        // Valid only while this DIE is being read: the next emplace_back can move the whole
        // vector.
        Function* function = nullptr;
        if (abbrev.tag == TAG_subprogram || abbrev.tag == TAG_entry_point || abbrev.tag == TAG_inlined_subroutine) {
            unit.functions.emplace_back();
            function = &unit.functions.back();
            function->tag = abbrev.tag;
        }
        uint64_t low_pc = 0, high_pc = 0;
        bool high_relative = false;
        for (const auto& [name, form] : abbrev.attributes) {
            Attribute a;
            // Attributes are decoded for DIEs of other kinds too, because the next DIE starts only
            // where the last value of this one ends.
            if (!readAttribute(s, unit, name, form, c, a)) return false;
            if (!function) continue;
            switch (a.name) {
            case AT_abstract_origin: case AT_specification:
                function->has_name = false;
                function->name.clear();
                abstractName(s, units, &unit, a, function->name, function->has_name, function->is_linkage, 0);
                break;
            case AT_name:
                // A name already taken from a linkage name or a reference is not overwritten by
                // the plain one.
                if (!function->has_name && isString(a.form)) {
                    function->name = a.text;
                    function->has_name = a.has_string;
                    if (nonMangled(unit.language)) function->is_linkage = true;
                }
                break;
            case AT_linkage_name: case AT_MIPS_linkage_name:
                if (isString(a.form)) {
                    function->name = a.text;
                    function->has_name = a.has_string;
                    function->is_linkage = true;
                }
                break;
            case AT_low_pc: low_pc = a.value; break;
            case AT_high_pc:
                high_pc = a.value;
                // In address form high_pc is the end itself; in another form it is the distance
                // from low_pc.
                high_relative = a.form != FORM_addr;
                break;
            case AT_ranges:
                if (!readRangeList(s, unit, function->ranges, a.value)) return false;
                break;
            default:
                break;
            }
        }
        // Done after the loop, as the two attributes can come in either order. A low_pc of 0x100
        // with a constant high_pc of 0x20 gives the range 0x100 to 0x120.
        if (high_relative) high_pc += low_pc;
        if (function && high_pc != 0) function->ranges.add(low_pc, high_pc);
        if (abbrev.children) ++nesting;
    }
    return true;
}

}  // namespace

// Defined here because destroying the units needs the complete type Unit, which only this file
// has.
DwarfLines::~DwarfLines() = default;

std::vector<uint8_t> DwarfLines::relocated(const Object& object, int section) const {
    const Section& s = object.sections[size_t(section)];
    std::vector<uint8_t> bytes;
    // Works on a copy, so the object's own section data stays unrelocated.
    if (s.data) bytes.assign(s.data, s.data + s.size);
    if (size_t(section) >= object.relocations.size()) return bytes;
    for (const Rela& r : object.relocations[size_t(section)]) {
        // The DIFF relocations' special function leaves the assembler's difference in place.
        if (r.type != R_AVR_32 || uint64_t(r.offset) + 4 > bytes.size() || r.symbol >= object.symbols.size())
            continue;
        const Symbol& sym = object.symbols[r.symbol];
        // Common and undefined symbols count as 0. A symbol with a reserved section index, such as
        // an absolute one, keeps its value but gets no section address added.
        uint64_t value = sym.shndx == SHN_COMMON || sym.shndx == SHN_UNDEF ? 0 : sym.value;
        if (sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE && sym.shndx < section_address_.size())
            value += section_address_[sym.shndx];
        uint32_t word = uint32_t(bytes[r.offset] | bytes[r.offset + 1] << 8 | bytes[r.offset + 2] << 16 |
                                 uint32_t(bytes[r.offset + 3]) << 24);
        // The word already in the section is added to, not replaced. With 0 stored, a section
        // address of 0x200, a symbol value of 0x10 and an addend of 4, the result is 0x214.
        word += uint32_t(value + uint64_t(int64_t(r.addend)));
        for (int b = 0; b < 4; ++b) bytes[r.offset + size_t(b)] = uint8_t(word >> (8 * b));
    }
    return bytes;
}

DwarfLines::DwarfLines(const Object& object, std::vector<uint64_t> section_address, std::vector<uint64_t> own_address)
    : section_address_(std::move(section_address)), own_address_(std::move(own_address)) {
    // Both lists get one entry for each section, 0 where the caller gave none. This has to precede
    // the relocated() calls, which read section_address_.
    section_address_.resize(object.sections.size(), 0);
    own_address_.resize(object.sections.size(), 0);
    int info = -1, abbrev = -1, line = -1, str = -1, ranges = -1;
    for (size_t i = 0; i < object.sections.size(); ++i) {
        const std::string& name = object.sections[i].name;
        int* slot = name == ".debug_info" ? &info : name == ".debug_abbrev" ? &abbrev : name == ".debug_line" ? &line
                    : name == ".debug_str" ? &str : name == ".debug_ranges" ? &ranges : nullptr;
        // If several sections share a name, the first is used and the rest are ignored.
        if (slot && *slot < 0) *slot = int(i);
    }
    // Without .debug_info nothing is loaded, and has_info_, left unset, makes each find() return
    // false.
    if (info < 0) return;
    has_info_ = true;
    info_ = relocated(object, info);
    if (abbrev >= 0) abbrev_ = relocated(object, abbrev);
    if (line >= 0) line_ = relocated(object, line);
    if (str >= 0) str_ = relocated(object, str);
    if (ranges >= 0) ranges_ = relocated(object, ranges);
    has_line_ = line >= 0;
    has_str_ = str >= 0;
    has_ranges_ = ranges >= 0;
}

bool DwarfLines::readNextUnit() {
    // Reads one unit's header and its first DIE, and leaves the lines and functions for later.
    // False means damage. True does not promise a new unit, since an empty length is merely
    // stepped over, so the caller compares the size of units_.
    const size_t start = next_unit_;
    Cursor c{info_.data() + start, info_.data() + info_.size()};
    uint64_t length = c.fixed(4);
    unsigned offset_size = 4;
    if (length == 0xffffffff) {
        offset_size = 8;
        length = c.fixed(8);
    } else if (length == 0) {
        // A first word of 0 also selects 8-byte offsets, and the length is then the word after it.
        // If that is 0 as well, only these two words are skipped.
        offset_size = 8;
        length = c.fixed(4);
    }
    const size_t header = size_t(c.at - info_.data());
    if (length == 0) {
        next_unit_ = header;
        return true;
    }
    // A unit that claims more than the section holds ends with the section, so unit->end is a
    // valid offset.
    if (length > info_.size() - header) length = info_.size() - header;
    auto unit = std::make_unique<Unit>();
    unit->start = start;
    unit->end = header + size_t(length);
    unit->offset_size = offset_size;
    c.end = info_.data() + unit->end;
    const Sections s{info_, abbrev_, line_, str_, ranges_, has_str_, has_line_, has_ranges_};
    unit->version = unsigned(c.fixed(2));
    const uint64_t abbrev_offset = c.fixed(offset_size);
    unit->addr_size = unsigned(c.fixed(1));
    if (unit->version < 2 || unit->version > 4) return false;
    if (unit->addr_size != 2 && unit->addr_size != 4 && unit->addr_size != 8) return false;
    if (!readAbbrevs(s, abbrev_offset, unit->abbrevs)) return false;
    const uint64_t number = c.leb(false);
    const auto found = unit->abbrevs.find(number);
    // The first DIE must be a real one with an abbreviation, as the unit's addresses and the
    // offset of its line program come from it.
    if (!number || found == unit->abbrevs.end()) return false;
    uint64_t low_pc = 0, high_pc = 0;
    bool high_relative = false;
    for (const auto& [name, form] : found->second.attributes) {
        Attribute a;
        if (!readAttribute(s, *unit, name, form, c, a)) return false;
        switch (a.name) {
        case AT_stmt_list:
            unit->has_stmt_list = true;
            unit->line_offset = a.value;
            break;
        case AT_low_pc:
            low_pc = a.value;
            // Kept apart from the unit's own range because the functions' range lists, read later
            // by scanFunctions, are relative to it.
            if (found->second.tag == TAG_compile_unit) unit->base_address = low_pc;
            break;
        case AT_high_pc:
            high_pc = a.value;
            high_relative = a.form != FORM_addr;
            break;
        case AT_ranges:
            if (!readRangeList(s, *unit, unit->ranges, a.value)) return false;
            break;
        case AT_comp_dir:
            if (isString(a.form) && a.has_string) {
                unit->comp_dir = a.text;
                unit->has_comp_dir = true;
            }
            break;
        case AT_language: unit->language = a.value; break;
        default: break;
        }
    }
    if (high_relative) high_pc += low_pc;
    if (high_pc != 0) unit->ranges.add(low_pc, high_pc);
    unit->first_child = size_t(c.at - info_.data());
    // Reached only when the whole DIE was read. A damaged unit therefore neither enters units_ nor
    // moves next_unit_ on.
    next_unit_ = unit->end;
    units_.push_back(std::move(unit));
    return true;
}

namespace {

// The unit's answer for one address: the range of the sequence whose line was found (0: none).
uint64_t unitNearestLine(const Sections& s, const std::vector<std::unique_ptr<Unit>>& units, Unit& unit,
                         uint64_t address, DwarfLine& out, const Function*& function) {
    if (unit.error) return 0;
    if (!unit.decoded) {
        unit.decoded = true;
        // A unit without a line program can never answer, so it is marked as failed just like a
        // damaged one.
        if (!unit.has_stmt_list || !decodeLines(s, unit)) {
            unit.error = true;
            return 0;
        }
        if (unit.first_child < unit.end && !scanFunctions(s, units, unit)) {
            unit.error = true;
            return 0;
        }
    }
    function = nullptr;
    uint64_t best = 0;
    // The smallest range holding the address wins, so an inlined call at 0x140 to 0x150 is
    // preferred to the function around it at 0x100 to 0x200. Going backwards with a strict
    // comparison gives a tie to the later DIE.
    for (auto f = unit.functions.rbegin(); f != unit.functions.rend(); ++f)
        for (const auto& [low, high] : f->ranges.list)
            if (address >= low && address < high && (!function || high - low < best)) {
                function = &*f;
                best = high - low;
            }
    const Sequence* seq = nullptr;
    // The sequences are sorted and disjoint, so halving works. seq is left at the last one looked
    // at, which need not hold the address; that is why it is tested again after the loop.
    size_t low = 0, high = unit.sequences.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        seq = &unit.sequences[mid];
        if (address < seq->low_pc) high = mid;
        else if (address >= seq->rows.back().address) low = mid + 1;
        else break;
    }
    out.has_file = false;
    out.file.clear();
    if (seq && address >= seq->low_pc && address < seq->rows.back().address) {
        // From the top down, the first row at or below the address is the one in force. Among rows
        // that share an address this picks the last.
        for (size_t k = seq->rows.size(); k-- > 0;) {
            const Row& row = seq->rows[k];
            if (address < row.address) continue;
            if (row.end_sequence || k + 1 == seq->rows.size()) break;
            out.has_file = row.has_file;
            out.file = row.file;
            out.line = row.line;
            // The sequence's length serves as the measure of how close the match is: find()
            // prefers the smaller one among the units.
            return seq->rows.back().address - seq->low_pc;
        }
    }
    return 0;
}

}  // namespace

bool DwarfLines::find(uint32_t section, uint32_t offset, DwarfLine& out) {
    // Asks the units already read first and reads further ones only if those have no line. The
    // object is changed by this: units are read and decoded, and the first call uses other section
    // addresses than later ones.
    out = DwarfLine();
    if (!has_info_) return false;  // no stash: every search is a first one, and finds nothing
    // bfd lays the object's sections out when it reads the DWARF and back at 0 after each
    // search; later searches find the stash current and do not lay them out again, so only the
    // first sees the addresses the debugging sections were relocated for.
    const std::vector<uint64_t>& base = searched_ ? own_address_ : section_address_;
    searched_ = true;
    // Handed back so that the caller knows which base was added to the offset in this search.
    out.section_base = section < base.size() ? base[section] : 0;
    const uint64_t address = uint64_t(offset) + out.section_base;
    const Sections s{info_, abbrev_, line_, str_, ranges_, has_str_, has_line_, has_ranges_};
    const Function* function = nullptr;
    // The units read so far, newest first: the smallest sequence wins, a tie to the later one.
    uint64_t min_range = NO_ADDRESS;
    DwarfLine local;
    const Function* local_function = nullptr;
    for (auto u = units_.rbegin(); u != units_.rend(); ++u) {
        if (!(*u)->ranges.unset() && !(*u)->ranges.contains(address)) continue;
        const uint64_t range = unitNearestLine(s, units_, **u, address, local, local_function);
        if (range == 0 || range > min_range) continue;
        // Fields are taken over one by one: a better match that has no file, function or line
        // leaves the one from an earlier unit standing.
        if (local.has_file) {
            out.has_file = true;
            out.file = local.file;
        }
        if (local_function) function = local_function;
        if (local.line) out.line = local.line;
        min_range = range;
    }
    bool found = out.line != 0;
    // Then the units not read yet, until one has the line.
    while (!found && !damaged_ && next_unit_ < info_.size()) {
        const size_t before = units_.size();
        if (!readNextUnit()) {
            // No further units are read in this or later searches, but those read before the
            // damage still answer.
            damaged_ = true;
            break;
        }
        // Nothing was added, only an empty length skipped, so units_.back() would be an older unit
        // that has been searched already.
        if (units_.size() == before) continue;
        Unit& unit = *units_.back();
        if (!unit.ranges.unset() && !unit.ranges.contains(address)) continue;
        const uint64_t range = unitNearestLine(s, units_, unit, address, out, function);
        found = range != 0;
    }
    if (!found) return false;
    if (function) {
        out.has_function = function->has_name;
        out.function = function->name;
        out.function_is_linkage = function->is_linkage;
        out.function_low = function->ranges.list.empty() ? 0 : function->ranges.list[0].first;
        // The pointer is turned into a unit number and an index by finding the vector that holds
        // it. settleFunctionName needs both to get back to the same Function.
        for (size_t u = 0; u < units_.size(); ++u) {
            const auto& list = units_[u]->functions;
            if (!list.empty() && function >= &list.front() && function <= &list.back()) {
                out.unit = u;
                out.function_index = size_t(function - &list.front());
            }
        }
    }
    return true;
}

void DwarfLines::settleFunctionName(DwarfLine& line, const std::string* name) {
    // Writes the caller's decision on the name into the stored Function as well as into line, so
    // later searches that hit this function return it too. A null name keeps the present one and
    // only marks it as the linkage name. line must come from a find() that found a function, as
    // its unit and index are used unchecked.
    Function& f = units_[line.unit]->functions[line.function_index];
    if (name) {
        f.name = *name;
        f.has_name = true;
    }
    f.is_linkage = true;
    line.has_function = f.has_name;
    line.function = f.name;
    line.function_is_linkage = true;
}

std::vector<uint64_t> ownAddresses(const Object& object, const std::vector<int64_t>& output_address) {
    std::vector<uint64_t> addresses(object.sections.size(), 0);
    for (size_t i = 1; i < object.sections.size(); ++i) {
        // A section past the end of the list is treated like -1, which takes the address in the
        // section's own header. Other negative values give 0.
        const int64_t given = i < output_address.size() ? output_address[i] : -1;
        addresses[i] = given >= 0 ? uint64_t(given) : given == -1 ? object.sections[i].addr : 0;
    }
    return addresses;
}

std::vector<uint64_t> searchAddresses(const Object& object, const std::vector<int64_t>& output_address) {
    // Sections with an output address keep it. Those marked -1 that have no address of their own
    // are laid out one after another if they are allocated or named .debug_info; the rest stay at
    // 0.
    std::vector<uint64_t> addresses(object.sections.size(), 0);
    std::vector<size_t> laid;
    for (size_t i = 1; i < object.sections.size(); ++i) {
        const Section& s = object.sections[i];
        const int64_t given = i < output_address.size() ? output_address[i] : -1;
        if (given >= 0) addresses[i] = uint64_t(given);
        else if (given == -1 && s.addr == 0 && ((s.flags & SHF_ALLOC) || s.name == ".debug_info")) laid.push_back(i);
    }
    // A single such section stays at 0, where the layout would put it anyway.
    if (laid.size() <= 1) return addresses;
    uint64_t last = 0, last_dwarf = 0;
    for (const size_t i : laid) {
        const Section& s = object.sections[i];
        // The .debug_info sections are packed from 0 in a count of their own, without alignment,
        // and do not shift the allocated ones.
        if (!(s.flags & SHF_ALLOC)) {
            addresses[i] = last_dwarf;
            last_dwarf += s.size;
            continue;
        }
        uint64_t align = 1;
        while (align < s.addralign) align <<= 1;  // bfd keeps the power of two at or above it
        // Rounds up to the alignment: after 5 bytes, a section aligned to 4 goes to (5 + 3) & ~3 =
        // 8. The mask works only because align is a power of two.
        last = (last + align - 1) & ~(align - 1);
        addresses[i] = last;
        last += s.size;
    }
    return addresses;
}

}  // namespace elf
