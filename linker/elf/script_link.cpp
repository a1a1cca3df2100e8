// A link laid out by a linker script (see script_link.h), after GNU ld 2.26's lang_process:
// the output sections in the script's order (orphans among them, orphans.cpp), each placed at
// its address expression or its region's current address, its statements evaluated in order
// with ld's rules for which section an expression's value is relative to.
#include "linker/elf/script_link.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "linker/common/diagnostics.h"
#include "linker/elf/diagnostics.h"
#include "linker/elf/layout.h"
#include "linker/elf/merge.h"
#include "linker/elf/region_usage.h"
#include "linker/elf/resolve.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

// The built-in layout's output sections keep their indices (OUT_*), which other passes name.
const char* const SLOT_NAMES[] = {".text", ".data", ".bss", ".noinit", ".eeprom", ".fuse",
                                  ".lock", ".signature", ".user_signatures", ".rodata", ".config"};
constexpr int SLOT_COUNT = int(sizeof SLOT_NAMES / sizeof SLOT_NAMES[0]);

// A region attribute ld reads as the section's "data" flag (bfd's SEC_DATA).
constexpr uint32_t KIND_DATA = 16;
// No AVR memory is larger than 8 MB: a bigger section is an error, not a huge allocation.
constexpr uint64_t SECTION_LIMIT = 0x800000;
// Layouts tried before a script whose values keep changing is refused.
constexpr int MAX_LAYOUTS = 24;

std::string where(const ParsedScript& script, const ScriptPlace& place) {
    return script.files[size_t(place.file)] + ":" + std::to_string(place.line);
}

// A message of the script's link: in ld mode with ld's prefix (or none where ld gives a
// location of the script), in bkwlink's own line as its error.
void scriptMessage(const LinkContext& link, const std::string& text, bool located) {
    // The ld form prints directly and so has to raise error_count itself. The temporary string
    // behind c_str() lives until the end of the whole fprintf expression, which is why it may be
    // used as an argument here.
    if (link.options.ld_mode) {
        std::fprintf(stderr, "%s%s\n", located ? "" : (diag.program_name + ": ").c_str(), text.c_str());
        ++diag.error_count;
    } else {
        error(text);
    }
}

// There is no space between the program name and the script's place, and error_count is left
// alone, so the link goes on after a warning.
void scriptWarning(const std::string& text) { std::fprintf(stderr, "%s:%s\n", diag.program_name.c_str(), text.c_str()); }

// With no flags, fnmatch lets '*' run across '/' and match a leading dot, so "*crt1.o" matches a
// full path such as "/lib/avr/crt1.o".
bool matches(const std::string& pattern, const char* text) { return fnmatch(pattern.c_str(), text, 0) == 0; }

// An input file as the script's file patterns see it: a plain object by its name, an archive
// member by its member's name, and the archive by its path.
struct FileNames {
    std::string name, archive;
    bool member = false;
};

FileNames fileNames(const InputObject& obj) {
    FileNames f;
    if (obj.elf.archive.empty()) {
        f.name = obj.elf.name;
        return f;
    }
    f.member = true;
    f.archive = obj.elf.archive;
    const size_t open = obj.elf.name.rfind('(');
    // The text between the last '(' and the closing character is the member: "libc.a(exit.o)" has
    // 14 characters with '(' at 6, so 6 characters from position 7 give "exit.o". Searching from
    // the right keeps a parenthesis in the archive's own path out of it.
    f.name = open == std::string::npos ? obj.elf.name : obj.elf.name.substr(open + 1, obj.elf.name.size() - open - 2);
    return f;
}

// "archive:member": either side may be a pattern; an empty member matches every member, an
// empty archive a file that is in none.
bool archivePathMatches(const std::string& pattern, const FileNames& f) {
    // The pattern must contain a ':', which both callers check first; without one, both halves
    // would be the whole pattern. "libc.a:" takes any member of that archive, and ":main.o" only a
    // file that is in no archive.
    const size_t colon = pattern.find(':');
    const std::string archive = pattern.substr(0, colon), member = pattern.substr(colon + 1);
    if (!member.empty() && !matches(member, f.name.c_str())) return false;
    if (archive.empty() != !f.member) return false;
    return archive.empty() || matches(archive, f.archive.c_str());
}

bool excluded(const std::vector<std::string>& patterns, const FileNames& f) {
    for (const std::string& p : patterns) {
        // A pattern without a colon is tried on the member's name and on its archive's path, so
        // excluding "*libgcc.a" drops each member of that archive.
        if (p.find(':') != std::string::npos ? archivePathMatches(p, f)
                                              : matches(p, f.name.c_str()) || (f.member && matches(p, f.archive.c_str())))
            return true;
    }
    return false;
}

bool fileMatches(const ScriptInput& in, const FileNames& f) {
    // Exclusion comes first, so an excluded file is rejected even when the file pattern names it
    // exactly.
    if (excluded(in.exclude_files, f)) return false;
    if (in.has_colon) return archivePathMatches(in.file, f);
    return in.file == "*" || matches(in.file, f.name.c_str());
}

// The section pattern of in that matches name, or null.
const ScriptSectionPattern* sectionMatch(const ScriptInput& in, const FileNames& f, const std::string& name) {
    // COMMON is skipped because it stands for common symbols, not for an input section of that
    // name. The result points into the parsed script and lives as long as that does.
    for (const ScriptSectionPattern& p : in.sections)
        if (p.pattern != "COMMON" && matches(p.pattern, name.c_str()) && !excluded(p.exclude_files, f)) return &p;
    return nullptr;
}

bool namesCommon(const ScriptInput& in) {
    return std::any_of(in.sections.begin(), in.sections.end(), [](const ScriptSectionPattern& p) { return p.pattern == "COMMON"; });
}

uint32_t regionAttributes(const std::string& text, uint32_t& not_flags) {
    uint32_t flags = 0;
    bool negate = false;
    not_flags = 0;
    for (const char c : text) {
        uint32_t bit = 0;
        switch (c) {
        // A '!' flips the meaning of the letters after it until the next '!'. "w!x" gives
        // KIND_DATA in the result and KIND_CODE in not_flags; letters not listed here are passed
        // over.
        case '!': negate = !negate; continue;
        case 'r': case 'R': bit = KIND_READONLY; break;
        case 'w': case 'W': bit = KIND_DATA; break;
        case 'x': case 'X': bit = KIND_CODE; break;
        case 'a': case 'A': bit = KIND_ALLOC; break;
        case 'i': case 'I': case 'l': case 'L': bit = KIND_LOAD; break;
        default: continue;
        }
        (negate ? not_flags : flags) |= bit;
    }
    return flags;
}

// A fill's bytes: a number written in hex digits is as wide as they are, anything else four
// bytes, most significant first (ld's exp_get_fill).
std::vector<uint8_t> fillPattern(const ScriptExpr& e, uint64_t value) {
    std::vector<uint8_t> pattern;
    const std::string& text = e.name;
    const bool hex = e.kind == ScriptExpr::NUMBER && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                     std::all_of(text.begin() + 2, text.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; });
    // The width comes from how the number was written, not from its value: 0x90 is one byte,
    // 0x0090 two, and 144 the four bytes 00 00 00 90.
    if (!hex) {
        for (int b = 3; b >= 0; --b) pattern.push_back(uint8_t(value >> (8 * b)));
        return pattern;
    }
    std::string digits = text.substr(2);
    // An odd count of digits gets a leading zero so that it splits into pairs: 0x123 becomes 01
    // 23.
    if (digits.size() % 2) digits.insert(0, "0");
    for (size_t d = 0; d < digits.size(); d += 2) pattern.push_back(uint8_t(std::stoul(digits.substr(d, 2), nullptr, 16)));
    return pattern;
}

// ---- before the inputs ----

// The commands the layout has no place for, refused by name and line.
bool refuseUnsupported(const LinkContext& link, const ParsedScript& script) {
    // The scan goes on after a refusal, but only the first one in script order is kept and
    // reported.
    std::string refused;
    auto refuse = [&](const ScriptPlace& place, const std::string& what) {
        if (refused.empty()) refused = where(script, place) + ": " + what + " is not supported in a linker script";
    };
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case ScriptCommand::INSERT: refuse(c.place, "INSERT"); break;
        case ScriptCommand::INPUT: refuse(c.place, "INPUT"); break;
        case ScriptCommand::GROUP: refuse(c.place, "GROUP"); break;
        case ScriptCommand::OUTPUT: refuse(c.place, "OUTPUT"); break;
        case ScriptCommand::STARTUP: refuse(c.place, "STARTUP"); break;
        case ScriptCommand::REGION_ALIAS: refuse(c.place, "REGION_ALIAS"); break;
        case ScriptCommand::NOCROSSREFS: refuse(c.place, "NOCROSSREFS"); break;
        case ScriptCommand::INHIBIT_COMMON_ALLOCATION: refuse(c.place, "INHIBIT_COMMON_ALLOCATION"); break;
        case ScriptCommand::LD_FEATURE: refuse(c.place, "LD_FEATURE"); break;
        case ScriptCommand::OUTPUT_FORMAT:
        case ScriptCommand::TARGET:
            for (const std::string& format : c.names)
                if (format != "elf32-avr") refuse(c.place, "the output format " + format);
            break;
        case ScriptCommand::OUTPUT_SECTION: {
            const ScriptOutputSection& s = c.section;
            // NOLOAD is the one section type let through, because placeSection() acts on it by
            // making the section SHT_NOBITS.
            if (!s.type.empty() && s.type != "NOLOAD") refuse(s.place, "the section type " + s.type);
            if (!s.constraint.empty()) refuse(s.place, s.constraint);
            if (!s.phdrs.empty()) refuse(s.place, "a program header (:" + s.phdrs[0] + ")");
            if (s.subalign >= 0) refuse(s.place, "SUBALIGN");
            for (const ScriptStatement& st : s.statements) {
                if (st.kind == ScriptStatement::CONSTRUCTORS) refuse(st.place, "CONSTRUCTORS");
                if (st.kind == ScriptStatement::CREATE_OBJECT_SYMBOLS) refuse(st.place, "CREATE_OBJECT_SYMBOLS");
                if (st.kind == ScriptStatement::INPUT && st.input.whole_file && s.name != "/DISCARD/")
                    refuse(st.place, "an input file without section patterns");
            }
            break;
        }
        default: break;
        }
    }
    if (!refused.empty()) {
        scriptMessage(link, refused, true);
        return false;
    }
    if (!link.options.compress) return true;
    scriptMessage(link, "the Code Compressor does not take a linker script yet", false);
    return false;
}

