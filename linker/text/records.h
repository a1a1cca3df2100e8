// The object-line reader: the lines of every input file in turn, the lexer primitives that
// all record handlers share (character classes, identifiers, numbers in the current radix),
// and the records that frame a module (radix, header, name). The dispatch of the other
// records by letter and pass belongs to the link run.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "linker/common/line_source.h"
#include "linker/common/diagnostics.h"

struct InputFile;
struct AreaSegment;
struct Symbol;

struct Module {
    InputFile* file = nullptr;
    uint32_t area_count = 0;             // declared by the header
    std::vector<AreaSegment*> areas;     // filled in order; never longer than area_count
    uint32_t symbol_count = 0;
    std::vector<Symbol*> symbols;
    std::string name;
    // Entries are added as records arrive, so a header that declares millions of entries
    // costs nothing until the records are really there.
    AreaSegment* area(uint32_t n) const { return n < areas.size() ? areas[n] : nullptr; }
    Symbol* symbol(uint32_t n) const { return n < symbols.size() ? symbols[n] : nullptr; }
};

constexpr int LINE_MAX_CHARS = 1023;  // longer lines arrive in pieces
constexpr size_t NAME_MAX_CHARS = 128;  // identifiers are cut here

struct Reader {
    char line[LINE_MAX_CHARS + 1] = {};
    const char* pos = line;
    InputFile* first_input = nullptr;  // the list this pass reads
    InputFile* input = nullptr;
    bool started = false;     // input position has moved onto the list
    bool exhausted = false;
    bool reading = false;     // source holds the bytes of input
    bool input_has_nul = false;  // a NUL byte somewhere in them
    LineSource source;
    int radix = 10;
    bool high_byte_first = false;
    Module* current_module = nullptr;
    size_t module_cursor = 0;  // pass 1: index of the next module to select
    bool any_header = false;   // a module header was read somewhere in the run
};
extern Reader reader;

struct ModuleList {
    std::deque<Module> storage;
    std::vector<Module*> modules;  // in reading order
};
extern ModuleList module_list;

// Starts a pass over the files of the list beginning at first.
void startReading(InputFile* first);
bool nextLine();
void setReadPosition(const char* text);  // for definition texts
std::string readIdentifier(int first = 0);
void skipWord();

// ---- the lexer primitives, inline: they run for every character of every input ----

namespace lexer {
enum : uint8_t { CLASS_LETTER = 1, CLASS_DIGIT = 2, CLASS_OPERATOR = 4, CLASS_BLANK = 8 };

constexpr std::array<uint8_t, 256> makeClassTable() {
    std::array<uint8_t, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = CLASS_LETTER;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = CLASS_LETTER;
    table['$'] = table['.'] = table['_'] = CLASS_LETTER;
    for (int c = '0'; c <= '9'; ++c) table[c] = CLASS_DIGIT;
    for (char c : std::string_view("%&*+-/<>^|")) table[uint8_t(c)] = CLASS_OPERATOR;
    table[' '] = table['\t'] = CLASS_BLANK;
    return table;
}
inline constexpr std::array<uint8_t, 256> char_class = makeClassTable();

// 0 to 9 for "0" to "9", 10 to 15 for "A" to "F" and "a" to "f", 99 for any other byte.
constexpr std::array<uint8_t, 256> makeDigitTable() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = 99;
    for (int c = '0'; c <= '9'; ++c) table[c] = uint8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) table[c] = uint8_t(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) table[c] = uint8_t(c - 'a' + 10);
    return table;
}
inline constexpr std::array<uint8_t, 256> digit_value = makeDigitTable();

inline bool hasClass(int c, uint8_t cls) { return c >= 0 && c < 256 && (char_class[size_t(c)] & cls); }
}  // namespace lexer

inline int getChar() {
    int c = uint8_t(*reader.pos);
    if (c) ++reader.pos;
    return c;
}
inline void ungetChar() { --reader.pos; }
inline int getNonBlank() {
    int c;
    do c = getChar();
    while (c == ' ' || c == '\t');
    return c;
}
inline int getNonBlankOrEnd() {  // 0 at end of line and at ';'
    int c = getNonBlank();
    return c == ';' ? 0 : c;
}
inline bool moreOnLine() {
    int c = getNonBlank();
    if (c) ungetChar();
    return c != 0 && c != ';';
}
inline bool isLetter(int c) { return lexer::hasClass(c, lexer::CLASS_LETTER); }
inline bool isBlank(int c) { return lexer::hasClass(c, lexer::CLASS_BLANK); }  // space and tab
inline bool isBinaryOperator(int c) { return lexer::hasClass(c, lexer::CLASS_OPERATOR); }
inline int digitValue(int c) { return c >= 0 && c < 256 ? lexer::digit_value[size_t(c)] : 99; }
inline bool isDigitOfRadix(int c, int radix) { return digitValue(c) < radix; }
// The blanks before it are skipped, then every digit of the current radix is taken
// (value x radix + digit, wrapping at 32 bits); the character that ends it stays.
inline uint32_t readNumber() {
    const char* p = reader.pos;
    while (*p == ' ' || *p == '\t') ++p;
    const uint32_t radix = uint32_t(reader.radix);
    uint32_t value = 0;
    for (uint32_t d; (d = lexer::digit_value[uint8_t(*p)]) < radix; ++p) value = value * radix + d;
    reader.pos = p;
    return value;
}
// The characters from p up to the next blank or the end, after any blanks; p stops there.
std::string readWord(const char*& p);

// Records that frame a module; the radix record's letter has been read.
void radixRecord(int letter);
void moduleHeader();       // pass 0
void moduleName();         // pass 0
void selectNextModule();   // pass 1: the n-th header selects the n-th module of pass 0
