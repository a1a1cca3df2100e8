// The layout of the ELF link (see layout.h), after GNU ld's default avr script.
#include "linker/elf/layout.h"

#include <algorithm>

#include "linker/elf/resolve.h"
#include "linker/elf/symbols.h"

namespace elf {

uint32_t inputKind(const Section& s) {
    uint32_t kind = s.flags & SHF_ALLOC ? uint32_t(KIND_ALLOC) : 0u;
    if ((s.flags & SHF_ALLOC) && s.type != SHT_NOBITS) kind |= KIND_LOAD;
    if (!(s.flags & SHF_WRITE)) kind |= KIND_READONLY;
    if (s.flags & SHF_EXECINSTR) kind |= KIND_CODE;
    return kind;
}

void addKind(OutputSection& out, uint32_t kind) {
    out.kind = out.has_input ? ((out.kind | kind) & (kind | ~uint32_t(KIND_READONLY))) : kind;
    out.has_input = true;
}

void assignSections(LinkContext& link) {
    link.layout.script = defaultScript(link.target.arch == "avrtiny");
    link.layout.order = scriptOrder(link.target.arch == "avrtiny");
    link.layout.outs.clear();
    for (const ScriptSection& s : link.layout.script) {
        OutputSection out;
        out.name = s.name;
        out.region = s.region;
        out.lma_region = s.lma_region;
        link.layout.outs.push_back(out);
    }
    // Every input section goes to the first statement that matches it; KEEP marks it
    // wherever it matches. Matching depends on the name and, for the statements with a file
    // pattern, on the archive: the answers are cached by both.
    // The patterns in script order, bucketed by the character after the leading dot: a name
    // is tried only against the patterns that can match it. All patterns of the script are a
    // literal or a literal followed by one '*'.
    struct Pattern {
        std::string literal;
        bool prefix;
        int out, statement, file;  // file: index of the statement's file pattern, or -1
        bool keep;
    };
    std::vector<Pattern> patterns;
    std::vector<const char*> files;
    for (size_t os = 0; os < link.layout.script.size(); ++os) {
        const auto& statements = link.layout.script[os].statements;
        for (size_t k = 0; k < statements.size(); ++k) {
            const Statement& st = statements[k];
            if (st.kind != Statement::WILD) continue;
            int file = -1;
            if (st.file) {
                files.push_back(st.file);
                file = int(files.size() - 1);
            }
            for (const char* p : st.patterns) {
                std::string literal = p;
                const bool prefix = !literal.empty() && literal.back() == '*';
                if (prefix) literal.pop_back();
                patterns.push_back(Pattern{literal, prefix, int(os), int(k), file, st.keep});
            }
        }
    }
    std::vector<std::vector<const Pattern*>> buckets(256);
    for (const Pattern& p : patterns) buckets[p.literal.size() > 1 ? uint8_t(p.literal[1]) : 0].push_back(&p);
    std::vector<bool> file_match(files.size());
    for (size_t o = 0; o < link.inputs.objects.size(); ++o) {
        InputObject& obj = link.inputs.objects[o];
        for (size_t f = 0; f < files.size(); ++f)
            file_match[f] = !obj.elf.archive.empty() && globMatch(files[f], obj.elf.archive.c_str());
        for (size_t i = 1; i < obj.elf.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            InputSection& in = obj.sections[i];
            if (!(s.flags & SHF_ALLOC) || in.discarded) continue;
            if (s.type != SHT_PROGBITS && s.type != SHT_NOBITS && s.type != SHT_NOTE) continue;
            in.out = -1;
            in.keep = false;
            if (s.name.size() > 1) {
                for (const Pattern* p : buckets[uint8_t(s.name[1])]) {
                    if (p->file >= 0 && !file_match[size_t(p->file)]) continue;
                    const bool match = p->prefix ? s.name.compare(0, p->literal.size(), p->literal) == 0
                                                 : s.name == p->literal;
                    if (!match) continue;
                    if (p->keep) in.keep = true;
                    if (in.out < 0) {
                        in.out = p->out;
                        in.statement = p->statement;
                    }
                }
            }
            // The rest are orphans (placed after --gc-sections), but for what ld would put in
            // script sections bkwlink leaves out, and notes.
            if (in.out < 0 && (s.type == SHT_NOTE || unmodelledScriptSection(s.name)))
                error(obj.elf.name + ": section " + s.name + " is not placed by bkwlink (" +
                      (s.type == SHT_NOTE ? "an allocated note the default script does not name"
                                          : "the default script puts it in a section bkwlink does not make") + ")");
        }
    }
}

void allotCommons(LinkContext& link) {
    auto& globals = link.symbols.globals;
    // ld allots commons in the order of its symbol hash table (4051 buckets, newest first
    // within a bucket), each into the COMMON section of the object that owns it.
    std::vector<int> commons;
    for (size_t g = 0; g < globals.size(); ++g)
        if (liveCommon(link, globals[g])) commons.push_back(int(g));
    std::sort(commons.begin(), commons.end(), [&](int a, int b) {
        const Global& A = globals[size_t(a)];
        const Global& B = globals[size_t(b)];
        uint64_t ba = bfdHash(A.name) % 4051, bb = bfdHash(B.name) % 4051;
        if (ba != bb) return ba < bb;
        return A.seq > B.seq;
    });
    for (int gi : commons) {
        Global& g = globals[size_t(gi)];
        InputObject& obj = link.inputs.objects[size_t(g.object)];
        uint32_t align = 1;
        while (align < g.common_align && align < 16) align <<= 1;
        obj.common_size = alignUp(obj.common_size, align);
        g.value = obj.common_size;
        obj.common_size += g.size;
        if (align > obj.common_align) obj.common_align = align;
        obj.commons.push_back(gi);
    }
}

namespace {

// --section-start for this output section: the last one given.
bool sectionStart(const LinkContext& link, const std::string& name, uint32_t& address) {
    bool found = false;
    for (const auto& [section, start] : link.options.section_starts)
        if (section == name) {
            address = start;
            found = true;
        }
    return found;
}

// After a section is placed: the next addresses of its regions. An empty section ld removes
// moves nothing (its alignment neither).
void advanceRegions(const LinkContext& link, size_t os, uint64_t current[]) {
    const OutputSection& out = link.layout.outs[os];
    if (out.size == 0 && !keptEmpty(link, os)) return;
    if (out.region != REGION_DEFAULT) current[out.region] = out.full_vma + out.size;
    if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region && out.type == SHT_PROGBITS)
        current[out.lma_region] = out.full_lma + out.size;
}

}  // namespace

