// Test-side COFF reader, written apart from the writer: parses headers, sections, the
// line-number table, symbols with their auxiliary entries and the string table, and rejects
// any offset, count or name that does not fit the file.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace coffreader {

// Turns the bytes of a COFF file into a File that tests can query. parse() reads the headers
// first, because their offsets and counts locate everything else, and checks each range before it
// reads from it. The string table is checked before the symbols are walked, since long names point
// into it. parse() appends lines and symbols, so it needs a fresh File, and after an error the
// File keeps what was read so far. Tests then look up entries with find() and at().
struct Section {
    std::string name;
    uint32_t physical = 0, virtual_address = 0, size = 0, contents = 0, relocations = 0,
             line_offset = 0;
    uint16_t relocation_count = 0, line_count = 0;
    uint32_t flags = 0;
};

struct Line {
    // In an entry whose line is 0 this is the symbol index of a function; otherwise it is an
    // address.
    uint32_t symbol_or_address;
    uint16_t line;
};

using Aux = std::array<uint8_t, 18>;

struct Symbol {
    // Position in the file's table, where auxiliary entries count too: a first symbol with one
    // auxiliary entry gives the next symbol index 2, though it is symbols[1].
    uint32_t index = 0;
    std::string name;
    bool long_name = false;  // stored in the string table
    uint32_t value = 0;
    int16_t section = 0;
    uint16_t type = 0;
    uint8_t storage = 0;
    std::vector<Aux> aux;
};

struct File {
    uint16_t magic = 0, section_count = 0, optional_size = 0, flags = 0;
    uint32_t time_stamp = 0, symbol_offset = 0, symbol_count = 0;
    uint16_t optional_magic = 0, optional_flags = 0;
    bool optional_rest_zero = true;
    Section sections[2];
    std::vector<uint8_t> text;
    std::vector<Line> lines;
    std::vector<Symbol> symbols;  // primary entries only; auxiliary ones hang below them
    bool has_string_table = false;
    uint32_t string_table_length = 0;

    // The count drops only when the name matches, so find(".file", 1) gives the second ".file".
    // The pointer is valid as long as the symbols vector is left alone.
    const Symbol* find(const std::string& name, size_t nth = 0) const {
        for (const Symbol& s : symbols)
            if (s.name == name && nth-- == 0) return &s;
        return nullptr;
    }
    // An index that falls on an auxiliary entry matches nothing and gives nullptr.
    const Symbol* at(uint32_t index) const {
        for (const Symbol& s : symbols)
            if (s.index == index) return &s;
        return nullptr;
    }
};

inline uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The high half is widened before the shift, as shifting it as an int could overflow into the sign
// bit.
inline uint32_t u32(const uint8_t* p) { return u16(p) | uint32_t(u16(p + 2)) << 16; }
inline uint16_t aux16(const Aux& a, size_t at) { return u16(a.data() + at); }
inline uint32_t aux32(const Aux& a, size_t at) { return u32(a.data() + at); }