// ---- expressions ----

// What an expression's value is relative to, as ld folds it: a plain number, an absolute
// address, or an address in an output section (value: the address, not the offset).
constexpr int VALUE_NUMBER = -2, VALUE_ABSOLUTE = -1;
// A value carries its section along because the same sum means different things: in a section it
// stays tied to that section, elsewhere it may turn absolute. A section of 0 or more is an index
// into layout.outs, and value is then still the full address, so code that needs the offset
// subtracts full_vma.
struct Value {
    uint64_t value = 0;
    int section = VALUE_NUMBER;
    bool dot = false;  // "." or ALIGN(n) between sections, which a number does not make absolute
};

// The expression names what is not known yet (a later layout may know it).
struct NotYet {};
// An error that ends the link (ld's fatal ones).
struct Fatal {
    // Thrown from deep inside an expression and caught in assignScriptAddresses(), which prints it
    // and ends the layout. evaluateRegions() is the one place in between that catches it, to
    // reword it or to wait for a later layout.
    std::string text;
    bool located;  // the text starts with the script's file and line
};

// One layout of the script over the sections: where every section, input and symbol goes.
class ScriptPass {
public:
    // One object serves one layout. The counters, the fill and the symbols assigned so far start
    // afresh with each object, while section addresses, sizes and symbol values live in link and
    // carry over. That is how an expression can use something placed later: it reads the value the
    // layout before left there. Only the final layout reports undefined names and failed
    // assertions and fills in map_values.
    ScriptPass(LinkContext& link, bool final) : link_(link), script_(*link.layout.scripted.parsed), final_(final) {}

    void run();
    std::string changed_symbol;  // unused here; the caller compares layouts

private:
    LinkContext& link_;
    const ParsedScript& script_;
    const bool final_;
    std::set<int> defined_now_;  // script symbols assigned so far in this layout
    // Where the expressions stand.
    bool in_section_ = false;
    int current_ = -1;   // the output section being laid out
    uint64_t dot_ = 0;   // the location counter (an address)
    uint64_t top_dot_ = 0;  // the location counter between sections
    // The last section that was not removed, or -1 before the first; between sections "." is taken
    // as relative to it.
    int last_placed_ = -1;
    std::vector<uint8_t> fill_;  // the current output section's fill
    std::vector<int> propagated_lma_;  // each section's load region, as ld carries it forward

    OutputSection& out(int os) { return link_.layout.outs[size_t(os)]; }
    ScriptMemoryRegion& region(int r) { return link_.layout.scripted.regions[size_t(r)]; }

    [[noreturn]] void notYet(const ScriptPlace& place, const std::string& text) {
        // In a trial layout a missing name only abandons the current command or statement, since a
        // later layout may know it. In the final one it ends the link with the text.
        if (final_) throw Fatal{where(script_, place) + ": " + text, true};
        throw NotYet{};
    }

    Value number(uint64_t v) const { return Value{v, VALUE_NUMBER}; }
    Value absolute(uint64_t v) const { return Value{v, VALUE_ABSOLUTE}; }
    // Inside an output section an absolute symbol is a number, as ld reads it there.
    Value symbolValue(uint64_t v, int section) const {
        if (section >= 0) return Value{v, section};
        return in_section_ ? number(v) : absolute(v);
    }

    // ld's DEFINED of a symbol the script assigns: an input's definition, or an assignment
    // earlier in this layout.
    bool scriptDefined(int gi) const {
        const ScriptedLayout& scripted = link_.layout.scripted;
        // A script symbol keeps its value from the layout before, so its state alone cannot tell
        // whether it has been assigned yet. With "x = DEFINED(x) ? x : 5", the second layout finds
        // x in assigned but not in defined_now_, so DEFINED is 0 again and x stays 5 instead of
        // changing its meaning between layouts.
        return !scripted.assigned.count(gi) || scripted.by_object.count(gi) || defined_now_.count(gi);
    }

    // A defined global's value and section now, or false.
    bool globalValue(const std::string& name, Value& v) {
        const int gi = lookup(link_, name, false);
        if (gi < 0) return false;
        const Global& g = link_.symbols.globals[size_t(gi)];
        if (g.state == DEFINED) {
            if (g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) {
                v = symbolValue(g.value, -1);
                return true;
            }
            const InputSection& in = link_.inputs.objects[size_t(g.object)].sections[g.shndx];
            // A symbol whose section was dropped or never placed has no address; it reads as 0
            // without a section, and the expression does not fail.
            if (in.out < 0 || !in.live || in.discarded) {
                v = symbolValue(0, -1);
                return true;
            }
            // These start as the symbol's own object and section. mergedOffset() is given both,
            // and the address is then built from the section they name afterwards, because merged
            // contents may sit in another section than the one that defined the symbol.
            int no = g.object, ns = int(g.shndx);
            const uint32_t off = mergedOffset(link_, g.object, int(g.shndx), g.value, no, ns);
            const InputSection& at = link_.inputs.objects[size_t(no)].sections[size_t(ns)];
            // For a section that comes later in the script, full_vma and offset are still those of
            // the layout before. The repetition in assignScriptAddresses() goes on until such
            // readings stop changing the result.
            v = Value{out(at.out).full_vma + at.offset + off, at.out};
            return true;
        }
        if (g.state == COMMON) {
            const InputObject& obj = link_.inputs.objects[size_t(g.object)];
            const int os = link_.layout.common_out;
            // A common symbol's place is its object's block of commons within the output section
            // plus the symbol's offset in that block. placeCommons() sets the block's offset.
            v = Value{out(os).full_vma + obj.common_offset + g.value, os};
            return true;
        }
        if (g.state == SCRIPT) {
            const bool abs = g.absolute || g.script_out < 0;
            v = symbolValue(g.address, abs ? -1 : g.script_out);
            return true;
        }
        return false;
    }

    int sectionNamed(const std::string& name) const {
        // Only sections that the layout places are searched. A built-in slot the script does not
        // use exists in outs but not in order, so naming it counts as undefined.
        for (const int os : link_.layout.order)
            if (link_.layout.outs[size_t(os)].name == name) return os;
        return -1;
    }

    uint64_t toAddress(const Value& v) const { return v.value; }

    Value binary(const std::string& op, const Value& a, const Value& b, const ScriptPlace& place) {
        const uint64_t x = a.value, y = b.value;
        auto compute = [&](uint64_t l, uint64_t r) -> uint64_t {
            if (op == "+") return l + r;
            if (op == "-") return l - r;
            if (op == "*") return l * r;
            if (op == "/" || op == "%") {
                if (r == 0) throw Fatal{where(script_, place) + " " + op + " by zero", true};
                // Division and remainder are signed while the comparisons below are unsigned: -6 /
                // 2 gives -3, but -1 < 1 is false because -1 is the largest 64-bit number.
                const int64_t sl = int64_t(l), sr = int64_t(r);
                // Dividing the smallest signed number by -1 overflows and can trap, so this
                // divisor is handled as an unsigned negation, with remainder 0.
                if (sr == -1) return op == "/" ? uint64_t(0) - l : 0;
                return uint64_t(op == "/" ? sl / sr : sl % sr);
            }
            // Shifting a 64-bit value by 64 or more is undefined in C++, so such counts give 0.
            if (op == "<<") return r >= 64 ? 0 : l << r;
            if (op == ">>") return r >= 64 ? 0 : l >> r;
            if (op == "&") return l & r;
            if (op == "|") return l | r;
            if (op == "^") return l ^ r;
            if (op == "MAX") return std::max(l, r);
            if (op == "MIN") return std::min(l, r);
            if (op == "<") return l < r;
            if (op == ">") return l > r;
            if (op == "<=") return l <= r;
            if (op == ">=") return l >= r;
            if (op == "==") return l == r;
            if (op == "!=") return l != r;
            throw Fatal{where(script_, place) + ": unknown operator `" + op + "'", true};
        };
        static const char* const comparisons[] = {"<", ">", "<=", ">=", "==", "!="};
        // A comparison uses the full addresses and gives a plain number, so the section rules
        // below do not apply to it. MAX and MIN are not in the list and do go through them.
        if (std::find(std::begin(comparisons), std::end(comparisons), op) != std::end(comparisons))
            return number(compute(x, y));
        Value l = a, r = b;
        // Inside an output section absolute values behave as numbers. After this, an operand there
        // is either a number or belongs to a real section, which the test for two equal sections
        // relies on when it calls base().
        if (in_section_) {
            if (l.section == VALUE_ABSOLUTE) l.section = VALUE_NUMBER;
            if (r.section == VALUE_ABSOLUTE) r.section = VALUE_NUMBER;
        }
        if (l.section == VALUE_NUMBER && r.section == VALUE_NUMBER) return number(compute(l.value, r.value));
        // A section's address and a number stay in the section (between sections only the
        // location counter's, as ld 2.26 has it); two of one section give a number.
        const auto base = [&](const Value& v) { return out(v.section).full_vma; };
        // Between sections only a value that came from the location counter keeps its section. ".
        // + 0x10" after .text stays in .text, while a symbol defined in .text plus 0x10 falls
        // through to the absolute result.
        const bool keeps_left = in_section_ || l.dot, keeps_right = in_section_ || r.dot;
        // The operator works on the offset, not on the address. In a section at 0x800100 with "."
        // at 0x800123, ". & 0xf0" takes 0x23 & 0xf0 = 0x20 and gives 0x800120.
        if (l.section >= 0 && r.section == VALUE_NUMBER && keeps_left)
            return Value{base(l) + compute(l.value - base(l), r.value), l.section, l.dot};
        if (r.section >= 0 && l.section == VALUE_NUMBER && keeps_right)
            return Value{base(r) + compute(l.value, r.value - base(r)), r.section, r.dot};
        // Two addresses in one section give a distance: 0x800140 - 0x800100 is the number 0x40.
        // The offsets are used for the other operators too, so the result does not depend on where
        // the section starts.
        if (in_section_ && l.section == r.section) return number(compute(l.value - base(l), r.value - base(r)));
        // What is left mixes sections or holds an absolute address, so the operator works on the
        // full addresses and the result belongs to no section.
        return absolute(compute(l.value, r.value));
    }