std::vector<std::vector<std::pair<int, int>>> inputsByStatement(const LinkContext& link, size_t os, bool by_statement) {
    const auto& statements = link.layout.script[os].statements;
    std::vector<std::vector<std::pair<int, int>>> placed(statements.size() + 1);
    size_t common_statement = statements.size();
    for (size_t k = 0; k < statements.size(); ++k)
        if (statements[k].kind == Statement::COMMON_SYMBOLS) common_statement = k;
    for (auto [o, i] : link.layout.outs[os].inputs) {
        size_t k = statements.size();
        if (i < 0) k = common_statement;
        else if (by_statement) k = size_t(link.inputs.objects[size_t(o)].sections[size_t(i)].statement);
        placed[std::min(k, statements.size())].emplace_back(o, i);
    }
    return placed;
}

bool keptEmpty(const LinkContext& link, size_t os) {
    // With -q ld keeps an empty output section that any input went to (but merged strings
    // left with none of their own).
    if (link.options.emit_relocs)
        for (const auto& [o, i] : link.layout.outs[os].inputs) {
            if (i < 0) return true;
            const InputSection& in = link.inputs.objects[size_t(o)].sections[size_t(i)];
            if (!(in.merged && in.size == 0)) return true;
        }
    // A linker script's link has the stub section always, kept empty or not.
    if (link.layout.scripted.parsed && link.stubs.object >= 0 &&
        link.inputs.objects[size_t(link.stubs.object)].sections[1].out == int(os))
        return true;
    if (link.layout.outs[os].orphan) return false;
    for (const Statement& st : link.layout.script[os].statements)
        if (st.kind == Statement::ALIGN2 || st.assigns_dot) return true;
    return false;
}

