// GNU ld's map of a link a linker script laid out (see script_map.h): the MEMORY regions with
// their attributes as ld prints them, and the script walked statement by statement, the
// orphans in the places the layout gave them.
#include "linker/elf/script_map.h"

#include <cinttypes>
#include <cstdio>

#include "linker/elf/layout.h"
#include "linker/elf/ld_map_lines.h"
#include "linker/elf/script_eval.h"

namespace elf {

using namespace ldmap;

namespace {

// Hex without padding, so 4096 becomes 0x1000. The buffer has room for the longest case, "0x" and
// sixteen digits with the terminator, nineteen bytes.
std::string number(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// ld folds an operation of constants into a number when it reads it; what needs the layout
// (names, ".", sections, regions, ALIGN) stays as written.
bool constant(const ParsedScript& script, int index) {
    const ScriptExpr& e = script.exprs[size_t(index)];
    switch (e.kind) {
    case ScriptExpr::NUMBER: return true;
    case ScriptExpr::SYMBOL: return false;
    case ScriptExpr::UNARY:
    case ScriptExpr::BINARY:
        for (int a : e.args)
            if (!constant(script, a)) return false;
        return true;
    case ScriptExpr::TERNARY: {
        // Only the branch the condition picks has to be constant: "1 ? 4 : x" folds to 4 although
        // x is a name. A constant condition needs nothing from the layout, so it is evaluated with
        // empty lookups.
        if (!constant(script, e.args[0])) return false;
        const ScriptValue c = evaluateScriptExpr(script, e.args[0], ScriptEvalLookups{});
        return c.ok && constant(script, e.args[c.value ? 1 : 2]);
    }
    case ScriptExpr::CALL:
        // CONSTANT keeps its name in the operand and has no args to check. The four functions
        // named next depend on their arguments alone; other calls, such as ADDR or SIZEOF_HEADERS,
        // stay as written.
        if (e.name == "CONSTANT") return true;
        if (e.name != "MAX" && e.name != "MIN" && e.name != "ABSOLUTE" && e.name != "LOG2CEIL") return false;
        for (int a : e.args)
            if (!constant(script, a)) return false;
        return true;
    }
    return false;
}

// What ld's map shows of a region's attributes: the flags in its own order, then those negated.
std::string regionAttributes(const std::string& text) {
    // set[0] collects the plain letters and set[1] those read while negated. "rx!w" gives set[0] =
    // 4 | 2 and set[1] = 8, shown as "xr !w".
    uint32_t set[2] = {0, 0};
    bool negated = false;
    for (char c : text) {
        if (c == '!') {
            // A letter does not end the negation, only another '!' does: in "!rw" both letters are
            // negated, in "!r!w" just the r.
            negated = !negated;
            continue;
        }
        uint32_t bit = 0;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "RX" and "rx" read
        // alike. Letters outside the cases add no bit.
        switch (c | 0x20) {
        case 'a': bit = 1; break;
        case 'x': bit = 2; break;
        case 'r': bit = 4; break;
        case 'w': bit = 8; break;
        case 'i':
        case 'l': bit = 16; break;
        default: break;
        }
        set[negated ? 1 : 0] |= bit;
    }
    auto letters = [](uint32_t flags) {
        std::string s;
        // The letter at index b belongs to bit 1 << b of the switch above, so the two have to
        // change together. i and l share the last bit and both come out as "l".
        const char* names = "axrwl";
        for (int b = 0; b < 5; ++b)
            if (flags & (1u << b)) s += names[b];
        return s;
    };
    std::string shown = letters(set[0]);
    if (set[1]) shown += " !" + letters(set[1]);
    return shown;
}

// Walks the layout once through run(), appending to out. dot, fill and in_section are the state of
// that walk: outputSection sets them at its start, and the statement methods read and advance
// them, so those must be called in script order. scriptMemoryMap initialises the struct as an
// aggregate, which makes the order of the members matter.
struct ScriptMapWriter {
    const LinkContext& link;
    const ParsedScript& script;
    std::string& out;
    const ScriptMapLines& lines;
    uint32_t dot = 0;        // ld's print_dot
    std::string fill;        // the current output section's fill, as the map shows it
    bool in_section = false;  // between sections "." moves without a fill

    // The keys are addresses of the assignment, statement or command inside the parsed script, so
    // a lookup has to pass a reference to the very object there; the address of a copy would find
    // nothing.
    const std::unordered_map<const void*, ScriptedLayout::MapValue>& values() const { return link.layout.scripted.map_values; }

    bool symbolNow(const std::string& name, uint64_t& value) const {
        auto it = link.symbols.index.find(name);
        if (it == link.symbols.index.end()) return false;
        const Global& g = link.symbols.globals[size_t(it->second)];
        // A symbol in another state has no address to show. On failure value is left alone, which
        // lets assignment() preset it with a fallback.
        if (g.state != DEFINED && g.state != SCRIPT && g.state != COMMON) return false;
        // An absolute symbol has no section to be placed with, so its own value counts; the others
        // have their final address in address.
        value = g.state == DEFINED && g.shndx == SHN_ABS ? g.value : g.address;
        return true;
    }

    // A symbol only the script assigns: ld's DEFINED, asked when the map is written, no
    // longer sees it.
    bool scriptOnly(const std::string& name) const {
        const ScriptedLayout& scripted = link.layout.scripted;
        auto at = link.symbols.index.find(name);
        return at != link.symbols.index.end() && scripted.assigned.count(at->second) && !scripted.by_object.count(at->second);
    }

    // Whether evaluating e reads the symbol name (then ld prints the symbol's value in brackets).
    bool reads(int index, const std::string& name) const {
        const ScriptExpr& e = script.exprs[size_t(index)];
        if (e.kind == ScriptExpr::SYMBOL) return e.name == name;
        if (e.kind == ScriptExpr::TERNARY) {
            // Only the condition and the branch it takes count as read. The condition is evaluated
            // with script-only symbols hidden, as scriptOnly explains; if it cannot be evaluated,
            // both branches are searched below.
            ScriptEvalLookups lookups;
            lookups.symbol = [&](const std::string& s, uint64_t& v) { return !scriptOnly(s) && symbolNow(s, v); };
            const ScriptValue c = evaluateScriptExpr(script, e.args[0], lookups);
            if (c.ok) return reads(e.args[0], name) || reads(e.args[c.value ? 1 : 2], name);
        }
        // The name in DEFINED (x) is an operand and not an argument, so it does not count as
        // reading x.
        for (int a : e.args)
            if (reads(a, name)) return true;
        return false;
    }

    bool readsDotOrDefined(int index) const {
        const ScriptExpr& e = script.exprs[size_t(index)];
        // ALIGN with one argument aligns "." without naming it, so it counts as reading "."; with
        // two arguments it depends only on what they read.
        if ((e.kind == ScriptExpr::SYMBOL && e.name == ".") || (e.kind == ScriptExpr::CALL && e.name == "DEFINED") ||
            (e.kind == ScriptExpr::CALL && e.name == "ALIGN" && e.args.size() == 1))
            return true;
        for (int a : e.args)
            if (readsDotOrDefined(a)) return true;
        return false;
    }
    // ld computes a value again when it writes the map, from the symbols' last values.
    bool finalValue(int expr, uint64_t& value) const {
        // These lookups answer for symbols, sections and regions but give no location counter,
        // which is why assignment() keeps expressions that read "." away from here.
        ScriptEvalLookups lookups;
        lookups.symbol = [&](const std::string& s, uint64_t& v) { return symbolNow(s, v); };
        lookups.section = [&](const std::string& name, ScriptSectionFacts& facts) {
            for (const int os : link.layout.order) {
                const OutputSection& o = link.layout.outs[size_t(os)];
                if (o.name != name) continue;
                facts = {o.full_vma, o.full_lma, o.size, o.align};
                return true;
            }
            return false;
        };
        lookups.region = [&](const std::string& name, uint64_t& origin, uint64_t& length) {
            for (const ScriptMemoryRegion& m : link.layout.scripted.regions)
                if (m.name == name) {
                    origin = m.origin;
                    length = m.length;
                    return true;
                }
            return false;
        };
        const ScriptValue v = evaluateScriptExpr(script, expr, lookups);
        // A failed evaluation leaves value as the caller set it, so the value recorded by the
        // layout is still there to print.
        if (v.ok) value = v.value;
        return v.ok;
    }

    std::string assignmentText(const ScriptAssignment& a) const {
        std::string value = scriptExprText(script, a.expr);
        // A compound assignment is written out in full: for "x += 4" the '=' is cut from the
        // operator and the text becomes "x = (x + 0x4)".
        if (a.op != "=") value = "(" + a.symbol + " " + a.op.substr(0, a.op.size() - 1) + " " + value + ")";
        if (a.provide) return "PROVIDE (" + a.symbol + ", " + value + ")";
        return a.symbol + " = " + value;
    }

    void assignment(const ScriptAssignment& a) {
        // An assignment the layout recorded no value for has no entry: that prints as not provided
        // for PROVIDE and as undefined for the others.
        auto it = values().find(&a);
        std::string value;
        if (it == values().end()) {
            value = a.provide ? "[!provide]" : "*undef*   ";
        } else if (a.symbol != "." && (a.op != "=" || reads(a.expr, a.symbol))) {
            // A symbol computed from itself shows its final value in brackets, or the recorded one
            // when symbolNow finds no address.
            uint64_t now = it->second.shown;
            symbolNow(a.symbol, now);
            value = "[" + hex(now) + "]";
        } else {
            uint64_t shown = it->second.shown;
            // Outside a section a plain assignment is computed again, since the symbols it names
            // may have changed after it was recorded. Inside a section, or when it reads "." or
            // DEFINED, the recorded value stands.
            if (!in_section && a.symbol != "." && !readsDotOrDefined(a.expr)) finalValue(a.expr, shown);
            value = hex(shown);
            // "DEFINED (x)?x:n" of such a symbol: ld shows n.
            const ScriptExpr& e = script.exprs[size_t(a.expr)];
            if (e.kind == ScriptExpr::TERNARY && constant(script, e.args[2])) {
                const ScriptExpr& c = script.exprs[size_t(e.args[0])];
                if (c.kind == ScriptExpr::CALL && c.name == "DEFINED" && scriptOnly(c.operand))
                    value = hex(evaluateScriptExpr(script, e.args[2], ScriptEvalLookups{}).value);
            }
        }
        assignmentLine(out, value, assignmentText(a));
        if (a.symbol == "." && it != values().end()) {
            // Only a forward move within a section leaves a gap to show: with dot at 0x8004, ". =
            // ALIGN(8)" moves to 0x8008 and prints a fill of 4 bytes. dot follows in each case,
            // also backwards or between sections.
            const uint32_t to = uint32_t(it->second.dot);
            if (to > dot && in_section) fillLine(out, dot, to - dot, fill);
            dot = to;
        }
    }

    void assertion(const void* key, int expr, const std::string& message) {
        // The key is the statement for an ASSERT within a section and the command for one outside.
        // The message prints without quotes, as the parser has stripped them.
        auto it = values().find(key);
        assignmentLine(out, it == values().end() ? "*undef*   " : hex(it->second.shown),
                       "ASSERT (" + scriptExprText(script, expr) + ", " + message + ")");
    }

    static std::string fillText(const ScriptExpr& e, uint64_t value) {
        // As the layout makes a pattern of it: a hex number by its digits, else four bytes.
        const std::string& t = e.name;
        if (e.kind == ScriptExpr::NUMBER && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            std::string digits = t.substr(2);
            // The pattern is made of whole bytes, so an odd count gets a leading zero: 0xABC shows
            // as "0abc". Leading zeros that were written stay, as they set the width.
            if (digits.size() % 2) digits.insert(0, "0");
            for (char& c : digits) c = char(std::tolower(uint8_t(c)));
            return digits;
        }
        char text[16];
        // A value not written in hex has no width of its own: 255 shows as "000000ff".
        std::snprintf(text, sizeof text, "%08x", uint32_t(value));
        return text;
    }
    std::string fillOf(int expr) const {
        const ScriptValue v = evaluateScriptExpr(script, expr, ScriptEvalLookups{});
        return fillText(script.exprs[size_t(expr)], v.value);
    }

    static std::string inputText(const ScriptInput& in) {
        std::string text = " ";
        const std::string file = in.file.empty() ? "*" : in.file;
        // Any sort keyword prints as plain SORT, whichever kind it was. KEEP and an EXCLUDE_FILE
        // in front of the file name are not shown.
        text += in.file_sort != ScriptSort::NONE ? "SORT(" + file + ")" : file;
        text += "(";
        for (size_t k = 0; k < in.sections.size(); ++k) {
            const ScriptSectionPattern& p = in.sections[k];
            const bool sorted = p.sort != ScriptSort::NONE;
            if (sorted) text += "SORT(";
            if (!p.exclude_files.empty()) {
                text += "EXCLUDE_FILE(";
                for (size_t f = 0; f < p.exclude_files.size(); ++f) text += (f ? " " : "") + p.exclude_files[f];
                text += ") ";
            }
            text += p.pattern;
            if (sorted) text += ")";
            if (k + 1 < in.sections.size()) text += " ";
        }
        return text + ")";
    }

    void dataLine(const OutputSection& section, size_t os, const ScriptStatement& st) {
        uint64_t value = 0;
        // The bytes the layout computed are found by their offset in the section, so dot must
        // stand exactly where the statement was placed. Without a match the line shows 0.
        for (const ScriptBytes& b : link.layout.scripted.bytes[os])
            if (b.offset == dot - section.vma && b.size == uint32_t(st.data_size) && b.pattern.size() == b.size) {
                // The pattern is little-endian, so it is read from its last byte down: 78 56 34 12
                // gives 0x12345678.
                for (size_t k = b.pattern.size(); k-- > 0;) value = value << 8 | b.pattern[k];
                break;
            }
        const char* name = st.data_size == 1 ? "BYTE" : st.data_size == 2 ? "SHORT" : st.data_size == 4 ? "LONG" : "QUAD";
        out.append(NAME_COLUMN, ' ');
        out += hex(dot) + " " + sizeField(uint32_t(st.data_size)) + " " + name + " " + number(value);
        if (!constant(script, st.expr)) out += " " + scriptExprText(script, st.expr);
        out += "\n";
        // The next data statement looks its bytes up by this dot, so it has to move past the ones
        // just printed.
        dot += uint32_t(st.data_size);
    }

    bool kept(size_t os, const ScriptOutputSection* command) const {
        // ld keeps a section any input went to, even an empty one.
        if (link.layout.outs[os].size != 0 || !link.layout.outs[os].inputs.empty() || keptEmpty(link, os)) return true;
        // An orphan has no statements that could keep it, so without contents or inputs it is not
        // kept.
        if (!command) return false;
        for (const ScriptStatement& st : command->statements)
            if (st.kind == ScriptStatement::DATA || (st.kind == ScriptStatement::ASSIGNMENT && st.assignment.symbol != "." &&
                                                     !st.assignment.provide))
                return true;
        return false;
    }

    void outputSection(int os) {
        const OutputSection& section = link.layout.outs[size_t(os)];
        // command is the section's index in script.commands, negative for an orphan, which then
        // has neither statements nor a fill.
        const ScriptOutputSection* command =
            section.command >= 0 ? &script.commands[size_t(section.command)].section : nullptr;
        out += "\n";
        outputSectionLine(out, section.name, kept(size_t(os), command), section.vma, section.size, section.lma);
        dot = section.vma;
        in_section = true;
        fill = command && command->fill >= 0 ? fillOf(command->fill) : "";
        const auto& statements = link.layout.script[size_t(os)].statements;
        // One list of inputs for each statement of the layout, and a last one, at
        // statements.size(), for those no statement placed.
        const auto placed = inputsByStatement(link, size_t(os), command != nullptr);
        if (command) {
            for (size_t k = 0; k < statements.size(); ++k) {
                const Statement& own = statements[k];
                // source is the index of the script statement this one came from; a negative one
                // has no line of its own to print.
                if (own.source < 0) continue;
                const ScriptStatement& st = command->statements[size_t(own.source)];
                switch (st.kind) {
                case ScriptStatement::INPUT:
                    out += inputText(st.input) + "\n";
                    lines.inputs(section, placed[k], dot, fill);
                    break;
                case ScriptStatement::ASSIGNMENT: assignment(st.assignment); break;
                case ScriptStatement::DATA: dataLine(section, size_t(os), st); break;
                case ScriptStatement::FILL:
                    // The new pattern holds for the gaps from here on; those already printed keep
                    // the old one.
                    fill = fillOf(st.expr);
                    out += " FILL mask 0x" + fill + "\n";
                    break;
                case ScriptStatement::ASSERT: assertion(&st, st.expr, st.message); break;
                default: break;
                }
            }
        }
        lines.inputs(section, placed[statements.size()], dot, fill);
        in_section = false;
    }

    void topCommand(const ScriptCommand& c, bool placed) {
        // A section that made it into the output is printed by outputSection instead; one that did
        // not still shows its input patterns. Commands such as ENTRY or OUTPUT_ARCH print nothing
        // here.
        if (c.kind == ScriptCommand::OUTPUT_SECTION && !placed) {
            std::vector<std::string> statement_lines;
            for (const ScriptStatement& st : c.section.statements)
                if (st.kind == ScriptStatement::INPUT) statement_lines.push_back(inputText(st.input));
            lines.unplaced(c.section, statement_lines);
        }
        if (c.kind == ScriptCommand::ASSIGNMENT) assignment(c.assignment);
        else if (c.kind == ScriptCommand::ASSERT) assertion(&c, c.expr, c.names.empty() ? "" : c.names[0]);
    }

    void run() {
        // This index only moves forward, so a command is printed at most once, whether it is
        // reached from a section, an orphan or the end.
        size_t next_command = 0;
        std::vector<bool> placed(script.commands.size(), false);
        for (const int os : link.layout.order) {
            const int c = link.layout.outs[size_t(os)].command;
            if (c >= 0 && size_t(c) < placed.size()) placed[size_t(c)] = true;
        }
        auto commandsBefore = [&](size_t end) {
            for (; next_command < end && next_command < script.commands.size(); ++next_command)
                topCommand(script.commands[next_command], placed[next_command]);
        };
        for (const int os : link.layout.order) {
            const OutputSection& section = link.layout.outs[size_t(os)];
            if (section.command >= 0) {
                // What the script says ahead of this section comes first; then its own command is
                // stepped over, since outputSection prints it.
                commandsBefore(size_t(section.command));
                if (next_command == size_t(section.command)) ++next_command;
            } else {
                // ld puts an orphan after the assignments that follow the section it goes
                // after, up to the next section or an assignment to ".".
                while (next_command < script.commands.size()) {
                    const ScriptCommand& c = script.commands[next_command];
                    if (c.kind == ScriptCommand::OUTPUT_SECTION ||
                        (c.kind == ScriptCommand::ASSIGNMENT && c.assignment.symbol == "."))
                        break;
                    topCommand(c, placed[next_command]);
                    ++next_command;
                }
            }
            outputSection(os);
        }
        // Commands after the last placed section are still to be printed.
        commandsBefore(script.commands.size());
        lines.loads();
    }
};

}  // namespace

std::string scriptExprText(const ParsedScript& script, int index) {
    // Folding is tried on the whole expression first and again on each operand through arg: "(1 +
    // 2) * 4" is 0xc, while "x + 2 * 4" becomes "(x + 0x8)".
    if (constant(script, index)) return number(evaluateScriptExpr(script, index, ScriptEvalLookups{}).value);
    const ScriptExpr& e = script.exprs[size_t(index)];
    auto arg = [&](size_t k) { return scriptExprText(script, e.args[k]); };
    switch (e.kind) {
    case ScriptExpr::NUMBER: return number(e.value);
    case ScriptExpr::SYMBOL: return e.name;
    case ScriptExpr::UNARY: return e.op == "+" ? arg(0) : e.op + " (" + arg(0) + ")";
    case ScriptExpr::BINARY: return "(" + arg(0) + " " + e.op + " " + arg(1) + ")";
    case ScriptExpr::TERNARY: return arg(0) + "?" + arg(1) + ":" + arg(2);
    case ScriptExpr::CALL: {
        // SIZEOF_HEADERS is a call without parentheses, so it has neither arguments nor an
        // operand.
        if (e.args.empty() && e.operand.empty()) return e.name;
        if (e.name == "ASSERT") return "ASSERT (" + arg(0) + ", " + e.operand + ")";
        std::string text = e.name + " (";
        // The name precedes the arguments, as in SEGMENT_START (name, value); ASSERT, whose
        // message comes last, was dealt with above.
        if (!e.operand.empty()) text += e.operand + (e.args.empty() ? "" : ", ");
        for (size_t k = 0; k < e.args.size(); ++k) text += (k ? ", " : "") + arg(k);
        return text + ")";
    }
    }
    return "";
}

void scriptMemoryConfiguration(const LinkContext& link, std::string& out) {
    out += "\nMemory Configuration\n\nName             Origin             Length             Attributes\n";
    const ScriptedLayout& scripted = link.layout.scripted;
    const ParsedScript& script = *scripted.parsed;
    // regions[0] is not one of the script's, so region r pairs with script.regions[r - 1]; any
    // beyond those prints without attributes.
    for (size_t r = 1; r < scripted.regions.size(); ++r) {
        const ScriptMemoryRegion& m = scripted.regions[r];
        const std::string attributes = r <= script.regions.size() ? regionAttributes(script.regions[r - 1].attributes) : "";
        // A name too long for the buffer is cut by snprintf; the line end is added afterwards and
        // is not lost.
        char line[160];
        std::snprintf(line, sizeof line, "%-16s %s %s", m.name.c_str(), hex(m.origin).c_str(), hex(m.length).c_str());
        out += line;
        out += attributes.empty() ? "\n" : " " + attributes + "\n";
    }
    out += "*default*        " + hex(0) + " 0xffffffffffffffff\n";
}

void scriptMemoryMap(const LinkContext& link, std::string& out, const ScriptMapLines& lines) {
    ScriptMapWriter writer{link, *link.layout.scripted.parsed, out, lines, 0, ""};
    writer.run();
}

}  // namespace elf