    Value eval(int index, int depth = 0);
    // "." between sections: relative to the section it is in or follows.
    Value eval_dot() const {
        // When the script has set "." back below the start of the last section, it no longer lies
        // in or after that section and counts as absolute.
        if (last_placed_ >= 0 && link_.layout.outs[size_t(last_placed_)].full_vma <= top_dot_)
            return Value{top_dot_, last_placed_, true};
        return Value{top_dot_, VALUE_ABSOLUTE, false};
    }
    Value call(const ScriptExpr& e, int depth);

    void assign(const ScriptAssignment& a);
    void defineDot(const char* name, bool provide) {
        const int gi = lookup(link_, name, false);
        if (provide) {
            if (gi < 0) return;
            const Global& g = link_.symbols.globals[size_t(gi)];
            // A PROVIDE takes effect for a symbol that something refers to and nothing defines. A
            // SCRIPT symbol in assigned is the script's own from an earlier layout or statement,
            // and must be set again or its address would go stale.
            if (!(g.state == UNDEFINED || g.state == UNDEFINED_WEAK ||
                  (g.state == SCRIPT && link_.layout.scripted.assigned.count(gi))))
                return;
        }
        defineScriptSymbol(link_, name, uint32_t(dot_), false, current_);
        // The symbol may not have existed before the call above, so its index is looked up only
        // now.
        const int index = lookup(link_, name, false);
        link_.symbols.globals[size_t(index)].absolute = false;
        defined_now_.insert(index);
        link_.layout.scripted.assigned.insert(index);
    }
    void moveDot(uint64_t to, const ScriptPlace& place);
    void gap(uint64_t from, uint64_t to);
    void placeSection(int os);
    void topCommand(const ScriptCommand& c);
    void evaluateRegions();
    int defaultRegion(uint32_t kind) const;
    void placeInputs(int os, uint64_t start, const std::vector<std::pair<int, int>>& members);
    void placeCommons(int os, uint64_t start);
    void grow(uint64_t start, uint64_t size, const ScriptPlace& place);
};

Value ScriptPass::eval(int index, int depth) {
    const ScriptExpr& e = script_.exprs[size_t(index)];
    // The limit keeps a deeply nested expression from exhausting the stack; depth counts the
    // levels along one path, not the nodes visited.
    if (depth > 10000) throw Fatal{where(script_, e.place) + ": expression nested too deeply", true};
    switch (e.kind) {
    case ScriptExpr::NUMBER: return number(e.value);
    case ScriptExpr::SYMBOL: {
        if (e.name == ".") {
            if (in_section_) return Value{dot_, current_};
            if (last_placed_ >= 0 && out(last_placed_).full_vma <= top_dot_) return Value{top_dot_, last_placed_, true};
            return absolute(top_dot_);
        }
        Value v;
        if (!globalValue(e.name, v)) notYet(e.place, "undefined symbol `" + e.name + "' referenced in expression");
        return v;
    }
    case ScriptExpr::UNARY: {
        // An address in a section stays there, the operator applied to its offset.
        Value v = eval(e.args[0], depth + 1);
        // The base is taken off before the operator and added back after it: with a section at
        // 0x100, the negation of 0x104 is 0x100 - 4 = 0xfc. For a value without a section the base
        // is 0, and a unary plus returns the operand unchanged.
        const uint64_t base = v.section >= 0 ? out(v.section).full_vma : 0;
        uint64_t r = v.value - base;
        if (e.op == "-") r = uint64_t(0) - r;
        else if (e.op == "!") r = r == 0;
        else if (e.op == "~") r = ~r;
        else return v;
        v.value = base + r;
        return v;
    }
    // Only the chosen branch is evaluated, so "DEFINED(x) ? x : 0" does not stumble over an
    // undefined x.
    case ScriptExpr::TERNARY: return eval(e.args[0], depth + 1).value ? eval(e.args[1], depth + 1) : eval(e.args[2], depth + 1);
    case ScriptExpr::BINARY: {
        // The right side is evaluated only when the left leaves the result open, so "DEFINED(x) &&
        // x > 4" works without x. The outcome is a plain 0 or 1.
        if (e.op == "&&") return number(eval(e.args[0], depth + 1).value && eval(e.args[1], depth + 1).value);
        if (e.op == "||") return number(eval(e.args[0], depth + 1).value || eval(e.args[1], depth + 1).value);
        const Value a = eval(e.args[0], depth + 1), b = eval(e.args[1], depth + 1);
        return binary(e.op, a, b, e.place);
    }
    case ScriptExpr::CALL: return call(e, depth);
    }
    return number(0);
}

Value ScriptPass::call(const ScriptExpr& e, int depth) {
    const std::string& f = e.name;
    auto arg = [&](size_t k) { return eval(e.args[k], depth + 1); };
    auto section = [&]() {
        const int os = sectionNamed(e.operand);
        if (os < 0) notYet(e.place, "undefined section `" + e.operand + "' referenced in expression");
        return os;
    };
    // Dividing and multiplying works for any alignment, not only powers of two: 10 aligned to 6 is
    // (10 + 5) / 6 * 6 = 12. An alignment of 0 or 1 returns the value as it is, which also avoids
    // a division by zero.
    auto alignTo = [](uint64_t v, uint64_t align) { return align <= 1 ? v : (v + align - 1) / align * align; };
    if (f == "ADDR") {
        const int os = section();
        return Value{out(os).full_vma, os};
    }
    if (f == "LOADADDR") return absolute(out(section()).full_lma);
    // Asked about a section further on in the script, SIZEOF answers with the size the layout
    // before gave it. Unlike ADDR, whose result stays tied to the section, it is a plain number.
    if (f == "SIZEOF") return number(out(section()).size);
    if (f == "ALIGNOF") return number(out(section()).align);
    if (f == "DEFINED") {
        const int gi = lookup(link_, e.operand, false);
        if (gi < 0) return number(0);
        const Global& g = link_.symbols.globals[size_t(gi)];
        const bool defined = g.state == DEFINED || g.state == COMMON || (g.state == SCRIPT && scriptDefined(gi));
        return number(defined);
    }
    if (f == "ORIGIN" || f == "LENGTH") {
        const auto found = link_.layout.scripted.region_index.find(e.operand);
        // An unknown region ends the link even in a trial layout: the regions are fixed before the
        // first one, so waiting cannot help.
        if (found == link_.layout.scripted.region_index.end())
            throw Fatal{where(script_, e.place) + ": undefined MEMORY region `" + e.operand + "' referenced in expression", true};
        const ScriptMemoryRegion& r = link_.layout.scripted.regions[size_t(found->second)];
        return number(f == "ORIGIN" ? r.origin : r.length);
    }
    if (f == "CONSTANT") {
        // Both page sizes are 1, so aligning to either of them moves nothing.
        if (e.operand == "MAXPAGESIZE" || e.operand == "COMMONPAGESIZE") return number(1);
        throw Fatal{where(script_, e.place) + ": unknown constant `" + e.operand + "' referenced in expression", true};
    }
    if (f == "ALIGN" || f == "NEXT" || f == "BLOCK") {
        // With two arguments the first is aligned and keeps its section; with one, the location
        // counter is.
        if (e.args.size() == 2) {
            Value v = arg(0);
            v.value = alignTo(v.value, arg(1).value);
            return v;
        }
        const uint64_t align = arg(0).value;
        // The address is aligned, not the offset. With .data at 0x800106 and "." at 0x800107,
        // ALIGN(4) gives 0x800108, which is offset 2 in the section.
        if (in_section_) return Value{alignTo(dot_, align), current_};
        Value dot = eval_dot();
        dot.value = alignTo(top_dot_, align);
        return dot;
    }
    if (f == "MAX" || f == "MIN") {
        const Value a = arg(0), b = arg(1);
        return binary(f, a, b, e.place);
    }
    if (f == "ABSOLUTE") return absolute(arg(0).value);
    if (f == "LOG2CEIL") {
        const uint64_t v = arg(0).value;
        // The exponent of the smallest power of two that is not below v: 5 gives 3, and both 0 and
        // 1 give 0. The bound of 64 stops before a shift by the full width, which is undefined.
        uint64_t bits = 0;
        while (bits < 64 && (uint64_t(1) << bits) < v) ++bits;
        return number(bits);
    }
    if (f == "SEGMENT_START") return arg(0);
    if (f == "ASSERT") {
        const Value v = arg(0);
        // Values may still be provisional in a trial layout, so a failed assertion counts only in
        // the final one.
        if (v.value == 0 && final_) throw Fatal{e.operand, false};
        return v;
    }
    throw Fatal{where(script_, e.place) + ": " + f + " is not supported in a linker script", true};
}

