// The symbols the ELF link defines itself (see symbols.h).
#include "linker/elf/symbols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "linker/elf/merge.h"
#include "linker/elf/resolve.h"
#include "linker/elf/target.h"

namespace elf {

namespace {

// numbers (decimal, 0x hex, a K or M suffix) and symbols joined by + and -, as ld reads the
// usual --defsym values. symbolTerm(name, term, why) gives a symbol's value, or false with the
// reason (empty: already reported). False with `why` set when the expression has no value.
template <class SymbolTerm>
bool readExpression(const std::string& expression, SymbolTerm&& symbolTerm, uint32_t& value, std::string& why) {
    // Sums wrap modulo 2^32, so "1-2" gives 0xFFFFFFFF. The caller's `value` is written only when
    // the whole expression has been read.
    uint32_t total = 0;
    size_t pos = 0;
    bool negate = false;
    auto fail = [&](const std::string& reason) {
        why = reason;
        return false;
    };
    for (;;) {
        while (pos < expression.size() && expression[pos] == ' ') ++pos;
        // Unary signs, as ld takes them: --defsym=x=-128, a+-2.
        bool negative = false;
        while (pos < expression.size() && (expression[pos] == '-' || expression[pos] == '+')) {
            // Each minus flips the sign, so "--5" is 5. These signs belong to the term and are
            // kept apart from the operator in `negate`: "5--3" subtracts minus 3 and gives 8.
            negative ^= expression[pos++] == '-';
            while (pos < expression.size() && expression[pos] == ' ') ++pos;
        }
        const size_t start = pos;
        uint32_t term = 0;
        if (pos < expression.size() && std::isdigit(static_cast<unsigned char>(expression[pos]))) {
            const bool hex = expression.compare(pos, 2, "0x") == 0 || expression.compare(pos, 2, "0X") == 0;
            if (hex) pos += 2;
            const size_t digits = pos;
            uint64_t number = 0;
            while (pos < expression.size() && std::isxdigit(static_cast<unsigned char>(expression[pos])) &&
                   (hex || std::isdigit(static_cast<unsigned char>(expression[pos])))) {
                const char c = char(std::tolower(static_cast<unsigned char>(expression[pos++])));
                number = number * (hex ? 16 : 10) + uint64_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10);
                // Checking after each digit keeps the 64-bit number from overflowing itself,
                // however long the text is.
                if (number > 0xFFFFFFFFu) return fail("number too large");
            }
            if (pos == digits) return fail("a number without digits");
            if (pos < expression.size() && (expression[pos] == 'K' || expression[pos] == 'k')) number <<= 10, ++pos;
            else if (pos < expression.size() && (expression[pos] == 'M' || expression[pos] == 'm')) number <<= 20, ++pos;
            // The suffix can push a number that fitted past 32 bits: 4194303K still fits, 4194304K
            // is exactly 2^32 and is refused.
            if (number > 0xFFFFFFFFu) return fail("number too large");
            term = uint32_t(number);
        } else {
            while (pos < expression.size() && expression[pos] != '+' && expression[pos] != '-' && expression[pos] != ' ') ++pos;
            // Reached for an empty expression and after a trailing operator, as in "a+".
            if (pos == start) return fail("a term is missing");
            if (!symbolTerm(expression.substr(start, pos - start), term, why)) return false;
        }
        if (negative) term = 0u - term;
        total = negate ? total - term : total + term;
        while (pos < expression.size() && expression[pos] == ' ') ++pos;
        if (pos == expression.size()) break;
        if (expression[pos] != '+' && expression[pos] != '-') return fail("expected + or - at '" + expression.substr(pos) + "'");
        negate = expression[pos++] == '-';
    }
    value = total;
    return true;
}

// Gives a region symbol its default only where no object, common symbol or script has defined it.
// An existing value is kept.
void defineRegionSymbol(LinkContext& link, const char* name, uint32_t value) {
    const int gi = lookup(link, name, false);
    if (gi >= 0) {
        Global& g = link.symbols.globals[size_t(gi)];
        // The script's assignment keeps the value but the symbol becomes its own: no longer
        // weak (the start-up objects define these weak).
        if (g.state == DEFINED) g.weak = false;
        if (g.state == DEFINED || g.state == COMMON || g.state == SCRIPT) return;
    }
    defineScriptSymbol(link, name, value, false);
    // Looked up again because defineScriptSymbol may have just created the entry. Being absolute
    // makes symbolOutput answer -1 for it.
    link.symbols.globals[size_t(lookup(link, name, false))].absolute = true;
}

}  // namespace

