// A parsed script into the layout's records (see script_layout.h).
#include "linker/elf/script_layout.h"

namespace elf {

namespace {

// Walks a parsed script command by command and turns each output section into a ScriptSection
// whose statements are the few forms the records can express. section() resolves the regions and
// hands each statement to statement(), and anything without a record goes through refuse(), whose
// false travels back up and stops the walk in layoutOfScript(). The records hold bare char
// pointers, so names and patterns are first copied into out.texts, which has to live as long as
// they do. A section is appended only once its last statement has been accepted.
struct Translation {
    const ParsedScript& script;
    ScriptLayout& out;

    const char* keep(const std::string& text) {
        // A deque leaves its elements in place when it grows at the end, so pointers handed out
        // earlier stay valid; a vector would move short strings and break them. Copying a
        // ScriptLayout leaves the copy's pointers aimed at the original's texts.
        out.texts.push_back(text);
        return out.texts.back().c_str();
    }

    bool refuse(const ScriptPlace& place, const std::string& what) {
        // Only the first refusal is kept. The result is false in either case, so a caller can
        // refuse and leave in one return.
        if (out.error.empty())
            out.error = script.files[size_t(place.file)] + ":" + std::to_string(place.line) + ": " + what +
                        " is not supported in a linker script yet";
        return false;
    }

    static int regionOf(const std::string& name) {
        static const char* const names[] = {"text", "data", "eeprom", "fuse", "lock", "signature", "user_signatures"};
        if (name.empty()) return REGION_DEFAULT;
        if (name == "config") return REGION_FUSE;  // the tiny core's, where the others have fuse
        for (int r = 0; r < REGION_COUNT; ++r)
            if (name == names[r]) return r;
        // -2 marks an unknown name, apart from the REGION_DEFAULT that an empty name gives;
        // section() refuses the script on it.
        return -2;
    }

    bool isDot(int expr) const {
        return expr >= 0 && script.exprs[size_t(expr)].kind == ScriptExpr::SYMBOL && script.exprs[size_t(expr)].name == ".";
    }
    bool isAlign2(int expr) const {
        if (expr < 0) return false;
        const ScriptExpr& e = script.exprs[size_t(expr)];
        return e.kind == ScriptExpr::CALL && e.name == "ALIGN" && e.args.size() == 1 &&
               script.exprs[size_t(e.args[0])].kind == ScriptExpr::NUMBER && script.exprs[size_t(e.args[0])].value == 2;
    }

    bool statement(const ScriptStatement& st, std::vector<Statement>& into) {
        if (st.kind == ScriptStatement::ASSIGNMENT) {
            const ScriptAssignment& a = st.assignment;
            if (a.op != "=" || a.hidden) return refuse(a.place, "this assignment");
            // The alignment must be the literal 2: ". = ALIGN(2)" becomes ALIGN2, while ". =
            // ALIGN(4)" falls through to the refusal below.
            if (a.symbol == "." && isAlign2(a.expr) && !a.provide) {
                into.push_back(Statement{Statement::ALIGN2, {}, nullptr, false, nullptr});
                return true;
            }
            if (a.symbol != "." && isDot(a.expr)) {
                into.push_back(Statement{a.provide ? Statement::PROVIDE : Statement::SYMBOL, {}, nullptr, false,
                                         keep(a.symbol)});
                return true;
            }
            return refuse(a.place, "an assignment of an expression other than \".\" (or \". = ALIGN(2)\")");
        }
        if (st.kind != ScriptStatement::INPUT) return refuse(st.place, "this statement");
        const ScriptInput& in = st.input;
        if (in.whole_file || !in.exclude_files.empty() || (in.file_sort != ScriptSort::NONE && in.file_sort != ScriptSort::NAME))
            return refuse(in.place, "this input section description");
        // The default scripts name archives ("*libc.a:") and otherwise every file.
        const char* file = nullptr;
        if (in.has_colon && in.member == "*" && !in.archive.empty()) file = keep(in.archive);
        else if (in.has_colon || in.file != "*") return refuse(in.place, "a file pattern other than \"*\" or \"archive:*\"");
        // COMMON is accepted only alone and without an archive; in a list with other patterns the
        // loop below refuses it.
        if (in.sections.size() == 1 && in.sections[0].pattern == "COMMON" && !file) {
            into.push_back(Statement{Statement::COMMON_SYMBOLS, {}, nullptr, false, nullptr});
            return true;
        }
        std::vector<const char*> patterns;
        for (const ScriptSectionPattern& p : in.sections) {
            if (p.sort != ScriptSort::NONE || !p.exclude_files.empty() || p.pattern == "COMMON")
                return refuse(in.place, "this section pattern");
            // The layout matches a literal, or a literal and one trailing '*'.
            const size_t star = p.pattern.find_first_of("*?[");
            // ".text*" passes because its first wildcard is a '*' in last place; "*.text" and
            // ".t?xt" are refused, since their first wildcard is elsewhere or of another kind.
            if (star != std::string::npos && !(star + 1 == p.pattern.size() && p.pattern[star] == '*'))
                return refuse(in.place, "the section pattern \"" + p.pattern + "\"");
            patterns.push_back(keep(p.pattern));
        }
        // One statement per pattern list, as the layout's records hold them.
        into.push_back(wild(std::move(patterns), in.keep, file));
        return true;
    }

    bool section(const ScriptOutputSection& s) {
        if (unmodelledScriptSection(s.name)) return true;
        if (s.name == "/DISCARD/") return refuse(s.place, "/DISCARD/");
        // The expression indices are -1 where the script gives none, so 0 or more means the
        // attribute is present.
        if (s.align >= 0 || s.subalign >= 0 || s.fill >= 0 || !s.type.empty() || !s.constraint.empty() || !s.phdrs.empty())
            return refuse(s.place, "this output section's attributes");
        ScriptSection out{keep(s.name), {}};
        out.region = regionOf(s.region);
        out.lma_region = regionOf(s.lma_region);
        if (out.region == -2 || out.lma_region == -2) return refuse(s.place, "a memory region of another name");
        for (const ScriptStatement& st : s.statements)
            if (!statement(st, out.statements)) return false;
        // The member out is meant here, not the local section of the same name. The three vectors
        // grow together, so one index serves a section, its address and its load address.
        this->out.sections.push_back(std::move(out));
        this->out.addresses.push_back(s.address);
        this->out.load_addresses.push_back(s.lma);
        return true;
    }
};

}  // namespace

ScriptLayout layoutOfScript(const ParsedScript& script) {
    // On a refusal the sections translated before it are still in the result, so error has to be
    // looked at before sections.
    ScriptLayout out;
    Translation t{script, out};
    for (const ScriptCommand& c : script.commands) {
        if (c.kind == ScriptCommand::OUTPUT_SECTION) {
            if (!t.section(c.section)) break;
        } else if (c.kind == ScriptCommand::INSERT) {
            t.refuse(c.place, "INSERT");
            break;
        }
    }
    return out;
}

}  // namespace elf
