// The ELF link's messages in both forms (see diagnostics.h).
#include "linker/elf/diagnostics.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace elf {

namespace {

constexpr uint8_t STT_COMMON = 5, STT_TLS = 6;  // bfd's object kinds, never a function

// A symbol's name as ld prints it (its %T): demangled, as the C++ ABI's names are, unless
// collect2 runs ld (COLLECT_NO_DEMANGLE) to demangle the messages itself, or --no-demangle.
std::string demangled(const std::string& name) {
    int status = 0;
    char* text = name.size() > 2 && name[0] == '_' && name[1] == 'Z'
                     ? abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)
                     : nullptr;
    std::string result = text && status == 0 ? std::string(text) : name;
    std::free(text);
    return result;
}

// The old "_GLOBAL_.I_name" constructor and destructor names, as libiberty words them.
std::string ldDemangle(const std::string& name) {
    if (name.size() > 11 && name.compare(0, 8, "_GLOBAL_") == 0 && (name[8] == '.' || name[8] == '_' || name[8] == '$') &&
        (name[9] == 'I' || name[9] == 'D') && name[10] == '_')
        return std::string(name[9] == 'I' ? "global constructors keyed to " : "global destructors keyed to ") +
               demangled(name.substr(11));
    return demangled(name);
}

std::string ldName(const LinkContext& link, const std::string& name) {
    return link.options.demangle ? ldDemangle(name) : name;
}

// ld's messages carry their own prefix (a location or the program's name); each is an error.
void ldError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    ++diag.error_count;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(value));
    return text;
}

// ld names a section of a group with the group's signature after it: ".text._Z1fv[_Z1fv]"
// (which collect2 then demangles).
std::string sectionName(const InputObject& obj, uint32_t section) {
    if (section == SHN_ABS) return "*ABS*";
    if (section == SHN_COMMON) return "COMMON";
    if (section >= obj.elf.sections.size()) return "*UND*";
    const Section& s = obj.elf.sections[section];
    return s.group < 0 ? s.name : s.name + "[" + obj.elf.groups[size_t(s.group)].signature + "]";
}

// bfd's guess at the function an offset lies in: the symbol of the section (not an object, a
// section or a file symbol) with the highest value at or below it, of the larger size on a tie,
// the first of those; whether it ends before the offset does not matter. Its file is the file
// symbol before it, for a global only when no file symbol follows another symbol before it.
// The candidates of an object are gathered once, so each message is a binary search.
const std::unordered_map<uint32_t, std::vector<FunctionCandidate>>& functionCandidates(Messages& m,
                                                                                     const InputObject& obj) {
    auto [it, made] = m.functions.try_emplace(&obj);
    if (!made) return it->second;
    const Object& elf = obj.elf;
    int32_t last_file = -1;
    bool symbol_seen = false, file_after_symbol = false;
    for (size_t i = 1; i < elf.symbols.size(); ++i) {
        const Symbol& s = elf.symbols[i];
        if (s.type() == STT_FILE) {
            last_file = int32_t(i);
            if (symbol_seen) file_after_symbol = true;
            continue;
        }
        symbol_seen = true;
        if (s.type() == STT_OBJECT || s.type() == STT_SECTION || s.type() == STT_TLS || s.type() == STT_COMMON) continue;
        const int32_t file = last_file >= 0 && (s.bind() == STB_LOCAL || !file_after_symbol) ? last_file : -1;
        it->second[s.shndx].push_back({s.value, s.size ? s.size : 1, uint32_t(i), file});
    }
    for (auto& [section, list] : it->second)
        std::stable_sort(list.begin(), list.end(), [](const FunctionCandidate& a, const FunctionCandidate& b) {
            return a.value != b.value ? a.value < b.value : a.size > b.size;
        });
    return it->second;
}

bool functionAt(Messages& m, const InputObject& obj, uint32_t section, uint32_t offset, std::string& file,
                std::string& function, uint32_t* symbol_value = nullptr) {
    const auto& by_section = functionCandidates(m, obj);
    const auto found = by_section.find(section);
    if (found == by_section.end()) return false;
    const std::vector<FunctionCandidate>& list = found->second;
    auto end = std::upper_bound(list.begin(), list.end(), offset,
                                [](uint32_t at, const FunctionCandidate& c) { return at < c.value; });
    if (end == list.begin()) return false;
    const uint32_t value = std::prev(end)->value;
    const FunctionCandidate& best = *std::lower_bound(
        list.begin(), end, value, [](const FunctionCandidate& c, uint32_t v) { return c.value < v; });
    function = obj.elf.symbols[best.symbol].name;
    if (symbol_value) *symbol_value = best.value;
    file = best.file >= 0 ? obj.elf.symbols[size_t(best.file)].name : std::string();
    return true;
}