namespace {

// bfd_scan_vma's reading with base 0: hexadecimal after "0x", decimal otherwise; the whole text.
bool entryNumber(const std::string& text, uint32_t& value) {
    // A bare "0x" does not count as hexadecimal. It is read as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t start = hex ? 2 : 0;
    if (start == text.size()) return false;
    uint64_t v = 0;
    for (size_t k = start; k < text.size(); ++k) {
        const char c = text[k];
        int d = c >= '0' && c <= '9' ? c - '0' : -1;
        if (hex && d < 0) d = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // Excess high digits drop out instead of failing, unlike in readExpression: 0x100000001
        // reads as 1.
        v = (v * (hex ? 16 : 10) + uint64_t(d)) & 0xFFFFFFFFu;  // bfd's address width here
    }
    value = uint32_t(v);
    return true;
}

}  // namespace

// Has to run before the inputs are read, since these entries decide which archive members get
// pulled. The value 0 and the absolute flag given to --defsym symbols here are provisional, and
// defineCommandLineSymbols replaces both.
void startCommandLineSymbols(LinkContext& link) {
    // A --defsym symbol is defined from the start, so that no archive member is pulled for it
    // and no object's definition replaces it; its value comes after the layout.
    for (const auto& [name, expression] : link.options.defsyms) {
        defineScriptSymbol(link, name.c_str(), 0, false);
        link.symbols.globals[size_t(lookup(link, name, false))].absolute = true;
    }
    // ld's -u, and -e's symbol (not an address): undefined before any input is read, and
    // roots for --gc-sections.
    link.symbols.command_line_undefined = link.options.undefined;
    // An -e text that reads as a number is an address and must not become an undefined symbol. The
    // parsed number itself is not used here.
    if (uint32_t address = 0; !link.options.entry.empty() && !entryNumber(link.options.entry, address))
        link.symbols.command_line_undefined.push_back(link.options.entry);
    for (const std::string& name : link.symbols.command_line_undefined) {
        Global& g = link.symbols.globals[size_t(lookup(link, name, true))];
        g.referenced = true;
        ++link.symbols.new_undefined;
    }
}

void defineRegionSymbols(LinkContext& link) {
    auto& target = link.target;
    // The start-up objects of avr-libc define most of them (weak, absolute) for their device.
    defineRegionSymbol(link, "__TEXT_REGION_ORIGIN__", 0);
    defineRegionSymbol(link, "__DATA_REGION_ORIGIN__", defaultDataOrigin(target.arch));
    defineRegionSymbol(link, "__TEXT_REGION_LENGTH__", textRegionLength(target.arch));
    const bool tiny = target.arch == "avrtiny";
    // The mask drops the part of the origin above 64 KB, leaving the space from the origin to the
    // end of that range. An origin of 0x800060 would give 0xFFA0.
    defineRegionSymbol(link, "__DATA_REGION_LENGTH__", tiny ? 0x100 : 0x10000 - (defaultDataOrigin(target.arch) & 0xFFFF));
    if (!tiny) defineRegionSymbol(link, "__EEPROM_REGION_LENGTH__", 64 * 1024);
    defineRegionSymbol(link, "__FUSE_REGION_LENGTH__", tiny ? 2 : 1024);
    defineRegionSymbol(link, "__LOCK_REGION_LENGTH__", tiny ? 2 : 1024);
    defineRegionSymbol(link, "__SIGNATURE_REGION_LENGTH__", tiny ? 4 : 1024);
    if (!tiny) defineRegionSymbol(link, "__USER_SIGNATURE_REGION_LENGTH__", 1024);
    if (tiny) defineRegionSymbol(link, "__RODATA_PM_OFFSET__", 0x4000);
}