// Returns an empty string on success, else what was wrong.
inline std::string parse(const std::vector<uint8_t>& b, File& f) {
    // The sum is taken in 64 bits, so a 32-bit offset near the top cannot wrap round and seem to
    // fit.
    auto fits = [&](uint64_t offset, uint64_t size) { return offset + size <= b.size(); };
    if (!fits(0, 20)) return "short file header";
    f.magic = u16(&b[0]);
    f.section_count = u16(&b[2]);
    f.time_stamp = u32(&b[4]);
    f.symbol_offset = u32(&b[8]);
    f.symbol_count = u32(&b[12]);
    f.optional_size = u16(&b[16]);
    f.flags = u16(&b[18]);
    if (f.section_count != 2 || f.optional_size != 28) return "unexpected header counts";
    if (!fits(20, 28 + 2 * 40)) return "short headers";
    f.optional_magic = u16(&b[20]);
    f.optional_flags = u16(&b[22]);
    // The optional header spans bytes 20 to 47; the two fields above take its first four.
    for (size_t i = 24; i < 48; ++i) f.optional_rest_zero &= b[i] == 0;
    for (int s = 0; s < 2; ++s) {
        const uint8_t* h = &b[48 + 40 * s];
        Section& x = f.sections[s];
        x.name.assign(reinterpret_cast<const char*>(h), 8);
        // A name of exactly eight characters has no terminator, so all eight are kept.
        x.name.resize(x.name.find('\0') == std::string::npos ? 8 : x.name.find('\0'));
        x.physical = u32(h + 8);
        x.virtual_address = u32(h + 12);
        x.size = u32(h + 16);
        x.contents = u32(h + 20);
        x.relocations = u32(h + 24);
        x.line_offset = u32(h + 28);
        x.relocation_count = u16(h + 32);
        x.line_count = u16(h + 34);
        x.flags = u32(h + 36);
        // An empty section may carry any contents offset, because nothing is read through it.
        if (x.size && !fits(x.contents, x.size)) return "section contents outside the file";
        if (x.line_count && !fits(x.line_offset, 6ull * x.line_count))
            return "lines outside the file";
    }
    const Section& text = f.sections[0];
    if (text.size) f.text.assign(b.begin() + text.contents, b.begin() + text.contents + text.size);
    for (uint32_t i = 0; i < text.line_count; ++i) {
        const uint8_t* p = &b[text.line_offset + 6 * i];
        f.lines.push_back({u32(p), u16(p + 4)});
    }
    if (!fits(f.symbol_offset, 18ull * f.symbol_count)) return "symbols outside the file";
    uint64_t strings_at = f.symbol_offset + 18ull * f.symbol_count;
    if (fits(strings_at, 4)) {
        f.has_string_table = true;
        // The length counts its own four bytes, so 4 means a table without strings.
        f.string_table_length = u32(&b[strings_at]);
        if (f.string_table_length < 4 || !fits(strings_at, f.string_table_length))
            return "bad string table length";
        if (strings_at + f.string_table_length != b.size()) return "bytes after the string table";
        // With a final zero byte, a name starting anywhere inside the table also ends inside it.
        if (f.string_table_length > 4 && b[strings_at + f.string_table_length - 1] != 0)
            return "unterminated string table";
    } else if (strings_at != b.size()) {
        return "bytes after the symbol table";
    }
    for (uint32_t i = 0; i < f.symbol_count;) {
        const uint8_t* p = &b[f.symbol_offset + 18ull * i];
        Symbol s;
        s.index = i;
        // Zero in the first four bytes marks a string table offset; eight zero bytes are an empty
        // inline name.
        if (u32(p) == 0 && u32(p + 4) != 0) {
            uint32_t offset = u32(p + 4);
            if (!f.has_string_table || offset < 4 || offset >= f.string_table_length)
                return "name offset outside the string table";
            s.name = reinterpret_cast<const char*>(&b[strings_at + offset]);
            s.long_name = true;
        } else {
            s.name.assign(reinterpret_cast<const char*>(p), 8);
            s.name.resize(s.name.find('\0') == std::string::npos ? 8 : s.name.find('\0'));
        }
        s.value = u32(p + 8);
        s.section = int16_t(u16(p + 12));
        s.type = u16(p + 14);
        s.storage = p[16];
        uint8_t count = p[17];
        // Checked before the copy below, which would otherwise read past the symbol table.
        if (uint64_t(i) + 1 + count > f.symbol_count) return "auxiliary entries past the table";
        for (uint8_t a = 0; a < count; ++a) {
            Aux aux;
            std::copy(p + 18 * (a + 1), p + 18 * (a + 2), aux.begin());
            s.aux.push_back(aux);
        }
        i += 1 + count;
        f.symbols.push_back(std::move(s));
    }
    return "";
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        // An int keeps a 0xFF byte distinct from EOF.
        int c;
        while ((c = std::fgetc(in)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(in);
    }
    return bytes;
}

// The ".file" name spread over its auxiliary entries.
inline std::string fileName(const Symbol& s) {
    std::string name;
    // A zero byte ends the part held by one entry, and the next entry still adds its own.
    for (const Aux& a : s.aux)
        for (size_t i = 0; i < 14 && a[i]; ++i) name += char(a[i]);
    return name;
}

}  // namespace coffreader
