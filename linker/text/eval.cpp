// Expressions and the command-line definitions: -b and "!b" base addresses, -d symbols.
// Definitions are kept as text until the passes are done with pass 0, then evaluated
// against the symbol table: global definitions first, then base definitions.
#include "linker/text/eval.h"

#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "linker/text/areas.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"

namespace {

struct DefinitionStore {
    std::deque<BaseDefinition> base;
    std::deque<GlobalDefinition> global;
    std::unordered_map<std::string, BaseDefinition*> base_by_name;
    BaseDefinition* base_head = nullptr;
    BaseDefinition* base_tail = nullptr;
    GlobalDefinition* global_head = nullptr;
    GlobalDefinition* global_tail = nullptr;
};
DefinitionStore store;

void commandInputError(const char* context, const char* message) {
    setMessageContext(context);
    reportError("%s", message);
}

int precedence(int op) {
    switch (op) {
    case '*': case '/': case '%': return 10;
    case '+': case '-': return 7;
    case '<': case '>': return 5;
    case '^': return 4;
    case '&': return 3;
    case '|': return 1;
    default: return 0;
    }
}

uint32_t combine(uint32_t v, int op, uint32_t w) {
    switch (op) {
    case '*': return v * w;
    case '/':
    case '%':
        if (w == 0) {
            commandInputError("(command input", "invalid expression");
            return 0;
        }
        return op == '/' ? v / w : v % w;
    case '+': return v + w;
    case '-': return v - w;
    case '<': return v << (w & 31);
    case '>': return v >> (w & 31);
    case '^': return v ^ w;
    case '&': return v & w;
    case '|': return v | w;
    default: return v;
    }
}

int peekChar() { return uint8_t(*reader.pos); }

uint32_t characterValue() {
    int c = getChar();
    if (c == 0) return 255;
    if (c != '\\') return uint32_t(c);
    c = getChar();
    switch (c) {
    case 0: return 0;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: break;
    }
    if (c < '0' || c > '7') return uint32_t(c);
    uint32_t value = uint32_t(c - '0');
    for (int digits = 1; digits < 3 && peekChar() >= '0' && peekChar() <= '7'; ++digits)
        value = value * 8 + uint32_t(getChar() - '0');
    return value & 0xFF;
}

uint32_t number(int first) {
    int radix = 10;
    uint32_t value = uint32_t(first - '0');
    if (first == '0') {
        switch (peekChar()) {
        case 'x': case 'X': case 'h': case 'H': radix = 16; break;
        case 'o': case 'O': case 'q': case 'Q': case '@': radix = 8; break;
        case 'b': case 'B': radix = 2; break;
        case 'd': case 'D': radix = 10; break;
        default: radix = 0; break;
        }
        if (radix) getChar();
        else radix = 10;
    }
    while (isDigitOfRadix(peekChar(), radix))
        value = value * uint32_t(radix) + uint32_t(digitValue(getChar()));
    return value;
}

// A term that is not a parenthesis or a prefix operator.
uint32_t simpleTerm(int c) {
    if (c == '\'') return characterValue();
    if (c == '"') {
        uint32_t a = characterValue();
        uint32_t b = characterValue();
        return reader.high_byte_first ? a * 256 + b : a + b * 256;
    }
    if (c >= '0' && c <= '9') return number(c);
    if (isLetter(c)) {
        std::string name = readIdentifier(c);
        if (Symbol* symbol = lookupSymbol(name, false)) return symbolValue(symbol);
        setMessageContext("(command input");
        reportError("undefined symbol '%s'", name.c_str());
        return 0;
    }
    return 0;
}

// One pending evaluation: a binary level (evalExpression with a minimum precedence), a
// prefix operator waiting for its term, or a parenthesis waiting for its closing ")".
struct Frame {
    enum Kind : uint8_t { LEVEL, PREFIX, PAREN } kind;
    int op = 0;  // LEVEL: operator waiting for its right operand; PREFIX: the prefix
    int min_precedence = 0;
    bool has_value = false;
    uint32_t value = 0;
};

}  // namespace