// With `provide`, the symbol is defined only if something has already named it and nothing has
// defined it. Without it, the assignment creates the entry if needed and replaces an object's or
// common definition.
void defineScriptSymbol(LinkContext& link, const char* name, uint32_t value, bool provide, int out) {
    const int gi = lookup(link, name, false);
    if (provide) {
        if (gi < 0) return;
        Global& g = link.symbols.globals[size_t(gi)];
        if (g.state != UNDEFINED && g.state != UNDEFINED_WEAK) return;
    }
    const int index = gi >= 0 ? gi : lookup(link, name, true);
    Global& g = link.symbols.globals[size_t(index)];
    g.state = SCRIPT;
    // The index is recorded on each definition, including one that only gives a script symbol a
    // new value.
    link.symbols.changed.push_back(index);
    g.value = value;
    // The address is set at once because setSymbolAddresses passes over symbols in the SCRIPT
    // state.
    g.address = value;
    g.object = -1;
    g.shndx = SHN_ABS;
    g.script_out = out;
    link.symbols.script_symbols[name] = value;
}

// An unknown name gives 0. An absolute definition is read from `value`, since its `address` is
// filled in only by setSymbolAddresses; for the others the answer is as current as their address.
uint32_t scriptValue(LinkContext& link, const char* name) {
    const int gi = lookup(link, name, false);
    if (gi < 0) return 0;
    const Global& g = link.symbols.globals[size_t(gi)];
    return g.state == DEFINED && g.shndx == SHN_ABS ? g.value : g.address;
}

// Needs the final output addresses and section offsets. Undefined and script symbols keep the
// address they have.
void setSymbolAddresses(LinkContext& link) {
    for (Global& g : link.symbols.globals) {
        if (g.state == DEFINED) {
            if (g.shndx == SHN_ABS) {
                g.address = g.value;
            } else {
                int no = g.object, ns = int(g.shndx);
                // Merging may have moved the content into another input section. `no` and `ns`
                // then name that one, so the address must be built from them and not from the
                // symbol's own section.
                uint32_t off = mergedOffset(link, g.object, int(g.shndx), g.value, no, ns);
                g.address = sectionAddress(link, no, ns) + off;
            }
        } else if (g.state == COMMON) {
            const InputObject& obj = link.inputs.objects[size_t(g.object)];
            // With the output section at 0x800200, the object's commons 0x10 into it and a value
            // of 4, the symbol lies at 0x800214.
            g.address = link.layout.outs[size_t(link.layout.common_out)].vma + obj.common_offset + g.value;
        }
    }
}


// Tries the name as a symbol first, then as a number, and falls back to the start of the text
// section. A symbol whose name looks like a number therefore wins over the number.
void chooseEntry(LinkContext& link) {
    // -e, else the script's ENTRY.
    const std::string& given = link.options.entry.empty() ? link.layout.scripted.entry : link.options.entry;
    // ld's own default for avr is "start" (so in ld mode); bkwlink's own line has always looked
    // for "_start".
    const bool ld_default = link.layout.scripted.parsed || link.options.ld_mode;
    const std::string name = given.empty() ? (ld_default ? "start" : "_start") : given;
    if (const int gi = lookup(link, name, false); gi >= 0) {
        const Global& g = link.symbols.globals[size_t(gi)];
        bool placed = g.state == SCRIPT || (g.state == DEFINED && g.shndx == SHN_ABS);
        // A symbol in a section that was discarded, collected or never placed has no usable
        // address, so the search goes on as if it were not defined.
        if (g.state == DEFINED && g.shndx != SHN_ABS && g.shndx < SHN_LORESERVE) {
            const InputSection& in = link.inputs.objects[size_t(g.object)].sections[g.shndx];
            placed = in.out >= 0 && in.live && !in.discarded;
        }
        if (placed) {
            link.layout.entry = scriptValue(link, name.c_str());
            return;
        }
    }
    // entryNumber writes its result only on success, so a failed attempt leaves the entry as it
    // was.
    if (!given.empty() && entryNumber(given, link.layout.entry)) return;
    link.layout.entry = link.layout.outs[OUT_TEXT].vma;
    // Falling back is silent when the name was only a default. The warning is for an entry that
    // was asked for.
    if (given.empty()) return;
    std::fprintf(stderr, "%s: warning: cannot find entry symbol %s; defaulting to %016llx\n",
                 diag.program_name.c_str(), given.c_str(), static_cast<unsigned long long>(link.layout.entry));
    if (link.options.fatal_warnings) ++diag.error_count;  // --fatal-warnings: the link fails
}