// The addresses: each output section in the script's order placed in its memory region, its
// inputs and symbol statements in statement order.
void assignAddresses(LinkContext& link) {
    auto& objects = link.inputs.objects;
    auto& globals = link.symbols.globals;
    auto& outs = link.layout.outs;
    auto& target = link.target;
    // Without -Tdata from the device-specs file, .data starts at the data region's origin.
    if (!(target.device && target.device->data_start_given)) {
        const Global& origin = globals[size_t(lookup(link, "__DATA_REGION_ORIGIN__", false))];
        target.data_origin = origin.state == DEFINED && origin.shndx == SHN_ABS ? origin.value : origin.address;
    }
    // Where the next section of each memory region goes (ld's region->current).
    uint64_t current[REGION_COUNT] = {0, target.data_origin, 0x810000, 0x820000, 0x830000, 0x840000, 0x850000};
    // The placed inputs of each output section, in file order, then section order.
    std::vector<std::vector<std::pair<int, int>>> members(outs.size());
    const std::vector<int> file_order = fileOrder(link.inputs);
    for (const int o : file_order) {
        const InputObject& obj = objects[size_t(o)];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out >= 0 && in.live && !in.discarded) members[size_t(in.out)].emplace_back(int(o), int(i));
        }
    }
    for (const int placed_out : link.layout.order) {
        const size_t os = size_t(placed_out);
        OutputSection& out = outs[os];
        uint64_t start;
        if (out.orphan) start = current[out.region];
        else if (os == OUT_TEXT) start = 0;
        else if (os == OUT_DATA) start = target.data_origin;
        else if (os == OUT_BSS) start = outs[OUT_DATA].full_vma + outs[OUT_DATA].size;
        else if (os == OUT_NOINIT) start = outs[OUT_BSS].full_vma + outs[OUT_BSS].size;
        else if (os == OUT_EEPROM) start = 0x810000;
        else if (os == OUT_FUSE) start = 0x820000;
        else if (os == OUT_LOCK) start = 0x830000;
        else if (os == OUT_SIGNATURE) start = 0x840000;
        else if (os == OUT_RODATA) start = outs[OUT_TEXT].full_vma + outs[OUT_TEXT].size + scriptValue(link, "__RODATA_PM_OFFSET__");
        else if (os == OUT_CONFIG) start = 0x820000;
        else start = 0x850000;
        uint32_t given = 0;
        const bool explicit_start = sectionStart(link, out.name, given);
        if (explicit_start) start = given;
        // The section's alignment is the largest of its inputs'.
        uint32_t align = 1;
        std::vector<std::pair<size_t, std::pair<int, int>>> placed;  // statement, member
        const auto& statements = link.layout.script[os].statements;
        // The inputs of each statement in file order, then section order.
        std::vector<std::vector<std::pair<int, int>>> by_statement(statements.size());
        out.kind = 0;
        out.has_input = false;
        for (const auto& [o, i] : members[os]) {
            const InputObject& obj = objects[size_t(o)];
            by_statement[size_t(obj.sections[size_t(i)].statement)].emplace_back(o, i);
            const elf::Section& s = obj.elf.sections[size_t(i)];
            align = std::max(align, s.addralign ? s.addralign : 1);
            addKind(out, inputKind(s));
        }
        for (size_t k = 0; k < statements.size(); ++k) {
            const Statement& st = statements[k];
            if (st.kind == Statement::COMMON_SYMBOLS) {
                for (const int o : file_order)
                    if (!objects[size_t(o)].commons.empty()) {
                        placed.push_back({k, {o, -1}});
                        align = std::max(align, objects[size_t(o)].common_align);
                        addKind(out, KIND_ALLOC);
                    }
                continue;
            }
            for (const auto& member : by_statement[k]) placed.push_back({k, member});
        }
        // A start given on the command line (-Tdata from the device-specs file too) stays as given.
        if (!explicit_start && (os == OUT_TEXT || os == OUT_EEPROM || out.orphan)) start = alignUp64(start, align);
        if (!explicit_start && os == OUT_DATA && !(target.device && target.device->data_start_given)) start = alignUp64(start, align);
        out.vma = uint32_t(start);
        out.full_vma = start;
        out.align = align;
        uint64_t dot = start;
        size_t next = 0;
        bool progbits = false, nobits = false;
        uint32_t input_flags = 0;  // writable and executable, as the inputs have them
        for (size_t k = 0; k <= statements.size(); ++k) {
            // Inputs of statement k go before its own effect for WILD; symbols and ALIGN act
            // in order.
            while (next < placed.size() && placed[next].first == k) {
                auto [o, i] = placed[next].second;
                InputObject& obj = objects[size_t(o)];
                // No AVR memory is larger than 8 MB: a bigger section is an error, not a
                // wrapped address or a huge allocation.
                constexpr uint32_t LIMIT = 0x800000;
                auto grow = [&](uint32_t size, const std::string& what) {
                    if (size > LIMIT || dot - start > LIMIT - size) {
                        error(what + ": " + out.name + " would grow beyond 8 MB (no AVR memory is that large)");
                        size = 0;
                    }
                    dot += size;
                };
                if (i < 0) {
                    dot = alignUp64(dot, obj.common_align);
                    obj.common_offset = uint32_t(dot - start);
                    grow(obj.common_size, obj.elf.name + ": common symbols");
                    nobits = true;
                    input_flags |= SHF_WRITE;
                } else {
                    InputSection& in = obj.sections[size_t(i)];
                    const elf::Section& s = obj.elf.sections[size_t(i)];
                    dot = alignUp64(dot, s.addralign ? s.addralign : 1);
                    in.offset = uint32_t(dot - start);
                    grow(in.size, obj.elf.name + ": section " + s.name);
                    if (s.type == SHT_NOBITS) nobits = true;
                    else progbits = true;
                    input_flags |= s.flags & (SHF_WRITE | SHF_EXECINSTR);
                }
                out.inputs.push_back(placed[next].second);
                ++next;
            }
            if (k == statements.size()) break;
            const Statement& st = statements[k];
            if (st.kind == Statement::ALIGN2) dot = alignUp64(dot, 2);
            else if (st.kind == Statement::SYMBOL) defineScriptSymbol(link, st.symbol, uint32_t(dot), false, int(os));
            else if (st.kind == Statement::PROVIDE) defineScriptSymbol(link, st.symbol, uint32_t(dot), true, int(os));
        }
        out.size = uint32_t(dot - start);
        out.type = progbits || !nobits ? SHT_PROGBITS : SHT_NOBITS;
        if (os == OUT_BSS || os == OUT_NOINIT) out.type = SHT_NOBITS;
        // ld's output flags are the union of the inputs' (a read-only .signature stays so).
        out.flags = SHF_ALLOC | (out.inputs.empty() ? (os == OUT_TEXT ? SHF_EXECINSTR : SHF_WRITE) : input_flags);
        out.full_lma = out.full_vma;
        if (out.lma_region != REGION_DEFAULT && out.lma_region != out.region) out.full_lma = current[out.lma_region];
        out.lma = uint32_t(out.full_lma);
        // An orphan put at a given address lies in no region of the script (ld's .data still
        // loads right after .text when a version byte is put at the top of a boot section).
        if (!(explicit_start && out.orphan)) advanceRegions(link, os, current);
        if (os == OUT_DATA) {
            // Assigned outside any output section: absolute, as ld has them.
            defineScriptSymbol(link, "__data_load_start", out.lma, false);
            defineScriptSymbol(link, "__data_load_end", out.lma + out.size, false);
            globals[size_t(lookup(link, "__data_load_start", false))].absolute = true;
            globals[size_t(lookup(link, "__data_load_end", false))].absolute = true;
        }
    }
}
}  // namespace elf
