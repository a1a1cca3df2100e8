// Orphan sections of the ELF link (see orphans.h).
//
// As ld's place_orphan (ELF emulation of binutils 2.26): an input section the script does not
// name joins an orphan output section of its name when both are loaded or both are not; else
// it gets a new output section after the last one of its kind (code after .text, data after
// .data, bss after .bss; read-only data after the last section with its flags, else after the
// last read-only one: .text or the code orphans), in that section's memory regions. A new
// section whose name is a C identifier provides __start_<name> and __stop_<name>.
#include "linker/elf/orphans.h"

#include <algorithm>
#include <cctype>

#include "linker/elf/layout.h"

namespace elf {

namespace {

// ld's place_orphan state while orphans are placed: per kind (code, read-only data, data,
// bss) the output section it follows once found and the last orphan output of the kind;
// the statement order as a list (next output, -1 at the end).
enum { PLACE_TEXT, PLACE_RODATA, PLACE_DATA, PLACE_BSS, PLACE_COUNT };
struct OrphanState {
    int anchor[PLACE_COUNT] = {-1, -1, -1, -1};
    int last[PLACE_COUNT] = {-1, -1, -1, -1};
    std::vector<int> next;
    int head = -1;
};

bool cIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

int lastOutputLike(const LinkContext& link, uint32_t kind, uint32_t mask, const OrphanState& state) {
    int found = -1;
    for (int os = state.head; os >= 0; os = state.next[size_t(os)]) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (out.has_input && ((out.kind ^ kind) & mask) == 0) found = os;
    }
    return found;
}

// With a linker script: the script's section of the kind's name, else the last one with the
// orphan's flags (then with fewer of them, as ld's lang_output_section_find_by_flags); -1: none,
// the orphan goes first.
int scriptOrphanAnchor(const LinkContext& link, int place, uint32_t kind, OrphanState& state) {
    static const char* const names[PLACE_COUNT] = {".text", ".rodata", ".data", ".bss"};
    for (int os = state.head; os >= 0; os = state.next[size_t(os)])
        if (link.layout.outs[size_t(os)].command >= 0 && link.layout.outs[size_t(os)].name == names[place])
            return state.anchor[place] = os;
    // ld first looks only at sections of the orphan's ELF type: not at the orphan made for its
    // own stub section, which has none.
    const int stubs = link.stubs.object >= 0 ? link.inputs.objects[size_t(link.stubs.object)].sections[1].out : -1;
    auto last = [&](uint32_t mask, bool typed) {
        int found = -1;
        for (int os = state.head; os >= 0; os = state.next[size_t(os)]) {
            const OutputSection& out = link.layout.outs[size_t(os)];
            if (typed && os == stubs && out.orphan) continue;
            if (out.has_input && ((out.kind ^ kind) & mask) == 0) found = os;
        }
        return found;
    };
    const uint32_t looser = place == PLACE_TEXT     ? KIND_ALLOC | KIND_LOAD | KIND_CODE
                            : place == PLACE_RODATA ? KIND_ALLOC | KIND_LOAD | KIND_READONLY
                            : place == PLACE_DATA   ? KIND_ALLOC | KIND_LOAD
                                                    : KIND_ALLOC;
    for (const bool typed : {true, false}) {
        int found = last(KIND_ALLOC | KIND_LOAD | KIND_READONLY | KIND_CODE, typed);
        if (found < 0) found = last(looser, typed);
        if (found >= 0) return state.anchor[place] = found;
    }
    return -1;
}

// The output section an orphan of a kind follows (and takes its regions from).
int orphanAnchor(const LinkContext& link, int place, uint32_t kind, OrphanState& state) {
    if (state.anchor[place] >= 0) return state.anchor[place];
    if (link.layout.scripted.parsed) return scriptOrphanAnchor(link, place, kind, state);
    if (place == PLACE_TEXT) return state.anchor[place] = OUT_TEXT;
    if (place == PLACE_DATA) return state.anchor[place] = OUT_DATA;
    if (place == PLACE_BSS) return state.anchor[place] = OUT_BSS;
    if (link.target.arch == "avrtiny") return state.anchor[place] = OUT_RODATA;
    // No .rodata section: the last one with the same flags becomes the anchor; without one
    // the last read-only loaded one is followed this time.
    const int exact = lastOutputLike(link, kind, KIND_ALLOC | KIND_LOAD | KIND_READONLY | KIND_CODE, state);
    if (exact >= 0) return state.anchor[place] = exact;
    const int similar = lastOutputLike(link, kind, KIND_ALLOC | KIND_LOAD | KIND_READONLY, state);
    return similar >= 0 ? similar : OUT_TEXT;
}

int newOrphanOutput(LinkContext& link, const std::string& name, int after, uint32_t kind) {
    auto& outs = link.layout.outs;
    const int os = int(outs.size());
    OutputSection out;
    out.name = name;
    out.orphan = true;
    out.follows = after;
    if (link.layout.scripted.parsed) {
        // A script's regions as written for the section it follows ("AT> r" alone is "> r" too).
        if (after >= 0) {
            const OutputSection& anchor = outs[size_t(after)];
            out.script_region = anchor.script_region;
            out.script_lma_region = anchor.script_lma_region;
            const bool addressed = anchor.command >= 0 &&
                                   link.layout.scripted.parsed->commands[size_t(anchor.command)].section.address >= 0;
            if (out.script_region < 0 && !addressed) out.script_region = out.script_lma_region;
        }
    } else {
        // The regions of the section it follows; with none, ld's default for its flags.
        out.region = outs[size_t(after)].region;
        out.lma_region = outs[size_t(after)].lma_region;
        if (out.region == REGION_DEFAULT) out.region = out.lma_region;
        if (out.region == REGION_DEFAULT) out.region = kind & (KIND_READONLY | KIND_CODE) ? REGION_TEXT : REGION_DATA;
    }
    outs.push_back(std::move(out));
    ScriptSection script{link.layout.orphan_texts.emplace_back(name).c_str(), {}};
    if (cIdentifier(name)) {
        script.statements.push_back(provide(link.layout.orphan_texts.emplace_back("__start_" + name).c_str()));
        script.statements.push_back(wild({}));
        script.statements.push_back(provide(link.layout.orphan_texts.emplace_back("__stop_" + name).c_str()));
    } else {
        script.statements.push_back(wild({}));
    }
    link.layout.script.push_back(std::move(script));
    link.layout.orphan_outputs[name].push_back(os);
    return os;
}

void placeOrphan(LinkContext& link, int object, int section, OrphanState& state) {
    const elf::Section& s = link.inputs.objects[size_t(object)].elf.sections[size_t(section)];
    InputSection& in = link.inputs.objects[size_t(object)].sections[size_t(section)];
    const uint32_t kind = inputKind(s);
    auto join = [&](int os) {
        in.out = os;
        in.statement = cIdentifier(s.name) ? 1 : 0;  // after the PROVIDE of __start_
        addKind(link.layout.outs[size_t(os)], kind);
    };
    if (auto same = link.layout.orphan_outputs.find(s.name); same != link.layout.orphan_outputs.end())
        for (int os : same->second)
            if (((link.layout.outs[size_t(os)].kind ^ kind) & (KIND_ALLOC | KIND_LOAD)) == 0) return join(os);
    // A script's section of the name takes it at its end.
    if (link.layout.scripted.parsed)
        for (int os = state.head; os >= 0; os = state.next[size_t(os)]) {
            OutputSection& out = link.layout.outs[size_t(os)];
            if (out.command < 0 || out.name != s.name) continue;
            if (out.has_input && ((out.kind ^ kind) & (KIND_ALLOC | KIND_LOAD)) != 0) continue;
            in.out = os;
            in.statement = -1;
            addKind(out, kind);
            return;
        }
    const int place = !(kind & KIND_LOAD) ? PLACE_BSS
                      : !(kind & KIND_READONLY) ? PLACE_DATA
                      : (kind & KIND_CODE) ? PLACE_TEXT
                      : PLACE_RODATA;
    const int after = orphanAnchor(link, place, kind, state);
    const int os = newOrphanOutput(link, s.name, after, kind);
    state.next.push_back(-1);
    // The first orphan of a kind goes right after the section it follows, the others after
    // the last orphan of the kind.
    const int previous = state.last[place] >= 0 ? state.last[place] : after;
    if (previous < 0) {
        state.next[size_t(os)] = state.head;  // before every section
        state.head = os;
    } else {
        state.next[size_t(os)] = state.next[size_t(previous)];
        state.next[size_t(previous)] = os;
    }
    state.last[place] = os;
    join(os);
}

}  // namespace