// bfd's nearest line from the object's stabs, built on the first message that needs them.
LineSearch stabsLineAt(Messages& m, const InputObject& obj, uint32_t section, uint32_t offset, SourceLine& where) {
    std::unique_ptr<StabsLines>& lines = m.lines[&obj];
    if (!lines) lines = std::make_unique<StabsLines>(obj.elf);
    return lines->find(obj.elf, section, offset, where);
}

// The addresses bfd sees the object's sections at now: in the output once the layout placed
// them, laid out in the object itself before.
std::vector<int64_t> outputAddresses(const LinkContext& link, const InputObject& obj) {
    std::vector<int64_t> at(obj.elf.sections.size(), -1);
    for (size_t i = 1; i < obj.elf.sections.size() && i < obj.sections.size(); ++i) {
        const InputSection& in = obj.sections[i];
        if (in.discarded) at[i] = -2;
        else if (in.out >= 0 && in.live && size_t(in.out) < link.layout.outs.size())
            at[i] = int64_t(link.layout.outs[size_t(in.out)].vma) + in.offset;
    }
    return at;
}

// bfd's search of the object's DWARF, then of its stabs, then of its symbols. found_line:
// where a line was found with a function or a line; false with FAILED: bfd gives up.
bool nearestLine(const LinkContext& link, const InputObject& obj, uint32_t section, uint32_t offset,
                 SourceLine& where) {
    Messages& m = link.messages;
    std::unique_ptr<DwarfLines>& dwarf = m.dwarf[&obj];
    // bfd builds its stash again only when a section's own address changed (the layout).
    const std::vector<int64_t> output = outputAddresses(link, obj);
    std::vector<uint64_t> own = ownAddresses(obj.elf, output);
    if (!dwarf || dwarf->ownAddresses() != own)
        dwarf = std::make_unique<DwarfLines>(obj.elf, searchAddresses(obj.elf, output), std::move(own));
    DwarfLine line;
    if (dwarf->find(section, offset, line)) {
        where = SourceLine();
        where.has_file = line.has_file;
        where.file = line.file;
        where.line = line.line;
        // A name a mangling language gave is the symbol's where the symbol starts the function,
        // and stays what it became; no function DIE or no name: the symbol's.
        std::string file, function;
        uint32_t value = 0;
        if (line.has_function && !line.function_is_linkage) {
            const bool symbol = functionAt(m, obj, section, offset, file, function, &value);
            if (!where.has_file && symbol && !file.empty()) {
                where.has_file = true;
                where.file = file;
            }
            const bool starts = symbol && value + line.section_base == line.function_low;
            dwarf->settleFunctionName(line, starts ? &function : nullptr);
        }
        if (line.has_function) {
            where.has_function = true;
            where.function = line.function;
        } else if (functionAt(m, obj, section, offset, file, function)) {
            where.has_function = true;
            where.function = function;
            if (!where.has_file && !file.empty()) {
                where.has_file = true;
                where.file = file;
            }
        }
        return true;
    }
    const LineSearch search = stabsLineAt(m, obj, section, offset, where);
    if (search == LineSearch::FOUND && (where.has_function || where.line)) return true;
    if (search == LineSearch::FAILED) return false;
    where = SourceLine();
    if (!functionAt(m, obj, section, offset, where.file, where.function)) return false;
    where.has_function = true;
    where.has_file = !where.file.empty();
    return true;
}

// How ld prints a location: %C (with "In function" lines), %D (a second location, no function
// line, starting the run anew) and %H (as %C, the section and offset after the line too).
enum class LocationForm { C, D, H };

// ld's location of an offset in an input section, from the source line where the object's
// debugging information gives one, else from its symbols. In a function: "obj: In function
// `f':" on a line of its own unless the last location named the same object, file and function,
// then "file:line" or "file:(section+0x..)"; elsewhere "obj:" and the same.
std::string ldLocation(const LinkContext& link, const InputObject& obj, uint32_t section, uint32_t offset,
                       LocationForm form = LocationForm::C) {
    Messages& m = link.messages;
    SourceLine where;
    const bool known = section < obj.elf.sections.size() && nearestLine(link, obj, section, offset, where);
    std::string text;
    bool keep_run = false;
    if (known && where.has_function && form != LocationForm::D) {
        if (m.last_object != &obj || !m.last_has_file || (where.has_file && where.file != m.last_file) ||
            where.function != m.last_function) {
            text = obj.elf.name + ": In function `" + ldName(link, where.function) + "':\n";
            m.last_object = &obj;
            m.last_file = where.file;
            m.last_has_file = where.has_file;
            m.last_function = where.function;
        }
        keep_run = true;
    } else {
        text = obj.elf.name + ":";
    }
    bool done = false;
    if (known && where.has_file) {
        text += where.file + ":";
        if (where.line) {
            text += std::to_string(where.line);
            done = form != LocationForm::H;
            if (!done) text += ":";
        }
    }
    if (!done) text += "(" + sectionName(obj, section) + "+" + hex(offset) + ")";
    if (!keep_run) m.last_object = nullptr;
    return text;
}