// Iterative form of the recursive operator-precedence evaluator, so that deeply nested
// input cannot exhaust the stack; every frame consumes at least one character.
uint32_t evalExpression(int min_precedence) {
    std::vector<Frame> stack;
    stack.push_back({Frame::LEVEL, 0, min_precedence});
    for (;;) {
        // Read a term, opening frames for prefixes and parentheses.
        uint32_t value;
        for (;;) {
            int c = getNonBlank();
            if (c == '#') c = getNonBlank();
            if (c == '(') {
                stack.push_back({Frame::PAREN});
                stack.push_back({Frame::LEVEL, 0, 0});
            } else if (c == '-' || c == '~' || c == '<' || c == '>') {
                stack.push_back({Frame::PREFIX, c});
                stack.push_back({Frame::LEVEL, 0, 100});
            } else {
                value = simpleTerm(c);
                break;
            }
        }
        // Hand the value to the frames waiting for it until a level needs another operand.
        for (;;) {
            Frame& top = stack.back();
            if (top.kind == Frame::PREFIX) {
                switch (top.op) {
                case '-': value = 0u - value; break;
                case '~': value = ~value; break;
                case '<': value &= 0xFF; break;
                default: value = (value >> 8) & 0xFF; break;
                }
                stack.pop_back();
                continue;
            }
            if (top.kind == Frame::PAREN) {
                if (getNonBlank() != ')') commandInputError("(command input)", "missing delimiter");
                stack.pop_back();
                continue;
            }
            top.value = top.has_value ? combine(top.value, top.op, value) : value;
            top.has_value = true;
            int c = getNonBlank();
            int p = isBinaryOperator(c) ? precedence(c) : 0;
            bool done = !isBinaryOperator(c) || p <= top.min_precedence;
            if (done) {
                if (c) ungetChar();
            } else if ((c == '<' || c == '>') && getChar() != c) {
                commandInputError("(command input", "invalid expression");
                done = true;
            }
            if (!done) {
                top.op = c;
                stack.push_back({Frame::LEVEL, 0, p});
                break;
            }
            value = top.value;
            stack.pop_back();
            if (stack.empty()) return value;
        }
    }
}

void addBaseDefinition(const std::string& text, bool conflict_check) {
    const char* saved = reader.pos;
    setReadPosition(text.c_str());
    std::string name = readIdentifier();
    reader.pos = saved;

    auto found = store.base_by_name.find(name);
    if (found == store.base_by_name.end()) {
        BaseDefinition& entry = store.base.emplace_back();
        entry.text = text;
        entry.name = name;
        if (store.base_tail) store.base_tail->next = &entry;
        else store.base_head = &entry;
        store.base_tail = &entry;
        store.base_by_name.emplace(name, &entry);
        return;
    }
    BaseDefinition* entry = found->second;
    if (conflict_check && entry->text != text)
        reportError("conflicting segment addresses '%s': <%s> <%s>", name.c_str(), text.c_str(),
                    entry->text.c_str());
    entry->text = text;
}

void addGlobalDefinition(const std::string& text) {
    GlobalDefinition& entry = store.global.emplace_back();
    entry.text = text;
    if (store.global_tail) store.global_tail->next = &entry;
    else store.global_head = &entry;
    store.global_tail = &entry;
}

void applyGlobalDefinitions() {
    struct InProgress {
        InProgress() { symbol_table.global_definitions_in_progress = true; }
        ~InProgress() { symbol_table.global_definitions_in_progress = false; }
    } in_progress;
    for (GlobalDefinition* d = store.global_head; d; d = d->next) {
        setReadPosition(d->text.c_str());
        std::string name = readIdentifier();
        int c = getNonBlank();
        if (c != '=' && c != ':') {
            reportError("no '=' or ':' in global expression");
            continue;
        }
        uint32_t value = evalExpression(0);
        Symbol* symbol = lookupSymbol(name, true);
        AreaSegment* segment = symbol->segment;
        if (symbol->type & SYM_DEF) {
            reportError("redefinition of symbol '%s'", name.c_str());
            segment = nullptr;
        }
        defineSymbol(symbol, segment, value, symbol->type | SYM_DEF | SYM_ABS);
    }
}

void applyBaseDefinitions() {
    for (BaseDefinition* d = store.base_head; d; d = d->next) {
        setReadPosition(d->text.c_str());
        std::string name = readIdentifier();
        int c = getNonBlank();
        if (c != '=' && c != ':') {
            reportError("No '=' or ':' in base expression");
            continue;
        }
        Area* area = findArea(name);
        if (!area) continue;
        const bool func_lit = name == "func_lit";
        while (c == '=' || c == ':') {
            uint32_t lo = evalExpression(0);
            uint32_t hi;
            c = getChar();
            if (c == '.') {
                hi = evalExpression(0);
            } else {
                if (c) ungetChar();
                hi = settings.flash_top;
            }
            if (!(area->state & AREA_BASE_FIXED)) {
                area->base = lo;
                area->state |= AREA_BASE_FIXED;
            }
            if (hi < lo) reportError("invalid address range:%#x.%#x", lo, hi);
            if (func_lit) {
                settings.flash_base = lo;
                settings.flash_top = hi;
            }
            if (func_lit && settings.compress) {
                // Room behind the flash for the procedures the compressor creates.
                uint64_t rounded = (uint64_t(settings.flash_top) + 0xFFFF) & ~uint64_t(0xFFFF);
                uint64_t size = rounded + settings.flash_top / 2;
                settings.image_size = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
                addInterval(area, lo, settings.image_size);
            } else {
                addInterval(area, lo, hi);
            }
            c = getChar();
        }
    }
}

const BaseDefinition* baseDefinitions() { return store.base_head; }
const GlobalDefinition* globalDefinitions() { return store.global_head; }

void resetDefinitions() { store = DefinitionStore{}; }
