// The global symbol table: 512 chained buckets keyed by exact name (additive hash of the
// first 128 bytes, newest first), symbol records of pass 0 and the undefined-symbol report.
#include "linker/text/symbols.h"

#include <unordered_map>
#include <vector>

#include "linker/text/area_list.h"
#include "linker/text/inputs.h"
#include "linker/common/diagnostics.h"

// The one instance behind the functions here. A change to a symbol's place must end in
// symbolChanged(), or isTextAreaSymbol answers from an outdated index.
SymbolTable symbol_table;

namespace {

// Order of characters doesn't count: "ab" and "ba" both sum to 195 and share bucket 195. The cast
// keeps bytes above 127 positive.
unsigned bucketOf(std::string_view name) {
    unsigned sum = 0;
    for (size_t i = 0; i < name.size() && i < NAME_MAX_CHARS; ++i) sum += uint8_t(name[i]);
    return sum % SYMBOL_BUCKETS;
}

void symbolChanged() { symbol_table.text_index.valid = false; }

}  // namespace

// Names are cut to NAME_MAX_CHARS first, so longer names that agree up to there are one symbol.
// Without create, a miss returns null and adds nothing.
Symbol* lookupSymbol(std::string_view name, bool create) {
    if (name.size() > NAME_MAX_CHARS) name = name.substr(0, NAME_MAX_CHARS);
    auto found = symbol_table.by_name.find(name);
    if (found != symbol_table.by_name.end()) return found->second;
    if (!create) return nullptr;
    unsigned bucket = bucketOf(name);
    // A deque doesn't move its elements when it grows at the end, so the Symbol pointers held by
    // chains, index and modules stay valid.
    Symbol& s = symbol_table.storage.emplace_back();
    s.name = name;
    symbol_table.by_name.emplace(s.name, &s);
    s.next = symbol_table.buckets[bucket];
    symbol_table.buckets[bucket] = &s;
    symbolChanged();
    return &s;
}

// The first rule that fits wins: a nonzero fixed address, then the bare value if absolute or
// without segment, then value plus segment address. Value 0x10 in a segment at 0x200 gives 0x210,
// until moveSymbol sets another address.
uint32_t symbolValue(const Symbol* symbol) {
    if (symbol->fixed_address) return symbol->fixed_address;
    if (!symbol->segment || (symbol->type & SYM_ABS)) return symbol->value;
    // While this flag is set, a symbol in an area whose base isn't fixed ends the link rather than
    // yield a provisional address.
    if (symbol_table.global_definitions_in_progress &&
        !(symbol->segment->area->state & AREA_BASE_FIXED)) {
        reportError("command line option: symbol '%s' address not yet known", symbol->name.c_str());
        exitLink(1);
    }
    return symbol->value + symbol->segment->address;
}

bool findSymbolValue(std::string_view name, uint32_t& value) {
    Symbol* s = lookupSymbol(name, false);
    if (!s) return false;
    value = symbolValue(s);
    return true;
}

// A fixed_address set earlier is left alone and still overrides the new place in symbolValue.
void defineSymbol(Symbol* symbol, AreaSegment* segment, uint32_t value, uint8_t type) {
    symbol->segment = segment;
    symbol->value = value;
    symbol->type = type;
    symbolChanged();
}

void tieToSegment(Symbol* symbol, AreaSegment* segment) {
    symbol->segment = segment;
    symbolChanged();
}

void moveSymbol(Symbol* symbol, uint32_t address) {
    symbol->fixed_address = address;
    symbolChanged();
}