void ScriptPass::assign(const ScriptAssignment& a) {
    // If this throws NotYet, nothing has been changed so far and the symbol keeps what the layout
    // before gave it.
    Value v = eval(a.expr);
    if (a.op != "=") {
        Value old;
        if (a.symbol == ".") old = in_section_ ? Value{dot_, current_} : absolute(top_dot_);
        else if (!globalValue(a.symbol, old)) notYet(a.place, "undefined symbol `" + a.symbol + "' referenced in expression");
        // Dropping the '=' leaves the plain operator: "+=" becomes "+", "<<=" becomes "<<". The
        // old value is the left operand, so the usual section rules decide what the result is
        // relative to.
        v = binary(a.op.substr(0, a.op.size() - 1), old, v, a.place);
    }
    if (a.symbol == ".") {
        uint64_t to = v.value;
        // Inside a section a plain number is an offset: ". = 0x20" in a section at 0x800100 moves
        // to 0x800120. ". = . + 4" already carries the section, so its value is an address and is
        // used as it stands.
        if (in_section_ && v.section == VALUE_NUMBER) to = out(current_).full_vma + v.value;
        moveDot(to, a.place);
        if (final_) link_.layout.scripted.map_values[&a] = {v.section == VALUE_NUMBER ? v.value : to, in_section_ ? dot_ : top_dot_};
        return;
    }
    uint64_t address = v.value;
    int section = v.section;
    const uint64_t shown = v.value;
    if (section == VALUE_NUMBER) {
        // A symbol set to a plain number inside a section becomes an offset there: "x = 4" in a
        // section at 0x800100 gets the address 0x800104. Between sections the same assignment
        // gives the absolute value 4.
        if (in_section_) {
            address = out(current_).full_vma + v.value;
            section = current_;
        } else {
            section = VALUE_ABSOLUTE;
        }
    }
    const int known = lookup(link_, a.symbol, false);
    ScriptedLayout& scripted = link_.layout.scripted;
    if (a.provide) {
        // No entry in the symbol table means that nothing refers to the name, so PROVIDE leaves it
        // undefined.
        if (known < 0) return;
        const Global& g = link_.symbols.globals[size_t(known)];
        const bool open = g.state == UNDEFINED || g.state == UNDEFINED_WEAK || (g.state == SCRIPT && scripted.assigned.count(known));
        if (!open) return;
    }
    // This has to be noted before defineScriptSymbol() overwrites the state, and only before the
    // script's first assignment, because afterwards the state is the script's own. scriptDefined()
    // uses it to let DEFINED be true ahead of the assignment.
    if (known >= 0 && !scripted.assigned.count(known)) {
        const SymState before = link_.symbols.globals[size_t(known)].state;
        if (before == DEFINED || before == COMMON) scripted.by_object.insert(known);
    }
    defineScriptSymbol(link_, a.symbol.c_str(), uint32_t(address), false, section >= 0 ? section : -1);
    // The first lookup gave -1 for a name that did not exist yet, so the index and the reference
    // are taken after the definition.
    const int gi = lookup(link_, a.symbol, false);
    Global& g = link_.symbols.globals[size_t(gi)];
    g.weak = false;
    g.absolute = section < 0;
    g.type = STT_NOTYPE;
    // A symbol assigned a symbol takes its type, as ld's.
    const ScriptExpr& e = script_.exprs[size_t(a.expr)];
    // Only a bare "x = y" passes the type on, so an alias of a function stays a function; "x = y +
    // 0" remains STT_NOTYPE.
    if (a.op == "=" && e.kind == ScriptExpr::SYMBOL && e.name != ".") {
        const int from = lookup(link_, e.name, false);
        if (from >= 0) g.type = link_.symbols.globals[size_t(from)].type;
    }
    defined_now_.insert(gi);
    scripted.assigned.insert(gi);
    if (a.hidden) scripted.hidden.insert(gi);
    if (final_) scripted.map_values[&a] = {shown, 0};
}

void ScriptPass::gap(uint64_t from, uint64_t to) {
    // Without a fill nothing is recorded, and the gap is left to whatever the output buffer
    // already holds.
    if (!in_section_ || to <= from || fill_.empty()) return;
    const uint64_t start = out(current_).full_vma;
    if (to - start > SECTION_LIMIT) return;  // grow() reports it
    link_.layout.scripted.bytes[size_t(current_)].push_back(ScriptBytes{uint32_t(from - start), uint32_t(to - from), fill_});
}

void ScriptPass::grow(uint64_t start, uint64_t end, const ScriptPlace& place) {
    // When end lies below start the unsigned difference would wrap to a huge size, so the second
    // test excludes that case. moveDot() deals with backward moves itself.
    if (end - start > SECTION_LIMIT && end >= start)
        throw Fatal{where(script_, place) + ": " + out(current_).name + " would grow beyond 8 MB (no AVR memory is that large)", true};
}

void ScriptPass::moveDot(uint64_t to, const ScriptPlace& place) {
    if (!in_section_) {
        top_dot_ = to;
        // Sections in region 0 take their start from its current address, so an assignment such as
        // ". = 0x100" would not move the next of them without this.
        region(0).current = to;  // ld's "*default*" region follows "." between sections
        return;
    }
    if (to < dot_) {
        // A backward move in a trial layout may come from a value that has not settled, so it is
        // ignored and "." stays where it is. If it is still there in the final layout, it is an
        // error.
        if (!final_) return;
        char text[96];
        std::snprintf(text, sizeof text, " cannot move location counter backwards (from %016llx to %016llx)",
                      static_cast<unsigned long long>(dot_), static_cast<unsigned long long>(to));
        throw Fatal{where(script_, place) + text, true};
    }
    // The size is checked before the gap is recorded and "." is moved, so a wild target address
    // ends the link and does not become a fill of that size.
    grow(out(current_).full_vma, to, place);
    gap(dot_, to);
    dot_ = to;
}

void ScriptPass::evaluateRegions() {
    ScriptedLayout& scripted = link_.layout.scripted;
    // Those a section named without MEMORY declaring them have no bounds.
    for (size_t r = 1; r < scripted.regions.size() && r <= script_.regions.size(); ++r) {
        // Region 0 is the default one, so the script's regions sit one place further on here than
        // in the parsed list. They are evaluated in order, and an ORIGIN or LENGTH of a later
        // region reads what the layout before left.
        const ScriptRegion& given = script_.regions[r - 1];
        ScriptMemoryRegion& m = scripted.regions[r];
        auto value = [&](int expr, const char* what, uint64_t& into) {
            if (expr < 0) return;
            try {
                // NotYet leaves the field as it was, for a later layout to try again. A Fatal is
                // reworded with the region's name, and only in the final layout.
                into = eval(expr).value;
            } catch (const NotYet&) {
            } catch (const Fatal&) {
                if (final_) throw Fatal{std::string("invalid ") + what + " for memory region " + m.name, false};
            }
        };
        value(given.origin, "origin", m.origin);
        value(given.length, "length", m.length);
    }
    // Each layout fills the regions from their origins again; carrying current over from the
    // layout before would push the sections further with every pass.
    for (ScriptMemoryRegion& m : scripted.regions) {
        m.current = m.origin;
        m.last_os = -1;
        m.had_full_message = false;
    }
}

// ld's lang_memory_default: the first region whose attributes take the section's flags.
int ScriptPass::defaultRegion(uint32_t kind) const {
    uint32_t flags = kind;
    // Loaded contents that are not code count as data, and so does, one line on, a section that
    // only takes up space. A .bss with just KIND_ALLOC therefore fits a region with the attributes
    // "w!x", whose 'w' asks for data, while code is kept out by the "!x".
    if (kind & KIND_LOAD && !(kind & KIND_CODE)) flags |= KIND_DATA;
    if ((kind & (KIND_ALLOC | KIND_READONLY | KIND_CODE)) == KIND_ALLOC) flags |= KIND_DATA;
    const auto& regions = link_.layout.scripted.regions;
    for (size_t r = 1; r < regions.size(); ++r)
        if ((regions[r].flags & flags) && !(regions[r].not_flags & flags)) return int(r);
    // No region's attributes fit. Region 0 is the answer, which placeSection() reports as an error
    // for an unaddressed section that is kept when there are other regions.
    return 0;
}

void ScriptPass::topCommand(const ScriptCommand& c) {
    try {
        if (c.kind == ScriptCommand::ASSIGNMENT) assign(c.assignment);
        else if (c.kind == ScriptCommand::ASSERT) {
            const uint64_t value = eval(c.expr).value;
            // An assertion is judged only in the final layout. In the trial ones its expression is
            // still evaluated, but a zero has no consequence.
            if (final_ && value == 0) throw Fatal{c.names.empty() ? "" : c.names[0], false};
            if (final_) link_.layout.scripted.map_values[&c] = {value, 0};
        }
    } catch (const NotYet&) {
    }
}

