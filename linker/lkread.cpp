// The object-line reader: delivers the lines of every input file in turn, offers the lexer
// primitives the record handlers share, and dispatches each line by record letter and pass.
#include "linker/lkread.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "linker/lkarea.h"
#include "linker/lkeval.h"
#include "linker/lkmain.h"
#include "linker/lkrloc.h"
#include "linker/lksubs.h"
#include "linker/lksym.h"
#include "linker/debug.h"

Reader reader;
ModuleList module_list;

namespace {

enum : uint8_t { CLASS_LETTER = 1, CLASS_DIGIT = 2, CLASS_OPERATOR = 4, CLASS_BLANK = 8 };

constexpr auto makeClassTable() {
    std::array<uint8_t, 128> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = CLASS_LETTER;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = CLASS_LETTER;
    table['$'] = table['.'] = table['_'] = CLASS_LETTER;
    for (int c = '0'; c <= '9'; ++c) table[c] = CLASS_DIGIT;
    for (char c : std::string_view("%&*+-/<>^|")) table[uint8_t(c)] = CLASS_OPERATOR;
    table[' '] = table['\t'] = CLASS_BLANK;
    return table;
}
constexpr auto char_class = makeClassTable();

bool hasClass(int c, uint8_t cls) { return c >= 0 && c < 128 && (char_class[c] & cls); }

// The current input's bytes, read in blocks; lines are cut out with memchr rather than
// character by character.
struct InputBlock {
    char bytes[16384];
    size_t pos = 0, end = 0;
} block;

bool fillBlock(FILE* stream) {
    if (block.pos < block.end) return true;
    block.pos = 0;
    block.end = std::fread(block.bytes, 1, sizeof block.bytes, stream);
    return block.end != 0;
}

// Reads up to LINE_MAX_CHARS characters, stopping after a newline. Returns the count read,
// 0 at end of file. A carriage return before the newline is dropped, as a text stream
// would, so a full-length line ending in CR LF is still one line. NUL bytes are kept as
// they are; they end the line for the lexer.
size_t readPiece(FILE* stream, char* buffer) {
    size_t n = 0;
    while (n < size_t(LINE_MAX_CHARS)) {
        if (!fillBlock(stream)) break;
        size_t take = std::min(block.end - block.pos, size_t(LINE_MAX_CHARS) - n);
        const char* from = block.bytes + block.pos;
        const void* newline = std::memchr(from, '\n', take);
        if (newline) take = size_t(static_cast<const char*>(newline) - from) + 1;
        std::memcpy(buffer + n, from, take);
        n += take;
        block.pos += take;
        if (newline) break;
    }
    if (n == size_t(LINE_MAX_CHARS) && buffer[n - 1] == '\r' && fillBlock(stream) &&
        block.bytes[block.pos] == '\n') {
        ++block.pos;
        buffer[n - 1] = '\n';
    } else if (n >= 2 && buffer[n - 1] == '\n' && buffer[n - 2] == '\r') {
        buffer[--n - 1] = '\n';
    }
    buffer[n] = '\0';
    return n;
}

void moduleHeader() {
    Module* module = &module_list.storage.emplace_back();
    module->file = reader.input;
    module_list.modules.push_back(module);
    reader.current_module = module;
    reader.any_header = true;
    module->area_count = readNumber();
    skipWord();
    module->symbol_count = readNumber();
}

void moduleName() {
    if (!reader.any_header) {
        reportError("no header defined");
        return;
    }
    reader.current_module->name = readIdentifier();
}

void selectNextModule() {
    // Pass 1 re-reads the input of pass 0, so the n-th header selects the n-th module.
    if (reader.module_cursor < module_list.modules.size())
        reader.current_module = module_list.modules[reader.module_cursor++];
    else
        reader.current_module = nullptr;
}

}  // namespace

bool isLetter(int c) { return hasClass(c, CLASS_LETTER); }
bool isBinaryOperator(int c) { return hasClass(c, CLASS_OPERATOR); }

int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

bool isDigitOfRadix(int c, int radix) { return digitValue(c) < radix; }