void symbolRecord() {
    Symbol* s = lookupSymbol(readIdentifier(), true);
    int type = getNonBlank();
    // The two characters after the type letter are skipped unchecked, so that readNumber starts at
    // the value.
    getChar();
    getChar();
    if (type == 'R') {
        s->type |= SYM_REF;
        if (readNumber() != 0) reportError("non zero S_REF");
    } else if (type == 'D' || type == 'E') {
        uint32_t value = readNumber();
        if (s->type & SYM_DEF) reportError("multiple define: '%s'", s->name.c_str());
        // Earlier bits are merged in because defineSymbol overwrites the type; a SYM_REF from a
        // previous record would be lost otherwise.
        uint8_t bits = s->type | SYM_DEF;
        if (type == 'E') bits |= SYM_ABS;
        else if (reader.input && reader.input->kind == INPUT_LIBRARY) s->library |= 0x01;
        if (s->name.starts_with("$cb$")) bits |= SYM_REGION_START;
        else if (s->name.starts_with("$ce$")) bits |= SYM_REGION_END;
        defineSymbol(s, area_list.current_segment, value, bits);
    } else {
        reportError("invalid symbol type %c for '%s'", type, s->name.c_str());
        exitLink(1);
    }
    if (!reader.any_header) {
        reportError("no header defined");
        exitLink(1);
    }
    // References are listed as well as definitions, up to the count the header announced.
    // reportUndefined finds the referencing modules through these lists.
    Module* module = reader.current_module;
    if (module->symbols.size() >= module->symbol_count) {
        reportError("header symbol list overflow");
        exitLink(1);
    }
    module->symbols.push_back(s);
}

void reportUndefined(FILE* stream) {
    AreaSegment* first_segment = nullptr;
    if (!area_list.areas.empty() && !area_list.areas.front().segments.empty())
        first_segment = area_list.areas.front().segments.front();

    // Where each symbol is referenced, in module order, so the report is one pass.
    std::unordered_map<const Symbol*, std::vector<const Module*>> referenced_by;
    bool any_undefined = false;
    forEachSymbol([&](Symbol* s) {
        // This happens even if nothing is undefined: symbols without a place get the first area's
        // first segment, or stay without one if there is none.
        if (!s->segment && !(s->type & SYM_ABS)) tieToSegment(s, first_segment);
        if (!(s->type & SYM_DEF)) any_undefined = true;
    });
    if (!any_undefined) return;
    for (const Module* m : module_list.modules)
        for (const Symbol* s : m->symbols)
            if (!(s->type & SYM_DEF)) referenced_by[s].push_back(m);

    setMessageContext(nullptr);
    forEachSymbol([&](Symbol* s) {
        if (s->type & SYM_DEF) return;
        auto it = referenced_by.find(s);
        // An undefined symbol that no module lists gets no message.
        if (it == referenced_by.end()) return;
        for (const Module* m : it->second) {
            const char* file = changeExtension(m->name, ".o");
            // Other streams bypass reportError, so the error is counted by hand there.
            if (stream == stderr) {
                reportError("file '%s': undefined symbol '%s'", file, s->name.c_str());
            } else {
                std::fprintf(stream, "file '%s': undefined symbol '%s'\n", file, s->name.c_str());
                ++diag.error_count;
            }
        }
    });
}

// Symbol values are byte addresses, so they are halved for the index: byte 0x120 is found as word
// 0x90. On a miss, library is set to false.
bool isTextAreaSymbol(uint32_t word_address, bool* library) {
    if (library) *library = false;
    Area* text = findArea("text");
    if (!text) internalCheck("rp", __FILE__, __LINE__);
    TextSymbolIndex& text_index = symbol_table.text_index;
    // The placement count is compared too, since placing areas again moves symbol addresses
    // without any call to symbolChanged.
    if (!text_index.valid || text_index.placement != area_list.placements) {
        text_index.library_by_word.clear();
        // Bucket order, newest first: the first symbol met at an address answers for it.
        forEachSymbol([&](Symbol* s) {
            if (s->segment && s->segment->area == text)
                text_index.library_by_word.emplace(symbolValue(s) / 2, s->library & 0x01);
        });
        text_index.valid = true;
        text_index.placement = area_list.placements;
    }
    auto it = text_index.library_by_word.find(word_address);
    if (it == text_index.library_by_word.end()) return false;
    if (library) *library = it->second;
    return true;
}