// The section's start and its inputs and statements in order; then its load address and what
// it does to its regions.
void ScriptPass::placeSection(int os) {
    // The steps depend on each other: the members and their alignment come first, then the start
    // address, then the statements that move "." through the section, then the load address, which
    // needs the size. The region counters and the outer "." move last, and only for a section that
    // is kept. Inputs and bytes are cleared first because each layout builds them anew and would
    // otherwise add to the earlier ones.
    OutputSection& section = out(os);
    ScriptedLayout& scripted = link_.layout.scripted;
    const ScriptOutputSection* command = section.command >= 0 ? &script_.commands[size_t(section.command)].section : nullptr;
    const auto& statements = link_.layout.script[size_t(os)].statements;
    auto& objects = link_.inputs.objects;
    scripted.bytes[size_t(os)].clear();
    section.inputs.clear();

    // The members of each statement, and what is appended after them (orphans, and inputs of
    // a section of that name ld added at its end).
    std::vector<std::vector<std::pair<int, int>>> by_statement(statements.size() + 1);
    uint32_t align = 1;
    section.kind = 0;
    section.has_input = false;
    bool progbits = false, nobits = false;
    uint32_t input_flags = 0;
    for (const int o : fileOrder(link_.inputs)) {
        const InputObject& obj = objects[size_t(o)];
        // Index 0 is ELF's reserved null section, so the real ones start at 1.
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out != os || !in.live || in.discarded) continue;
            // An input without a valid statement index goes into the extra last list, which is
            // laid out after the section's own statements.
            const size_t k = in.statement >= 0 && size_t(in.statement) < statements.size() ? size_t(in.statement) : statements.size();
            by_statement[k].emplace_back(o, int(i));
            const elf::Section& s = obj.elf.sections[i];
            align = std::max(align, s.addralign ? s.addralign : 1);
            addKind(section, inputKind(s));
            if (s.type == SHT_NOBITS) nobits = true;
            else progbits = true;
            input_flags |= s.flags & (SHF_WRITE | SHF_EXECINSTR);
        }
    }
    // SORT on a statement orders its members by name (or alignment), keeping file order for ties.
    for (size_t k = 0; k < statements.size(); ++k) {
        if (statements[k].kind != Statement::WILD || statements[k].source < 0 || !command) continue;
        const ScriptInput& in = command->statements[size_t(statements[k].source)].input;
        // The first pattern's sort decides for the whole statement. With none, or SORT_NONE, the
        // members stay in file order.
        ScriptSort sort = in.sections.empty() ? ScriptSort::NONE : in.sections[0].sort;
        if (sort == ScriptSort::NONE || sort == ScriptSort::SORT_NONE) continue;
        auto name = [&](const std::pair<int, int>& m) -> const std::string& {
            return objects[size_t(m.first)].elf.sections[size_t(m.second)].name;
        };
        auto alignment = [&](const std::pair<int, int>& m) { return objects[size_t(m.first)].elf.sections[size_t(m.second)].addralign; };
        std::stable_sort(by_statement[k].begin(), by_statement[k].end(), [&](const auto& a, const auto& b) {
            if (sort == ScriptSort::ALIGNMENT || sort == ScriptSort::ALIGNMENT_NAME) {
                // Larger alignments come first. Names break a tie only for ALIGNMENT_NAME;
                // otherwise equal members keep the file order that stable_sort preserves.
                if (alignment(a) != alignment(b)) return alignment(a) > alignment(b);
                return sort == ScriptSort::ALIGNMENT_NAME && name(a) < name(b);
            }
            if (name(a) != name(b)) return name(a) < name(b);
            return sort == ScriptSort::NAME_ALIGNMENT && alignment(a) > alignment(b);
        });
    }
    const bool commons_here = os == link_.layout.common_out;
    if (commons_here)
        for (const int o : fileOrder(link_.inputs))
            if (!objects[size_t(o)].commons.empty() && objects[size_t(o)].common_live) {
                // Live commons take part in the section's alignment and kind before its address is
                // chosen, although they are placed only later.
                align = std::max(align, objects[size_t(o)].common_align);
                addKind(section, KIND_ALLOC);
                nobits = true;
                input_flags |= SHF_WRITE;
            }
    if (command && command->align >= 0) {
        in_section_ = false;
        try {
            // The script's ALIGN can raise the alignment its inputs need but not lower it.
            // in_section_ is off here, so "." in the expression is the counter between sections.
            align = std::max<uint32_t>(align, uint32_t(eval(command->align).value));
        } catch (const NotYet&) {
        }
    }

    // Its address: its own (the script's, --section-start, -Tdata), else its region's.
    uint64_t start = 0;
    bool addressed = false;
    uint32_t given = 0;
    bool given_start = false;
    // The start given in the options beats the device's data start, which beats the script's
    // address expression. The loop does not stop at a match, so the last entry for a name counts.
    for (const auto& [name, address] : link_.options.section_starts)
        if (name == section.name) {
            given = address;
            given_start = true;
        }
    const Target& target = link_.target;
    if (!given_start && os == OUT_DATA && section.command >= 0 && !link_.options.ld_mode && target.device &&
        target.device->data_start_given) {
        // Data addresses are linked with 0x800000 added to keep them apart from flash: a ram_start
        // of 0x100 gives 0x800100.
        given = 0x800000 + target.device->ram_start;
        given_start = true;
    }
    in_section_ = false;
    if (given_start) {
        start = given;
        addressed = true;
    } else if (command && command->address >= 0) {
        try {
            start = eval(command->address).value;
        } catch (const NotYet&) {
            // Until the address can be evaluated, the section stays where the layout before had
            // it, so that the sections after it still get usable addresses.
            start = section.full_vma;
        }
        addressed = true;
    }
    // ld removes an output section that nothing gives a byte or keeps before it sizes any: it
    // takes no alignment and moves no region.
    uint64_t input_bytes = 0;
    for (const auto& list : by_statement)
        for (const auto& [o, i] : list) input_bytes += objects[size_t(o)].sections[size_t(i)].size;
    if (commons_here)
        for (const InputObject& obj : objects)
            if (obj.common_live) input_bytes += obj.common_size;
    bool has_data = false;
    for (const Statement& st : statements)
        if (st.kind == Statement::SCRIPT && command && command->statements[size_t(st.source)].kind == ScriptStatement::DATA)
            has_data = true;
    bool keeps = keptEmpty(link_, size_t(os));
    if (link_.options.emit_relocs)
        for (const auto& list : by_statement)
            for (const auto& [o, i] : list)
                if (!objects[size_t(o)].sections[size_t(i)].merged || objects[size_t(o)].sections[size_t(i)].size) keeps = true;
    // Nothing with a size, no data statement and no reason to keep it empty: such a section still
    // gets an address, so that symbols in it have a value, but the region counters and
    // last_placed_ are not moved for it.
    const bool removed = input_bytes == 0 && !has_data && !keeps;
    int vma_region = section.script_region;
    int lma_region = propagated_lma_[size_t(os)];
    // A section with a load region but neither an address nor a region of its own runs where it
    // loads.
    if (vma_region < 0 && lma_region >= 0 && !addressed) vma_region = lma_region;
    // A region is picked by attributes only for a kept section without an address. One without
    // inputs has no kind yet and is treated as allocated and loaded.
    if (vma_region < 0) vma_region = addressed || removed ? 0 : defaultRegion(section.kind ? section.kind : KIND_ALLOC | KIND_LOAD);
    // An orphan put at an address of its own is in no region (ld makes its section for the address).
    if (given_start && section.orphan) {
        vma_region = 0;
        lma_region = -1;
    }
    if (!addressed) {
        if (vma_region == 0 && !removed && scripted.regions.size() > 1)
            throw Fatal{"error: no memory region specified for loadable section `" + section.name + "'", false};
        start = region(vma_region).current;
        // The region's next free address is rounded up to the section's alignment, 0x123 with
        // alignment 2 giving 0x124. An address set by the script or an option is taken exactly as
        // given.
        if (!removed) start = alignUp64(start, align);
    }
    if (addressed) top_dot_ = start;
    section.full_vma = start;
    section.vma = uint32_t(start);
    section.align = align;
    scripted.vma_region[size_t(os)] = vma_region;
    scripted.lma_region[size_t(os)] = lma_region;
    scripted.addressed[size_t(os)] = addressed;

    in_section_ = true;
    current_ = os;
    dot_ = start;
    fill_.clear();
    if (command && command->fill >= 0) {
        // The fill expression belongs to the section's header, so it is evaluated as if between
        // sections; a "." in it is the outer counter. The flag has to be set again afterwards, or
        // gap() would record nothing.
        in_section_ = false;
        const ScriptExpr& f = script_.exprs[size_t(command->fill)];
        try {
            fill_ = fillPattern(f, eval(command->fill).value);
        } catch (const NotYet&) {
        }
        in_section_ = true;
    }
    bool data = false;
    // The loop runs one round past the statements to place the last list: orphans and inputs that
    // belong to no statement.
    for (size_t k = 0; k <= statements.size(); ++k) {
        if (k < statements.size() && statements[k].kind != Statement::WILD &&
            statements[k].kind != Statement::COMMON_SYMBOLS) {
            if (!command) {  // an orphan's own: __start_/__stop_ as "PROVIDE(x = .)"
                const Statement& own = statements[k];
                if (own.kind == Statement::ALIGN2) moveDot(alignUp64(dot_, 2), command ? command->place : ScriptPlace{});
                else if (own.symbol) defineDot(own.symbol, own.kind == Statement::PROVIDE);
                continue;
            }
            // source leads from the layout's record back to the parsed statement it was made from.
            const ScriptStatement& st = command->statements[size_t(statements[k].source)];
            try {
                if (st.kind == ScriptStatement::ASSIGNMENT) {
                    assign(st.assignment);
                } else if (st.kind == ScriptStatement::DATA) {
                    uint64_t value = 0;
                    try {
                        value = eval(st.expr).value;
                    } catch (const NotYet&) {
                        // In a trial layout an unknown value is written as 0 and the bytes still
                        // take their space, so the addresses after them are already right.
                        if (final_) throw;
                    }
                    grow(start, dot_ + uint64_t(st.data_size), st.place);
                    ScriptBytes bytes{uint32_t(dot_ - start), uint32_t(st.data_size), {}};
                    // The least significant byte goes first: 0x1234 in two bytes is stored as 34
                    // 12.
                    for (int b = 0; b < st.data_size; ++b) bytes.pattern.push_back(uint8_t(value >> (8 * b)));
                    scripted.bytes[size_t(os)].push_back(std::move(bytes));
                    dot_ += uint64_t(st.data_size);
                    data = true;
                } else if (st.kind == ScriptStatement::FILL) {
                    // The new fill applies from here on; gaps recorded earlier hold their own copy
                    // of the old one.
                    fill_ = fillPattern(script_.exprs[size_t(st.expr)], eval(st.expr).value);
                } else if (st.kind == ScriptStatement::ASSERT) {
                    const uint64_t value = eval(st.expr).value;
                    if (value == 0 && final_) throw Fatal{st.message, false};
                    if (final_) scripted.map_values[&st] = {value, 0};
                }
            } catch (const NotYet&) {
            }
            continue;
        }
        const std::vector<std::pair<int, int>>& members = by_statement[k];
        if (k < statements.size() && statements[k].kind == Statement::COMMON_SYMBOLS && commons_here) placeCommons(os, start);
        placeInputs(os, start, members);
    }
    // When no statement stands for commons alone, they go to the end of the section so that they
    // still get a place.
    if (commons_here && !std::any_of(statements.begin(), statements.end(),
                                     [](const Statement& st) { return st.kind == Statement::COMMON_SYMBOLS; }))
        placeCommons(os, start);
    const uint64_t size = dot_ - start;
    section.size = uint32_t(size);
    // One input or data statement with contents makes the whole section SHT_PROGBITS, and so does
    // the absence of any input. Only a section made purely of space-only inputs or commons becomes
    // SHT_NOBITS.
    section.type = progbits || data || !nobits ? SHT_PROGBITS : SHT_NOBITS;
    if (command && command->type == "NOLOAD") section.type = SHT_NOBITS;
    section.flags = SHF_ALLOC | (section.inputs.empty() ? uint32_t(SHF_WRITE) : input_flags);
    in_section_ = false;

    // The load address: AT(), AT> region, else the offset of the region's last section kept.
    uint64_t lma = start;
    if (command && command->lma >= 0) {
        try {
            lma = eval(command->lma).value;
        } catch (const NotYet&) {
            // As with the start address, the load address of the layout before stands in until the
            // expression can be evaluated.
            lma = section.full_lma;
        }
    } else if (lma_region >= 0) {
        lma = region(lma_region).current;
        // The start was aligned when it was taken from the same region, so the load address needs
        // the same rounding for the two to agree.
        if (lma_region == vma_region) lma = alignUp64(lma, align);
    } else if (region(vma_region).last_os >= 0 && !removed) {
        const OutputSection& last = out(region(vma_region).last_os);
        // The distance between run and load address is carried on from the last section. If that
        // one runs at 0x800100 and loads at 0x400, a section starting at 0x800180 loads at
        // 0x800180 + 0x400 - 0x800100 = 0x480, before alignment. A section lying wholly below the
        // last one does not take over the distance and loads where it runs.
        if (!(start < last.full_vma && size != 0 && start + size <= last.full_vma))
            lma = alignUp64(start + last.full_lma - last.full_vma, align);
    }
    section.full_lma = lma;
    section.lma = uint32_t(lma);
    if (!removed) {
        region(vma_region).current = start + size;
        // Only contents use up space in the load region: initialised data advances it, while a
        // .bss leaves it where it is. Where both regions are the same, the line above has already
        // moved it.
        if (lma_region >= 0 && lma_region != vma_region && section.type == SHT_PROGBITS)
            region(lma_region).current = lma + size;
        ScriptMemoryRegion& r = region(vma_region);
        // Only a section without a load region of its own becomes the reference for later load
        // addresses. An empty one qualifies if it begins at or after the current reference, or,
        // when there is none yet, if its load address differs from its start.
        if (lma_region < 0 && (size != 0 || (r.last_os < 0 && start != lma) || (r.last_os >= 0 && start >= out(r.last_os).full_vma)))
            r.last_os = os;
        // "." between sections goes on from the end of this one, in whichever region it lies; a
        // section in another region still starts at that region's own counter.
        top_dot_ = start + size;
        last_placed_ = os;
    }
    // The built-in passes read a section's memory from these: flash below the data space.
    auto memory = [](uint64_t address) {
        // The address alone decides, whatever the script calls its regions: 0x800100 counts as
        // data and 0x810004 as EEPROM.
        if (address < 0x800000) return int(REGION_TEXT);
        if (address < 0x810000) return int(REGION_DATA);
        if (address < 0x820000) return int(REGION_EEPROM);
        if (address < 0x830000) return int(REGION_FUSE);
        if (address < 0x840000) return int(REGION_LOCK);
        if (address < 0x850000) return int(REGION_SIGNATURE);
        return int(REGION_USER_SIGNATURES);
    };
    section.region = memory(start);
    // REGION_DEFAULT says that the section loads where it runs; a memory is named only when the
    // two addresses differ.
    section.lma_region = lma != start ? memory(lma) : REGION_DEFAULT;
}