void resetReader() {
    if (reader.stream) std::fclose(reader.stream);
    reader.stream = nullptr;
    block.pos = block.end = 0;
    reader.input = nullptr;
    reader.started = false;
    reader.exhausted = false;
    reader.current_module = nullptr;
    reader.module_cursor = 0;
    reader.radix = 10;
    reader.line[0] = '\0';
    reader.pos = reader.line;
}

bool nextLine() {
    if (reader.exhausted) return false;
    for (;;) {
        if (reader.stream) {
            size_t n = readPiece(reader.stream, reader.line);
            if (n > 0) {
                if (reader.line[n - 1] == '\n') {
                    reader.line[--n] = '\0';
                    ++reader.line_count;
                }
                reader.pos = reader.line;
                return true;
            }
            std::fclose(reader.stream);
            reader.stream = nullptr;
        }
        reader.input = reader.started ? reader.input->next : settings.inputs;
        reader.started = true;
        if (!reader.input) {
            reader.exhausted = true;
            return false;
        }
        reader.stream = openOutput(reader.input->name, nullptr, "r");
        setvbuf(reader.stream, nullptr, _IONBF, 0);  // the block buffer is the only one
        block.pos = block.end = 0;
        setMessageContext(reader.input->kind == INPUT_LIBRARY ? "<library>" : reader.input->name.c_str());
        reader.line_count = 0;
    }
}

void setReadPosition(const char* text) { reader.pos = text; }

int getChar() {
    int c = uint8_t(*reader.pos);
    if (c) ++reader.pos;
    return c;
}

void ungetChar() { --reader.pos; }

int getNonBlank() {
    int c;
    do c = getChar();
    while (c == ' ' || c == '\t');
    return c;
}

int getNonBlankOrEnd() {
    int c = getNonBlank();
    return c == ';' ? 0 : c;
}

bool moreOnLine() {
    int c = getNonBlank();
    if (c) ungetChar();
    return c != 0 && c != ';';
}

std::string readIdentifier(int first) {
    std::string name;
    int c = first ? first : getNonBlank();
    if (!c) return name;
    name.push_back(char(c));
    while (isLetter(uint8_t(*reader.pos)) || hasClass(uint8_t(*reader.pos), CLASS_DIGIT)) {
        c = getChar();
        if (name.size() < NAME_MAX_CHARS) name.push_back(char(c));
    }
    return name;
}

void skipWord() { readIdentifier(); }

uint32_t readNumber() {
    int c = getNonBlank();
    if (c) ungetChar();
    uint32_t value = 0;
    while (isDigitOfRadix(uint8_t(*reader.pos), reader.radix))
        value = value * uint32_t(reader.radix) + uint32_t(digitValue(getChar()));
    return value;
}

void dispatchRecord() {
    int c = getNonBlankOrEnd();
    if (!c) return;
    const bool pass0 = settings.pass == 0;
    switch (c) {
    case 'X': case 'D': case 'Q': {
        reader.radix = c == 'X' ? 16 : c == 'D' ? 10 : 8;
        int order = getChar();
        if (order == 'H') reader.high_byte_first = true;
        else if (order == 'L') reader.high_byte_first = false;
        break;
    }
    case 'H':
        if (pass0) moduleHeader();
        else selectNextModule();
        break;
    case 'M':
        if (pass0) moduleName();
        break;
    case 'A':
        if (pass0) areaRecord();
        break;
    case 'S':
        if (pass0) symbolRecord();
        break;
    case 'T':
        if (!pass0) textRecord();
        break;
    case 'R':
        if (!pass0) relocationRecord();
        break;
    case 'P':
        if (!pass0) pagingRecord();
        break;
    case 'd':
        if (pass0) debugRecord();
        break;
    case '!':
        if (pass0 && getNonBlank() == 'b') addBaseDefinition(reader.pos, true);
        break;
    default:
        break;
    }
}

void clearModules() {
    module_list.modules.clear();
    module_list.storage.clear();
    reader.any_header = false;
    reader.high_byte_first = false;
}