// ld's name of a symbol: `no symbol' for an unnamed one (a section's).
std::string ldSymbol(const LinkContext& link, const std::string& name) {
    return name.empty() ? "no symbol" : ldName(link, name);
}

}  // namespace

void undefinedReference(const LinkContext& link, const InputObject& obj, uint32_t section, uint32_t offset, int global,
                        const std::string& name) {
    Messages& m = link.messages;
    if (!link.options.ld_mode) {
        if (global < 0 || m.reported_undefined.insert(global).second)
            error(obj.elf.name + ": section " + obj.elf.sections[section].name + "+" + hex(offset) +
                  ": undefined reference to `" + name + "'");
        return;
    }
    if (name == m.undefined_name) {
        ++m.undefined_in_row;
    } else {
        m.undefined_name = name;
        m.undefined_in_row = 0;
    }
    if (m.undefined_in_row < 5) {
        ldError(ldLocation(link, obj, section, offset) + ": undefined reference to `" + ldSymbol(link, name) + "'\n");
    } else if (m.undefined_in_row == 5) {
        ldError(ldLocation(link, obj, section, offset, LocationForm::D) + ": more undefined references to `" + ldSymbol(link, name) +
                "' follow\n");
    } else {
        ++diag.error_count;
    }
}

void multipleDefinition(const LinkContext& link, const InputObject& obj, uint32_t index, const Global& first) {
    const Symbol& s = obj.elf.symbols[index];
    const InputObject& owner = link.inputs.objects[size_t(first.object)];
    if (!link.options.ld_mode) {
        error(obj.elf.name + ": multiple definition of `" + s.name + "'; first defined in " + owner.elf.name);
        return;
    }
    std::string text = ldLocation(link, obj, s.shndx, s.value) + ": multiple definition of `" + ldName(link, s.name) + "'\n";
    text += ldLocation(link, owner, first.shndx, first.value, LocationForm::D) + ": first defined here\n";
    ldError(text);
    ++link.messages.continued_errors;
}

void commonWarning(const LinkContext& link, const InputObject& obj, const Global& global, CommonMeeting meeting,
                   uint32_t new_size) {
    if (!link.options.ld_mode || !link.options.warn_common) return;
    const std::string& here = obj.elf.name;
    const std::string& there = link.inputs.objects[size_t(global.object)].elf.name;
    const std::string name = "`" + ldName(link, global.name) + "'";
    std::string first, second;
    if (meeting == CommonMeeting::DEFINITION_OVER_COMMON) {
        first = "definition of " + name + " overriding common";
        second = "common is here";
    } else if (meeting == CommonMeeting::COMMON_UNDER_DEFINITION) {
        first = "common of " + name + " overridden by definition";
        // An absolute symbol's section belongs to no input: ld names no place.
        if (global.shndx != SHN_ABS) second = "defined here";
    } else if (global.size > new_size) {
        first = "common of " + name + " overridden by larger common";
        second = "larger common is here";
    } else if (global.size < new_size) {
        first = "common of " + name + " overriding smaller common";
        second = "smaller common is here";
    } else {
        first = "multiple common of " + name;
        second = "previous common is here";
    }
    std::string text = here + ": warning: " + first + "\n";
    if (!second.empty()) text += there + ": warning: " + second + "\n";
    std::fputs(text.c_str(), stderr);
    if (link.options.fatal_warnings) ++diag.error_count;  // --fatal-warnings: the link fails
}

void symbolSizeChanged(const LinkContext& link, const InputObject& obj, const Global& common, uint32_t new_size) {
    if (!link.options.ld_mode || new_size == 0 || common.size == 0 || new_size == common.size) return;
    // bfd's own warning, outside ld's: --fatal-warnings leaves it a warning.
    std::fprintf(stderr, "%s: Warning: size of symbol `%s' changed from %lu in %s to %lu in %s\n",
                 diag.program_name.c_str(), common.name.c_str(), static_cast<unsigned long>(common.size),
                 link.inputs.objects[size_t(common.object)].elf.name.c_str(), static_cast<unsigned long>(new_size),
                 obj.elf.name.c_str());
}