void placeOrphans(LinkContext& link) {
    auto& objects = link.inputs.objects;
    // What the script's sections hold decides where read-only orphans go (with a linker
    // script as ld has it: every input sent there, --gc-sections' dropped ones too).
    const bool scripted = link.layout.scripted.parsed != nullptr;
    for (InputObject& obj : objects)
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out >= 0 && (in.live || scripted) && !in.discarded)
                addKind(link.layout.outs[size_t(in.out)], inputKind(obj.elf.sections[i]));
        }
    OrphanState state;
    state.next.assign(link.layout.outs.size(), -1);
    const std::vector<int>& order = link.layout.order;
    state.head = order.empty() ? -1 : order.front();
    for (size_t k = 0; k + 1 < order.size(); ++k) state.next[size_t(order[k])] = order[k + 1];
    // With a script ld meets its own stub section before the inputs' orphans.
    std::vector<int> files = fileOrder(link.inputs);
    if (link.layout.scripted.parsed && link.stubs.object >= 0) {
        files.erase(std::remove(files.begin(), files.end(), link.stubs.object), files.end());
        files.insert(files.begin(), link.stubs.object);
    }
    for (const int o : files) {
        InputObject& obj = objects[size_t(o)];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const elf::Section& s = obj.elf.sections[i];
            const InputSection& in = obj.sections[i];
            if (in.out < 0 && in.live && !in.discarded && (s.flags & SHF_ALLOC) &&
                (s.type == SHT_PROGBITS || s.type == SHT_NOBITS))
                placeOrphan(link, o, int(i), state);
        }
    }
    link.layout.order.clear();
    for (int os = state.head; os >= 0; os = state.next[size_t(os)]) link.layout.order.push_back(os);
}

}  // namespace elf
