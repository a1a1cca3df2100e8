// The object-line reader: lines of every input file in turn, the lexer primitives that all
// record handlers share, module header and name records, and the dispatch by record letter.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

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

struct Reader {
    char line[LINE_MAX_CHARS + 1] = {};
    const char* pos = line;
    InputFile* input = nullptr;
    bool started = false;     // input position has moved onto the list
    bool exhausted = false;
    FILE* stream = nullptr;
    int line_count = 0;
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

void resetReader();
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
bool isDigitOfRadix(int c, int radix);
int digitValue(int c);
bool isBinaryOperator(int c);
void dispatchRecord();
void clearModules();
