// The object-line reader: the lines of every input file in turn, the lexer primitives that
// all record handlers share (character classes, identifiers, numbers in the current radix),
// and the records that frame a module (radix, header, name). The dispatch of the other
// records by letter and pass belongs to the link run.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "linker/lkline.h"
#include "linker/lksubs.h"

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
int getChar();
void ungetChar();
int getNonBlank();
int getNonBlankOrEnd();  // 0 at end of line and at ';'
bool moreOnLine();
std::string readIdentifier(int first = 0);
void skipWord();
uint32_t readNumber();
bool isLetter(int c);
bool isBlank(int c);  // the blanks the lexer skips: space and tab
bool isDigitOfRadix(int c, int radix);
int digitValue(int c);
bool isBinaryOperator(int c);
// The characters from p up to the next blank or the end, after any blanks; p stops there.
std::string readWord(const char*& p);

// Records that frame a module; the radix record's letter has been read.
void radixRecord(int letter);
void moduleHeader();       // pass 0
void moduleName();         // pass 0
void selectNextModule();   // pass 1: the n-th header selects the n-th module of pass 0