void relocationProblem(const LinkContext& link, const InputObject& obj, uint32_t section, const Rela& rel,
                       const char* reloc_name, RelocProblem problem, const std::string& own_text) {
    if (!link.options.ld_mode) {
        error(own_text);
        return;
    }
    if (problem == RelocProblem::OUT_OF_RANGE) {
        ldError(ldLocation(link, obj, section, rel.offset) + ": warning: internal error: out of range error\n");
        return;
    }
    Messages& m = link.messages;
    if (m.overflows_left < 0) {
        ++diag.error_count;
        return;
    }
    std::string text = ldLocation(link, obj, section, rel.offset, LocationForm::H) + ":";
    if (m.overflows_left-- == 0) {
        ldError(text + " additional relocation overflows omitted from the output\n");
        return;
    }
    text += " relocation truncated to fit: ";
    text += reloc_name;
    const int gi = rel.symbol >= obj.elf.first_global ? obj.globals[rel.symbol] : -1;
    if (gi < 0) {
        const Symbol& local = obj.elf.symbols[rel.symbol];  // a section's symbol has no name of its own
        text += " against `" + ldSymbol(link, local.type() == STT_SECTION ? std::string() : local.name) + "'";
    } else {
        // A global by where its definition lies; an absolute or a script's symbol lies in the output.
        const Global& g = link.symbols.globals[size_t(gi)];
        if (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) {
            text += " against undefined symbol `" + ldName(link, g.name) + "'";
        } else {
            std::string where, owner = link.options.elf_path;
            if (g.state == SCRIPT) {
                where = g.absolute || g.script_out < 0 ? "*ABS*" : link.layout.outs[size_t(g.script_out)].name;
            } else if (g.state == COMMON) {
                where = "COMMON";
                owner = link.inputs.objects[size_t(g.object)].elf.name;
            } else {
                where = sectionName(link.inputs.objects[size_t(g.object)], g.shndx);
                if (g.shndx != SHN_ABS) owner = link.inputs.objects[size_t(g.object)].elf.name;
            }
            text += " against symbol `" + ldName(link, g.name) + "' defined in " + where + " section in " + owner;
        }
    }
    ldError(text + "\n");
}

void libraryNotFound(const LinkContext& link, const std::string& name) {
    if (!link.options.ld_mode) error("cannot find -l" + name);
    else ldError(diag.program_name + ": cannot find -l" + name + "\n");
}

void emitRelocsUnsupported(const LinkContext& link, const std::string& text) {
    if (!link.options.ld_mode) error("--emit-relocs: " + text);
    else ldError(diag.program_name + ": -q (--emit-relocs): " + text + "\n");
}

void inputNotOpened(const LinkContext& link, const std::string& path, const std::string& own_reason, int os_error) {
    if (!link.options.ld_mode) error(own_reason + " '" + path + "'");
    else if (struct stat info{}; stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        ldError(path + ": file not recognized: " + std::strerror(EISDIR) + "\n");
    else
        ldError(diag.program_name + ": cannot find " + path + ": " + std::strerror(os_error) + "\n");
}

// ld's region messages, with the program's name as their prefix; bkwlink's own command line
// counts them as its errors, without the output file ld names (none may be written).
namespace {

void regionError(const LinkContext& link, const std::string& ld_text, const std::string& own_text) {
    if (link.options.ld_mode) ldError(diag.program_name + ": " + ld_text + "\n");
    else error(own_text);
}

// ld's %V: a 64-bit address in sixteen digits.
std::string fullHex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void sectionNotInRegion(const LinkContext& link, const std::string& section, const char* region, uint64_t address) {
    const std::string where = "section `" + section + "' is not within region `" + region + "'";
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
    regionError(link, "address " + std::string(text) + " of " + link.options.elf_path + " " + where,
                "address " + std::string(text) + " of " + where);
}

void sectionWillNotFit(const LinkContext& link, const std::string& section, const char* region) {
    const std::string what = "section `" + section + "' will not fit in region `" + region + "'";
    regionError(link, link.options.elf_path + " " + what, what);
}

void regionOverflowed(const LinkContext& link, const char* region, long bytes) {
    const std::string text = std::string("region `") + region + "' overflowed by " + std::to_string(bytes) + " bytes";
    regionError(link, text, text);
}

void loadAddressesOverlap(const LinkContext& link, const std::string& section, uint64_t start, uint64_t end,
                          const std::string& previous, uint64_t previous_start, uint64_t previous_end) {
    const std::string text = "section " + section + " loaded at [" + fullHex(start) + "," + fullHex(end) +
                             "] overlaps section " + previous + " loaded at [" + fullHex(previous_start) + "," +
                             fullHex(previous_end) + "]";
    regionError(link, text, text);
}

}  // namespace elf