void ScriptPass::placeCommons(int os, uint64_t start) {
    for (const int o : fileOrder(link_.inputs)) {
        InputObject& obj = link_.inputs.objects[size_t(o)];
        if (obj.commons.empty() || !obj.common_live) continue;
        // Each object's commons form one block, aligned as a whole; globalValue() adds a symbol's
        // own offset within the block to common_offset.
        const uint64_t at = alignUp64(dot_, obj.common_align);
        gap(dot_, at);
        obj.common_offset = uint32_t(at - start);
        dot_ = at + obj.common_size;
        if (dot_ - start > SECTION_LIMIT)
            throw Fatal{obj.elf.name + ": common symbols: " + out(os).name + " would grow beyond 8 MB (no AVR memory is that large)", false};
        // The index -1 marks an entry that stands for the object's commons and not for one of its
        // sections, so code that walks inputs must check it before using it as an index.
        out(os).inputs.emplace_back(o, -1);
    }
}

void ScriptPass::placeInputs(int os, uint64_t start, const std::vector<std::pair<int, int>>& members) {
    OutputSection& section = out(os);
    for (const auto& [o, i] : members) {
        InputObject& obj = link_.inputs.objects[size_t(o)];
        InputSection& in = obj.sections[size_t(i)];
        const elf::Section& s = obj.elf.sections[size_t(i)];
        // The address is rounded up, and the offset follows from it: with "." at 0x103 and an
        // alignment of 4 the input goes to 0x104, and the one byte between is left to gap().
        const uint64_t at = alignUp64(dot_, s.addralign ? s.addralign : 1);
        gap(dot_, at);
        in.offset = uint32_t(at - start);
        // in.size is used and not the size in the object file, so an input whose size the link has
        // changed takes only the space it still needs.
        dot_ = at + in.size;
        if (dot_ - start > SECTION_LIMIT)
            throw Fatal{obj.elf.name + ": section " + s.name + ": " + section.name +
                            " would grow beyond 8 MB (no AVR memory is that large)", false};
        section.inputs.emplace_back(o, i);
    }
}

void ScriptPass::run() {
    // One complete layout. The per-section tables are sized first, since placeSection() writes to
    // them by index; then the regions are reset and the load regions carried forward. After that,
    // top-level commands and sections are worked through side by side, so that an assignment sees
    // "." and the symbols just as they stand at its place in the script.
    ScriptedLayout& scripted = link_.layout.scripted;
    const size_t count = link_.layout.outs.size();
    scripted.bytes.resize(count);
    scripted.vma_region.assign(count, 0);
    scripted.lma_region.assign(count, -1);
    scripted.addressed.assign(count, false);
    top_dot_ = 0;
    evaluateRegions();
    // ld's lang_propagate_lma_regions: a section with neither address nor load address of its
    // own loads in the load region of the section before it, where both run in one region.
    propagated_lma_.assign(count, -1);
    int previous = -1;
    for (const int os : link_.layout.order) {
        const OutputSection& section = out(os);
        const ScriptOutputSection* command = section.command >= 0 ? &script_.commands[size_t(section.command)].section : nullptr;
        int lma = section.script_lma_region;
        // A section with an address or a load address of its own does not inherit a load region.
        // For the next section the chain then goes on from this one's result, which may be -1.
        const bool own = command && (command->lma >= 0 || command->address >= 0);
        if (lma < 0 && !own && previous >= 0 && out(previous).script_region == section.script_region)
            lma = propagated_lma_[size_t(previous)];
        propagated_lma_[size_t(os)] = lma;
        previous = os;
    }
    // The top-level commands in script order, each output section (orphans after the section
    // they follow) in the layout's order.
    const auto& commands = script_.commands;
    size_t next_command = 0;
    // The cursor only moves forward, so a command runs at most once per layout. topCommand()
    // ignores output sections, which lets the range simply run over them.
    auto commandsUpTo = [&](size_t end) {
        for (; next_command < end; ++next_command) topCommand(commands[next_command]);
    };
    // An orphan comes after the assignments that follow the section before it, up to the
    // first one to "." (ld's insert_os_after).
    auto assignmentsAfter = [&]() {
        size_t end = next_command;
        while (end < commands.size()) {
            const ScriptCommand& c = commands[end];
            if (c.kind == ScriptCommand::OUTPUT_SECTION) break;
            if (c.kind == ScriptCommand::ASSIGNMENT && c.assignment.symbol == ".") break;
            ++end;
        }
        commandsUpTo(end);
    };
    for (const int os : link_.layout.order) {
        const int command = out(os).command;
        // The commands before the section, its own included, are passed first, so that an
        // assignment to "." written above a section takes effect before that section is placed.
        if (command >= 0) commandsUpTo(size_t(command) + 1);
        else if (out(os).orphan && next_command > 0) assignmentsAfter();
        placeSection(os);
    }
    // What follows the last section still has to run, such as a closing "_end = ." or an ASSERT
    // over the finished sizes.
    commandsUpTo(commands.size());
}

// What one layout decided, to see whether another changes anything.
std::vector<uint64_t> layoutFacts(const LinkContext& link) {
    std::vector<uint64_t> facts;
    for (const OutputSection& out : link.layout.outs) {
        facts.push_back(out.full_vma);
        facts.push_back(out.full_lma);
        facts.push_back(out.size);
    }
    for (const int gi : link.layout.scripted.assigned) {
        const Global& g = link.symbols.globals[size_t(gi)];
        // A symbol that is not in the script's hands gets a value no 32-bit address can have, so a
        // change of state shows up as a difference between layouts.
        facts.push_back(g.state == SCRIPT ? g.address : ~uint64_t(0));
        // The flag is added far above the section numbers, so a symbol that changes only from
        // relative to absolute also counts as a change.
        facts.push_back(uint64_t(g.script_out) + (g.absolute ? 1u << 20 : 0u));
    }
    return facts;
}

}  // namespace