// Works in four steps after the layout: find which assignment each expression reads, order the
// assignments so that what is read comes first, evaluate them, and define the symbols at the end.
// Expressions can also read ordinary symbols, so their addresses must be set by then.
void defineCommandLineSymbols(LinkContext& link) {
    const auto& defsyms = link.options.defsyms;
    const size_t count = defsyms.size();
    // A symbol term reads the latest earlier assignment to it, or else its last one: so
    // "a=1 a=a+1" counts up while "a=b b=5" reads ahead and "a=a+2" reads itself.
    std::unordered_map<std::string, std::vector<size_t>> assignments;
    // Indices are added in ascending order, which the binary search below depends on.
    for (size_t i = 0; i < count; ++i) assignments[defsyms[i].first].push_back(i);
    auto assignmentRead = [&](size_t at, const std::string& name) -> long {
        const auto found = assignments.find(name);
        if (found == assignments.end()) return -1;
        const std::vector<size_t>& list = found->second;
        // lower_bound finds the first assignment at or after `at`, so the one before it is the
        // latest strictly earlier. In "a=1 a=a+1" the second reads index 0. In "a=a+2" nothing is
        // earlier, and the last one is the assignment itself.
        const auto later = std::lower_bound(list.begin(), list.end(), at);
        return long(later == list.begin() ? list.back() : *(later - 1));
    };
    // An expression's names are looked up as ld does, through --wrap.
    auto termName = [&](const std::string& name, std::string& wrapped) -> const std::string& {
        // The result may refer to the caller's `wrapped`, which must live as long as the name is
        // used.
        return !link.options.wraps.empty() && wrapName(link, name, wrapped) ? wrapped : name;
    };
    std::vector<std::vector<size_t>> reads(count);
    for (size_t i = 0; i < count; ++i) {
        std::vector<size_t> found;
        auto note = [&](const std::string& name, uint32_t& term, std::string&) {
            std::string wrapped;
            if (const long j = assignmentRead(i, termName(name, wrapped)); j >= 0) found.push_back(size_t(j));
            term = 0;
            return true;
        };
        uint32_t ignored = 0;
        std::string why;
        // A malformed expression is reported when it is evaluated; it reads nothing here.
        if (readExpression(defsyms[i].second, note, ignored, why)) reads[i] = std::move(found);
    }

    enum State : uint8_t { PENDING, EVALUATED, FAILED };
    std::vector<State> state(count, PENDING);
    std::vector<uint32_t> values(count, 0);
    // ld gives a symbol defined as one symbol (signs aside) that symbol's section, and as its
    // bare name its type too; a sum, or a number, is absolute.
    std::vector<int> outputs(count, -1);
    std::vector<uint8_t> types(count, STT_NOTYPE);
    auto oneSymbol = [](const std::string& expression) {
        // "a" and "-a" pass, while "5" and "a+b" do not. The search for another operator starts at
        // the name, so leading signs do not count as one.
        size_t at = expression.find_first_not_of(" +-");
        return at != std::string::npos && !std::isdigit(static_cast<unsigned char>(expression[at])) &&
               expression.find_first_of("+-", at) == std::string::npos;
    };
    // Expects the assignments this one reads to be settled already. `output` and `type` are
    // overwritten by each symbol term, so they mean something only when the expression is a single
    // symbol.
    auto evaluate = [&](size_t i) {
        int output = -1;
        uint8_t type = STT_NOTYPE;
        auto symbolTerm = [&](const std::string& given, uint32_t& term, std::string& why) {
            std::string wrapped;
            const std::string& name = termName(given, wrapped);
            // A well-formed expression finds what it reads already settled. PENDING can appear
            // only in a malformed one, whose reads were not recorded and which fails in any case.
            if (const long j = assignmentRead(i, name); j >= 0 && state[size_t(j)] != PENDING) {
                term = values[size_t(j)];
                output = outputs[size_t(j)];
                type = types[size_t(j)];
                if (state[size_t(j)] == EVALUATED) return true;
                why.clear();  // its own error is already out
                return false;
            }
            const int gi = lookup(link, name, false);
            const Global* g = gi >= 0 ? &link.symbols.globals[size_t(gi)] : nullptr;
            // An entry in the table is not enough: the symbol must be defined, set by the script,
            // or a common that is still live.
            if (!g || (g->state != DEFINED && g->state != SCRIPT && !liveCommon(link, *g))) {
                why = "undefined symbol `" + given + "' referenced in expression";
                return false;
            }
            term = g->address;
            output = symbolOutput(link, *g);
            type = g->state == COMMON ? STT_OBJECT : g->type;
            return true;
        };
        std::string why;
        if (readExpression(defsyms[i].second, symbolTerm, values[i], why)) {
            state[i] = EVALUATED;
            const std::string& expression = defsyms[i].second;
            if (!oneSymbol(expression)) return;
            outputs[i] = output;
            // The two positions agree only when no sign stands before the name. So "a" passes on
            // its type, while "-a" keeps the section but gets no type.
            if (expression.find_first_not_of(' ') == expression.find_first_not_of(" +-")) types[i] = type;
            return;
        }
        state[i] = FAILED;
        if (!why.empty()) error("--defsym expression '" + defsyms[i].second + "': " + why);
    };
    // Sorting puts the names in command-line order, and a name assigned several times is listed
    // once. "a=b b=a" is reported as "a, b refer to each other", "a=a+2" as "a refers to itself".
    auto refuseCycle = [&](std::vector<size_t>& members) {
        std::sort(members.begin(), members.end());
        std::unordered_set<std::string> named;
        std::string names;
        for (size_t m : members) {
            // Marked failed so that an expression outside the cycle that reads a member fails too,
            // without a second message.
            state[m] = FAILED;
            if (!named.insert(defsyms[m].first).second) continue;
            names += (names.empty() ? "" : ", ") + defsyms[m].first;
        }
        error("--defsym: " + names + (named.size() == 1 ? " refers to itself" : " refer to each other"));
    };

    // Tarjan's strongly connected components: each comes out after all it reads, so they are
    // evaluated in that order; one with a cycle in it is refused.
    std::vector<long> order(count, -1), low(count, 0);
    std::vector<bool> on_stack(count, false);
    std::vector<size_t> stack;
    // Takes the place of recursion, so a long chain of symbols cannot exhaust the call stack.
    std::vector<std::pair<size_t, size_t>> calls;  // node, next of its reads to follow
    long counter = 0;
    auto enter = [&](size_t v) {
        order[v] = low[v] = counter++;
        stack.push_back(v);
        on_stack[v] = true;
        calls.emplace_back(v, 0);
    };
    for (size_t root = 0; root < count; ++root) {
        if (order[root] >= 0) continue;
        enter(root);
        while (!calls.empty()) {
            const size_t v = calls.back().first;
            if (size_t& next = calls.back().second; next < reads[v].size()) {
                // `next` is advanced before enter is called, because enter grows `calls` and may
                // leave that reference dangling.
                const size_t w = reads[v][next++];
                if (order[w] < 0) enter(w);
                else if (on_stack[w]) low[v] = std::min(low[v], order[w]);
                continue;
            }
            calls.pop_back();
            // On return from a node, its low value is passed to the node that reads it, as a
            // recursive version would do after the call.
            if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
            // A smaller low value means the node belongs to a component entered earlier. It stays
            // on `stack` until that component's first node is finished.
            if (low[v] != order[v]) continue;
            std::vector<size_t> members;
            size_t w;
            do {
                w = stack.back();
                stack.pop_back();
                on_stack[w] = false;
                members.push_back(w);
            } while (w != v);
            // A component of one node is a cycle only if the node reads itself.
            const bool cycle = members.size() > 1 || std::find(reads[v].begin(), reads[v].end(), v) != reads[v].end();
            if (cycle) refuseCycle(members);
            else evaluate(v);
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (state[i] == EVALUATED) {
            // Defining waits until all values are known, so no evaluation sees a half-updated
            // table. Going in command-line order lets the last successful assignment to a name
            // win.
            defineScriptSymbol(link, defsyms[i].first.c_str(), values[i], false, outputs[i]);
            Global& g = link.symbols.globals[size_t(lookup(link, defsyms[i].first, false))];
            g.absolute = outputs[i] < 0;
            g.type = types[i];
        }
}

// Gives the index of the output section a symbol belongs to, or -1 for an absolute or unplaced
// one. For script symbols the absolute flag outweighs a recorded section.
int symbolOutput(const LinkContext& link, const Global& g) {
    if (g.state == COMMON) return link.layout.common_out;
    if (g.state == SCRIPT) return g.absolute ? -1 : g.script_out;
    if (g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return -1;
    const InputObject& owner = link.inputs.objects[size_t(g.object)];
    return g.shndx < owner.sections.size() ? owner.sections[g.shndx].out : -1;
}

// An input section without an output gives 0, which a caller cannot tell from a real address 0.
// Code that must know checks `out` itself.
uint32_t sectionAddress(const LinkContext& link, int object, int section) {
    const InputSection& in = link.inputs.objects[size_t(object)].sections[size_t(section)];
    if (in.out < 0) return 0;
    return link.layout.outs[size_t(in.out)].vma + in.offset;
}

// `value` is written on every path, while the result tells whether the symbol resolved. An
// undefined weak symbol counts as resolved, with zero plus the addend, and is flagged so the
// caller can treat it differently.
bool symbolAddress(const LinkContext& link, const InputObject& obj, uint32_t index, int32_t addend, uint32_t& value,
                   bool& undefined_weak) {
    undefined_weak = false;
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (s.shndx == SHN_ABS) {
            value = s.value + uint32_t(addend);
            return true;
        }
        if (s.shndx == SHN_UNDEF || s.shndx >= SHN_LORESERVE) {
            value = uint32_t(addend);
            // Only the null symbol may be undefined here: a relocation without a symbol has just
            // its addend as value.
            return index == 0;
        }
        const int object = obj.number;
        const InputSection& in = obj.sections[s.shndx];
        if (in.discarded || !in.live || in.out < 0) {
            value = 0;
            return false;
        }
        int no, ns;
        if (s.type() == STT_SECTION) {
            // For a section symbol the addend selects the content meant, so it must go in before
            // the merged offset is looked up. A named symbol is moved by its own position and the
            // addend is applied afterwards: a symbol at 8 with addend 2 ends 2 past wherever
            // offset 8 landed.
            const uint32_t off = mergedOffset(link, object, s.shndx, s.value + uint32_t(addend), no, ns);
            value = sectionAddress(link, no, ns) + off;
        } else {
            const uint32_t off = mergedOffset(link, object, s.shndx, s.value, no, ns);
            value = sectionAddress(link, no, ns) + off + uint32_t(addend);
        }
        return true;
    }
    const Global& g = link.symbols.globals[size_t(obj.globals[index])];
    if (g.state == UNDEFINED_WEAK) {
        undefined_weak = true;
        value = uint32_t(addend);
        return true;
    }
    if (g.state == UNDEFINED) {
        value = uint32_t(addend);
        return false;
    }
    // Uses the stored address, so setSymbolAddresses must have run for symbols defined in objects.
    value = g.address + uint32_t(addend);
    return true;
}

std::string symbolName(const LinkContext& link, const InputObject& obj, uint32_t index) {
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index >= obj.elf.first_global && obj.globals[index] >= 0) return link.symbols.globals[size_t(obj.globals[index])].name;
    // Section symbols usually have no name of their own, so the section's name stands in for them.
    if (s.name.empty() && s.shndx > 0 && s.shndx < obj.elf.sections.size()) return obj.elf.sections[s.shndx].name;
    return s.name;
}

}  // namespace elf
