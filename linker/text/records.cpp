// The object-line reader: delivers the lines of every input file in turn (from the copy of
// its bytes in memory) and offers the lexer primitives the record handlers share, with the
// records that frame a module.
#include "linker/text/records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "linker/text/inputs.h"

Reader reader;
ModuleList module_list;

namespace {


// A compiler's binary object given where a text module belongs would otherwise read as a
// module of nothing and link to an empty image.
// The NUL test runs per piece only in a file that holds a NUL somewhere (one memchr over
// the file when it is opened), so the message still names the piece's line.
void refuseBinary(bool first_piece, size_t n) {
    if (first_piece && n >= 4 && std::memcmp(reader.line, "\x7F" "ELF", 4) == 0) {
        reportError("'%s' is an ELF object file, not a text object module", reader.input->name.c_str());
        exitLink(1);
    }
    if (reader.input_has_nul && std::memchr(reader.line, '\0', n)) {
        reportError("'%s' holds a NUL byte: not a text object module", reader.input->name.c_str());
        exitLink(1);
    }
}

}  // namespace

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

void radixRecord(int letter) {
    reader.radix = letter == 'X' ? 16 : letter == 'D' ? 10 : 8;
    int order = getChar();
    if (order == 'H') reader.high_byte_first = true;
    else if (order == 'L') reader.high_byte_first = false;
}


void startReading(InputFile* first) {
    reader.reading = false;
    reader.source.reset(nullptr);
    reader.first_input = first;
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
        if (reader.reading) {
            const bool first = reader.source.offset() == 0;
            size_t n = reader.source.readPiece(reader.line, LINE_MAX_CHARS);
            if (n > 0) {
                if (reader.line[n - 1] == '\n') ++diag.line_count;
                refuseBinary(first, n);
                if (reader.line[n - 1] == '\n') reader.line[--n] = '\0';
                reader.pos = reader.line;
                return true;
            }
            reader.source.reset(nullptr);
            reader.reading = false;
        }
        reader.input = reader.started ? reader.input->next : reader.first_input;
        reader.started = true;
        if (!reader.input) {
            reader.exhausted = true;
            return false;
        }
        // The bytes were read into memory by the library selection, or are read now; the
        // second pass reads the same copy.
        const std::string* bytes = loadInput(reader.input, reader.input->name);
        if (!bytes) {
            reportError("cannot open '%s'", reader.input->name.c_str());
            exitLink(1);
        }
        reader.source.resetBytes(bytes->data(), bytes->size());
        reader.input_has_nul = std::memchr(bytes->data(), '\0', bytes->size()) != nullptr;
        reader.reading = true;
        setMessageContext(reader.input->kind == INPUT_LIBRARY ? "<library>" : reader.input->name.c_str());
        diag.line_count = 0;
    }
}

void setReadPosition(const char* text) { reader.pos = text; }


std::string readIdentifier(int first) {
    int c = first ? first : getNonBlank();
    if (!c) return std::string();
    // The name keeps its first NAME_MAX_CHARS characters; the rest is read and dropped.
    const char* rest = reader.pos;
    while (lexer::char_class[uint8_t(*reader.pos)] & (lexer::CLASS_LETTER | lexer::CLASS_DIGIT)) ++reader.pos;
    const size_t kept = std::min(size_t(reader.pos - rest), NAME_MAX_CHARS - 1);
    std::string name(kept + 1, char(c));
    std::memcpy(name.data() + 1, rest, kept);
    return name;
}

void skipWord() { readIdentifier(); }


std::string readWord(const char*& p) {
    while (isBlank(uint8_t(*p))) ++p;
    const char* start = p;
    while (*p && !isBlank(uint8_t(*p))) ++p;
    return std::string(start, p);
}
