// The global symbol table: 512 chained buckets keyed by exact name, symbol records of
// pass 0, value queries, and the undefined-symbol report.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "linker/text/records.h"
#include "util/name_index.h"

struct AreaSegment;

enum : uint8_t {
    SYM_REF = 0x01,
    SYM_DEF = 0x02,
    SYM_ABS = 0x04,
    SYM_REGION_START = 0x08,  // "$cb$..."
    SYM_REGION_END = 0x10,    // "$ce$..."
};

struct Symbol {
    Symbol* next = nullptr;
    AreaSegment* segment = nullptr;
    uint8_t type = 0;
    uint8_t library = 0;
    uint32_t value = 0;
    uint32_t fixed_address = 0;  // nonzero: the value, set after compression
    std::string name;
};

constexpr int SYMBOL_BUCKETS = 512;

// Text symbols by word address. It is built on first use and rebuilt when a symbol changed
// through this table's functions or the areas were placed again.
struct TextSymbolIndex {
    bool valid = false;
    uint32_t placement = 0;  // the area list's placement count it was built at
    std::unordered_map<uint32_t, bool> library_by_word;
};

struct SymbolTable {
    Symbol* buckets[SYMBOL_BUCKETS] = {};
    std::deque<Symbol> storage;
    // The buckets fix the iteration order; lookups go through this index, since additive
    // hashes of similar names collide and chains grow with the program.
    BasicNameIndex<Symbol*> by_name{1024};
    bool global_definitions_in_progress = false;
    TextSymbolIndex text_index;
};
extern SymbolTable symbol_table;

Symbol* lookupSymbol(std::string_view name, bool create);
uint32_t symbolValue(const Symbol* symbol);
bool findSymbolValue(std::string_view name, uint32_t& value);
// Every change of a symbol's place goes through these, so the text index stays current.
// type replaces the symbol's type bits.
void defineSymbol(Symbol* symbol, AreaSegment* segment, uint32_t value, uint8_t type);
void tieToSegment(Symbol* symbol, AreaSegment* segment);
// The symbol's address from now on, whatever its segment says (after compression).
void moveSymbol(Symbol* symbol, uint32_t address);
void symbolRecord();
void reportUndefined(FILE* stream);
bool isTextAreaSymbol(uint32_t word_address, bool* library = nullptr);

// Every symbol: bucket 0 to 511, each chain newest first.
template <class F>
void forEachSymbol(F&& visit) {
    for (Symbol* head : symbol_table.buckets)
        for (Symbol* s = head; s; s = s->next) visit(s);
}