bool startScriptLink(LinkContext& link) {
    ScriptedLayout& scripted = link.layout.scripted;
    scripted.parsed = link.options.script;
    const ParsedScript& script = *scripted.parsed;
    if (!refuseUnsupported(link, script)) return false;
    // Region 0 is in place before the script's are read. The rest of the layout relies on it: 0
    // means the default region, and the script's own start at 1.
    scripted.regions.assign(1, ScriptMemoryRegion{});
    scripted.regions[0].name = "*default*";
    for (const ScriptRegion& r : script.regions) {
        if (scripted.region_index.count(r.name)) {
            scriptMessage(link, where(script, r.place) + ": redefinition of memory region `" + r.name + "'", true);
            return false;
        }
        ScriptMemoryRegion m;
        m.name = r.name;
        m.flags = regionAttributes(r.attributes, m.not_flags);
        // The size before the push is the new region's index, so the script's first region gets 1.
        // evaluateRegions() depends on this shift by one.
        scripted.region_index[r.name] = int(scripted.regions.size());
        scripted.regions.push_back(std::move(m));
    }
    for (const ScriptCommand& c : script.commands) {
        // With more than one ENTRY the last one in the script counts.
        if (c.kind == ScriptCommand::ENTRY && !c.names.empty()) scripted.entry = c.names[0];
    }
    // ENTRY's symbol as -e's: undefined from the start (when -e does not name another).
    std::vector<std::string> undefined;
    if (link.options.entry.empty() && !scripted.entry.empty()) undefined.push_back(scripted.entry);
    for (const ScriptCommand& c : script.commands)
        if (c.kind == ScriptCommand::EXTERN) undefined.insert(undefined.end(), c.names.begin(), c.names.end());
    for (const std::string& name : undefined) {
        if (std::find(link.symbols.command_line_undefined.begin(), link.symbols.command_line_undefined.end(), name) ==
            link.symbols.command_line_undefined.end())
            link.symbols.command_line_undefined.push_back(name);
        Global& g = link.symbols.globals[size_t(lookup(link, name, true))];
        // The count goes up only the first time a symbol is referenced, so a name that is in both
        // ENTRY and EXTERN is counted once.
        if (!g.referenced) ++link.symbols.new_undefined;
        g.referenced = true;
    }
    return true;
}

namespace {

// What ld's --gc-sections sweep meets of the script: its top level evaluated once before the
// sweep (the output sections' statements are not), naming what is not defined yet and defining
// what it assigns.
void sweptSymbols(LinkContext& link) {
    // Each assignment's expression is walked without being evaluated, because no section has an
    // address yet. assigned grows in script order: a name counts as known only to the expressions
    // after its assignment, so a use before it goes into swept.
    ScriptedLayout& scripted = link.layout.scripted;
    const ParsedScript& script = *scripted.parsed;
    std::set<std::string> assigned;
    auto definedByInputs = [&](const std::string& name) {
        const int gi = lookup(link, name, false);
        if (gi < 0) return false;
        const SymState state = link.symbols.globals[size_t(gi)].state;
        return state == DEFINED || state == COMMON;
    };
    std::vector<int> stack;
    for (const ScriptCommand& c : script.commands) {
        if (c.kind != ScriptCommand::ASSIGNMENT) continue;
        const ScriptAssignment& a = c.assignment;
        // The stack holds indices of expressions still to visit, so nesting costs no recursion
        // here.
        stack.assign(1, a.expr);
        while (!stack.empty()) {
            const ScriptExpr& e = script.exprs[size_t(stack.back())];
            stack.pop_back();
            if (e.kind == ScriptExpr::SYMBOL && e.name != "." && !assigned.count(e.name) && !definedByInputs(e.name))
                scripted.swept.insert(e.name);
            // ld folds one branch of "DEFINED(x) ? a : b" only.
            if (e.kind == ScriptExpr::TERNARY) {
                const ScriptExpr& condition = script.exprs[size_t(e.args[0])];
                if (condition.kind == ScriptExpr::CALL && condition.name == "DEFINED") {
                    const bool defined = assigned.count(condition.operand) || definedByInputs(condition.operand);
                    // The operands are condition, then, else. Index 1 or 2 picks the branch that
                    // applies, and neither the other branch nor the condition is visited.
                    stack.push_back(e.args[defined ? 1 : 2]);
                    continue;
                }
            }
            if (!(e.kind == ScriptExpr::CALL && e.name == "DEFINED")) stack.insert(stack.end(), e.args.begin(), e.args.end());
        }
        // Neither an assignment to "." nor a PROVIDE counts as a definition here, although the
        // names in their expressions have been noted above.
        if (a.symbol == "." || a.provide) continue;
        const ScriptExpr& e = script.exprs[size_t(a.expr)];
        bool in_section = e.kind == ScriptExpr::CALL && (e.name == "ADDR" || e.name == "LOADADDR");
        if (e.kind == ScriptExpr::SYMBOL && definedByInputs(e.name)) {
            const Global& g = link.symbols.globals[size_t(lookup(link, e.name, false))];
            in_section = g.state == COMMON || g.shndx != SHN_ABS;
        }
        // A symbol that stands for a place in a section is noted as well: one assigned from ADDR
        // or LOADADDR, or from a symbol the inputs define other than as absolute.
        if (in_section) scripted.swept.insert(a.symbol);
        assigned.insert(a.symbol);
    }
}

}  // namespace

void assignScriptSections(LinkContext& link) {
    // This has to come before the inputs are matched, as it judges the symbols by what the inputs
    // alone define.
    if (link.options.gc_sections) sweptSymbols(link);
    Layout& layout = link.layout;
    ScriptedLayout& scripted = layout.scripted;
    const ParsedScript& script = *scripted.parsed;
    layout.outs.clear();
    layout.script.clear();
    layout.order.clear();
    // The slots are created first and in this order, whether the script uses them or not, so that
    // an OUT_* index finds the same section as with the built-in layout. Only those pushed to
    // order are placed.
    for (const char* name : SLOT_NAMES) {
        OutputSection out;
        out.name = name;
        layout.outs.push_back(std::move(out));
        layout.script.push_back(ScriptSection{name, {}});
    }
    auto regionOf = [&](const std::string& name, const ScriptPlace& place, int line) {
        if (name.empty()) return -1;
        const auto found = scripted.region_index.find(name);
        if (found != scripted.region_index.end()) return found->second;
        // As ld: a warning, and a region of that name with no bounds.
        scriptWarning(script.files[size_t(place.file)] + ":" + std::to_string(line) + ": warning: memory region `" + name +
                      "' not declared");
        ScriptMemoryRegion m;
        m.name = name;
        // Registering the name makes later uses find it, so the warning comes once per region. The
        // new entry lies behind those of MEMORY, where evaluateRegions() does not look for an
        // origin or length.
        scripted.region_index[name] = int(scripted.regions.size());
        scripted.regions.push_back(std::move(m));
        return int(scripted.regions.size() - 1);
    };
    // The input statements in script order, /DISCARD/'s among them (output -1).
    struct Wild {
        // out is -1 for /DISCARD/, and input points into the parsed script, which must outlive
        // this list.
        int out, statement;
        const ScriptInput* input;
    };
    std::vector<Wild> wilds;
    int common_statement = -1;
    for (size_t ci = 0; ci < script.commands.size(); ++ci) {
        const ScriptCommand& c = script.commands[ci];
        if (c.kind != ScriptCommand::OUTPUT_SECTION) continue;
        const ScriptOutputSection& s = c.section;
        const bool discard = s.name == "/DISCARD/";
        if (!discard && unmodelledScriptSection(s.name)) continue;
        int os = -1;
        if (!discard) {
            for (int k = 0; k < int(layout.outs.size()); ++k)
                if (layout.outs[size_t(k)].name == s.name) os = k;
            // A slot or section that already has a command was described earlier; a second
            // description would overwrite its command and statements.
            if (os >= 0 && layout.outs[size_t(os)].command >= 0) {
                error(where(script, s.place) + ": the output section " + s.name + " is described twice (not supported)");
                return;
            }
            if (os < 0) {
                os = int(layout.outs.size());
                OutputSection out;
                out.name = s.name;
                layout.outs.push_back(std::move(out));
                // The record keeps only a pointer to the name, which belongs to the parsed script.
                layout.script.push_back(ScriptSection{s.name.c_str(), {}});
            }
            // Taken only after the push above, which may move the elements of outs.
            OutputSection& out = layout.outs[size_t(os)];
            out.command = int(ci);
            // The load region is resolved before the run region. The order decides which of two
            // undeclared regions is warned about first and gets the lower index.
            out.script_lma_region = regionOf(s.lma_region, s.place, s.regions_line);
            out.script_region = regionOf(s.region, s.place, s.regions_line);
            layout.order.push_back(os);
        }
        std::vector<Statement> statements;
        for (size_t k = 0; k < s.statements.size(); ++k) {
            const ScriptStatement& st = s.statements[k];
            Statement made{Statement::SCRIPT, {}, nullptr, false, nullptr, int(k), false};
            if (st.kind == ScriptStatement::INPUT) {
                const ScriptInput& in = st.input;
                made.kind = Statement::WILD;
                for (const ScriptSectionPattern& p : in.sections) made.patterns.push_back(p.pattern.c_str());
                if (in.file != "*") made.file = in.file.c_str();
                made.keep = in.keep;
                // The first COMMON outside /DISCARD/ decides where the commons go; later ones
                // change nothing. Only when it stands alone does its statement become the exact
                // place of the commons.
                if (namesCommon(in) && !discard && common_statement < 0) {
                    if (in.sections.size() == 1) made.kind = Statement::COMMON_SYMBOLS;
                    layout.common_out = os;
                    common_statement = int(k);
                }
                wilds.push_back(Wild{os, int(k), &in});
            } else if (st.kind == ScriptStatement::ASSIGNMENT) {
                made.assigns_dot = st.assignment.symbol == ".";
            }
            statements.push_back(std::move(made));
        }
        if (!discard) layout.script[size_t(os)].statements = std::move(statements);
    }
    if (common_statement < 0) layout.common_out = -1;

    for (InputObject& obj : link.inputs.objects) {
        const FileNames names = fileNames(obj);
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            InputSection& in = obj.sections[i];
            // Sections that take no memory at run time, debugging data for example, are not placed
            // by the script, and those already discarded stay so.
            if (!(s.flags & SHF_ALLOC) || in.discarded) continue;
            if (s.type != SHT_PROGBITS && s.type != SHT_NOBITS && s.type != SHT_NOTE) continue;
            in.out = -1;
            in.keep = false;
            bool claimed = false;
            for (const Wild& w : wilds) {
                if (!fileMatches(*w.input, names) || !sectionMatch(*w.input, names, s.name)) continue;
                if (w.input->keep) in.keep = true;
                // The first statement that matches gets the section, yet the loop goes on: a KEEP
                // in a later matching statement still protects it from being swept.
                if (claimed) continue;
                claimed = true;
                if (w.out < 0) {
                    // Standing first is what counts for /DISCARD/ too: if an earlier statement has
                    // claimed the section, it is not thrown away.
                    in.discarded = true;  // /DISCARD/
                } else {
                    in.out = w.out;
                    in.statement = w.statement;
                }
            }
            if (!claimed && s.type == SHT_NOTE)
                error(obj.elf.name + ": section " + s.name + " is not placed by bkwlink (an allocated note the script does not name)");
        }
    }
    // Commons the script gives no place go to the end of .bss, as ld puts them (a .bss made
    // after the script's sections where it has none).
    if (layout.common_out < 0) {
        layout.common_out = OUT_BSS;
        const bool any = std::any_of(link.symbols.globals.begin(), link.symbols.globals.end(),
                                     [&](const Global& g) { return liveCommon(link, g); });
        // A .bss the script describes is already in order; adding it again would place it twice.
        if (any && layout.outs[OUT_BSS].command < 0) layout.order.push_back(OUT_BSS);
    }
}

void assignScriptAddresses(LinkContext& link) {
    std::vector<uint64_t> previous;
    bool settled = false;
    try {
        // Layouts repeat until two in a row agree. The first has nothing to be compared with, so
        // even a script without forward references takes two trial layouts and the final one.
        for (int pass = 0; pass < MAX_LAYOUTS && !settled; ++pass) {
            ScriptPass(link, false).run();
            std::vector<uint64_t> facts = layoutFacts(link);
            settled = pass > 0 && facts == previous;
            previous = std::move(facts);
        }
        // The script never came to rest, for example with a symbol that grows by a section's size
        // while that section grows with the symbol. The final layout is left out, since its
        // addresses would be arbitrary.
        if (!settled) {
            const ParsedScript& script = *link.layout.scripted.parsed;
            scriptMessage(link, script.files[0] + ": the layout does not settle: the script's values change on every pass "
                                                  "(an assignment that depends on itself through the sections?)",
                          true);
            return;
        }
        // The last layout works from settled values. It is the one that turns undefined names,
        // backward moves and failed assertions into errors and records the values for the map.
        ScriptPass(link, true).run();
    } catch (const Fatal& fatal) {
        scriptMessage(link, fatal.text, fatal.located);
    }
}

bool checkScriptRegions(LinkContext& link) {
    ScriptedLayout& scripted = link.layout.scripted;
    auto& regions = scripted.regions;
    bool fits = true;
    auto check = [&](const OutputSection& out, ScriptMemoryRegion& region, bool address_expression, uint64_t base) {
        // Ending exactly at the region's end is still inside: with origin 0 and length 0x8000, a
        // current of 0x8000 passes and 0x8001 does not. Subtracting the origin avoids a sum that
        // could wrap for a region with a huge length.
        const bool outside = region.current < region.origin || region.current - region.origin > region.length;
        if (!outside || (region.current == region.origin + region.length && base != 0)) return;
        // A section at an address of its own is reported each time it lies outside. For the others
        // the region is reported once, as whatever follows the first overflow would overflow too.
        if (address_expression) {
            fits = false;
            sectionNotInRegion(link, out.name, region.name.c_str(), region.current);
        } else if (!region.had_full_message) {
            fits = false;
            region.had_full_message = true;
            sectionWillNotFit(link, out.name, region.name.c_str());
        }
    };
    // ld sizes the sections twice, checking the regions each time (bkwlink's own line says it once).
    for (int pass = 0; pass < (link.options.ld_mode ? 2 : 1); ++pass) {
        // The fill level is rebuilt from the origins in each round, while had_full_message stays
        // set, so the second round does not repeat the message that a section will not fit.
        for (ScriptMemoryRegion& region : regions) region.current = region.origin;
        for (const int placed : link.layout.order) {
            const size_t os = size_t(placed);
            const OutputSection& out = link.layout.outs[os];
            if (out.size == 0 && !keptEmpty(link, os)) continue;
            const int r = scripted.vma_region[os];
            const bool addressed = scripted.addressed[os];
            // Region 0 sets no limit for a section that was given its address.
            if (addressed && r == 0) continue;
            ScriptMemoryRegion& region = regions[size_t(r)];
            region.current = out.full_vma + out.size;
            check(out, region, addressed, out.full_vma);
            const int l = scripted.lma_region[os];
            // Contents that load elsewhere also use up their load region, so initialised data
            // counts against flash as well as RAM. This check passes false for the address
            // expression, as only the run address was given.
            if (l >= 0 && l != r && out.type == SHT_PROGBITS) {
                ScriptMemoryRegion& load = regions[size_t(l)];
                load.current = out.full_lma + out.size;
                check(out, load, false, out.full_lma);
            }
        }
    }
    // The loaded sections must not overlap; ld says by how much a region overflowed only where
    // it compared two or more of them.
    std::vector<int> loaded;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        // Empty sections are left out, which also keeps the "size - 1" below from wrapping.
        if (out.type == SHT_PROGBITS && out.size) loaded.push_back(os);
    }
    if (loaded.size() < 2) return fits;
    auto& outs = link.layout.outs;
    // Ties in the order ld made the sections: the script's in its order, then the orphans.
    const size_t commands = scripted.parsed->commands.size();
    // Sections from the script compare by the number of their command; an orphan's number starts
    // after the last command, so it sorts behind them.
    auto made = [&](int os) { return outs[size_t(os)].command >= 0 ? size_t(outs[size_t(os)].command) : commands + size_t(os); };
    std::sort(loaded.begin(), loaded.end(), [&](int a, int b) {
        if (outs[size_t(a)].full_lma != outs[size_t(b)].full_lma) return outs[size_t(a)].full_lma < outs[size_t(b)].full_lma;
        return made(a) < made(b);
    });
    for (size_t k = 1; k < loaded.size(); ++k) {
        const OutputSection& previous = outs[size_t(loaded[k - 1])];
        const OutputSection& out = outs[size_t(loaded[k])];
        // The end is the last byte used, so a section at 0x200 may follow one that covers 0 to
        // 0x1ff, while one loading at 0x1ff overlaps it.
        const uint64_t previous_end = previous.full_lma + previous.size - 1;
        if (out.full_lma <= previous_end) {
            fits = false;
            loadAddressesOverlap(link, out.name, out.full_lma, out.full_lma + out.size - 1, previous.name,
                                 previous.full_lma, previous_end);
        }
    }
    for (const ScriptMemoryRegion& region : regions)
        if (region.had_full_message)
            regionOverflowed(link, region.name.c_str(), long(region.current) - long(region.origin + region.length));
    return fits;
}

void printScriptRegionUsage(const LinkContext& link, FILE* stream) {
    const ScriptedLayout& scripted = link.layout.scripted;
    // The link is const here, so the fill levels are gathered in a list of their own, indexed like
    // the regions. The rules are those of checkScriptRegions(): empty sections are skipped unless
    // kept, and a separate load region is charged only for contents.
    std::vector<uint64_t> current;
    for (const ScriptMemoryRegion& r : scripted.regions) current.push_back(r.origin);
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (out.size == 0 && !keptEmpty(link, size_t(os))) continue;
        current[size_t(scripted.vma_region[size_t(os)])] = out.full_vma + out.size;
        const int l = scripted.lma_region[size_t(os)];
        if (l >= 0 && l != scripted.vma_region[size_t(os)] && out.type == SHT_PROGBITS) current[size_t(l)] = out.full_lma + out.size;
    }
    std::fprintf(stream, "Memory region         Used Size  Region Size  %%age Used\n");
    // Region 0 is left out, as the script did not declare it and it has no size to measure
    // against.
    for (size_t r = 1; r < scripted.regions.size(); ++r) {
        const ScriptMemoryRegion& region = scripted.regions[r];
        const uint32_t used = uint32_t(current[r] - region.origin);
        std::fprintf(stream, "%16s: ", region.name.c_str());
        printRegionSize(stream, used);
        printRegionSize(stream, uint32_t(region.length));
        std::fprintf(stream, "    %6.2f%%\n", double(used) * 100.0 / double(uint32_t(region.length)));
    }
}

void writeScriptBytes(const LinkContext& link, size_t os, std::vector<uint8_t>& bytes) {
    const auto& all = link.layout.scripted.bytes;
    // The table has an entry per output section only once a layout has run, so an index beyond it
    // has nothing to write.
    if (os >= all.size()) return;
    for (const ScriptBytes& b : all[os]) {
        // A record that reaches past the buffer is skipped whole; the sum is formed as size_t so
        // that it does not wrap at 32 bits where that type is wider.
        if (b.pattern.empty() || size_t(b.offset) + b.size > bytes.size()) continue;
        // The pattern starts anew at the beginning of each gap: 01 02 over three bytes gives 01 02
        // 01.
        for (uint32_t k = 0; k < b.size; ++k) bytes[b.offset + k] = b.pattern[k % b.pattern.size()];
    }
}

}  // namespace elf
