// Stabs through the ELF link (see stabs.h).
#include "linker/elf/stabs.h"

#include "linker/elf/debug_remap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "linker/elf/debug_remap.h"
#include "linker/elf/gc.h"
#include "linker/elf/relocate.h"

namespace elf {

namespace {

constexpr uint32_t STAB_SIZE = 12;
constexpr uint8_t N_FUN = 0x24, N_STSYM = 0x26, N_LCSYM = 0x28, N_BINCL = 0x82, N_EINCL = 0xa2, N_EXCL = 0xc2;

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

// The merged string table: each string once, in the order first added (no suffixes shared).
struct StabStrings {
    std::unordered_map<std::string, uint32_t> index;
    std::vector<uint8_t>& bytes;
    uint32_t add(const std::string& text) {
        auto [it, fresh] = index.try_emplace(text, uint32_t(bytes.size()));
        if (fresh) {
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        return it->second;
    }
};

// One header file's entries as ld tells them apart: the characters of their strings (the file
// numbers in type references left out) and their sum.
struct IncludeTotal {
    int64_t sum;
    std::string chars;
};

// A string of the input's .stabstr, up to its terminator or the section's end; false past it.
bool stabString(const elf::Section& strings, uint64_t at, std::string& text) {
    if (at >= strings.size) return false;
    const uint8_t* start = strings.data + at;
    const void* nul = std::memchr(start, 0, strings.size - at);
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - start) : strings.size - at;
    text.assign(reinterpret_cast<const char*>(start), length);
    return true;
}

// What ld asks when it drops a function's or variable's entries: is the symbol of the
// relocation at this offset gone from the link (no symbol, a global another file or the
// script defines, a section left out)? The relocations come in offset order, as the offsets asked.
struct DeletedSymbols {
    const LinkContext& link;
    const InputObject& obj;
    const std::vector<Rela>& relocations;
    size_t next = 0;

    bool sectionGone(uint32_t shndx) const {
        if (shndx == SHN_UNDEF || shndx >= SHN_LORESERVE || shndx >= obj.sections.size()) return false;
        const InputSection& in = obj.sections[shndx];
        return in.discarded || ((obj.elf.sections[shndx].flags & SHF_ALLOC) && (!in.live || in.out < 0));
    }
    bool operator()(uint32_t offset) {
        for (; next < relocations.size(); ++next) {
            const Rela& rel = relocations[next];
            if (rel.offset > offset) return false;
            if (rel.offset != offset) continue;
            if (rel.symbol == 0) return true;
            if (rel.symbol >= obj.elf.symbols.size()) return false;
            const bool global = rel.symbol >= obj.elf.first_global && obj.globals[rel.symbol] >= 0;
            if (!global) return sectionGone(obj.elf.symbols[rel.symbol].shndx);
            const Global& g = link.symbols.globals[size_t(obj.globals[rel.symbol])];
            if (g.state == SCRIPT) return true;
            if (g.state != DEFINED) return false;
            if (g.object != obj.number || g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return true;
            return sectionGone(g.shndx);
        }
        return false;
    }
};

// A header file's entries, N_BINCL to its N_EINCL (or where its compilation unit ends).
struct HeaderFile {
    uint32_t end = 0;      // the N_EINCL (or the next unit's header, or the end)
    IncludeTotal total{0, {}};
    int64_t invalid = -1;  // the first of its entries whose string lies past the strings
};

// Every N_BINCL's header file in one pass: each entry's characters count for the innermost
// file open around it, as ld counts those it finds at nesting level 0 scanning ahead from the
// N_BINCL (N_EXCL entries aside). Indexed by entry, -1 for one that is no N_BINCL.
std::vector<HeaderFile> headerFiles(const uint8_t* data, uint32_t count, const elf::Section& strings,
                                    std::vector<int32_t>& file_of) {
    std::vector<HeaderFile> files;
    file_of.assign(count, -1);
    std::vector<uint32_t> open;
    uint64_t string_base = 0, next_base = 0;
    const auto close = [&](uint32_t at) {
        files[size_t(file_of[open.back()])].end = at;
        open.pop_back();
    };
    for (uint32_t j = 0; j < count; ++j) {
        const uint8_t* sym = data + j * STAB_SIZE;
        const uint8_t t = sym[4];
        if (t == 0) {
            while (!open.empty()) close(j);
            string_base = next_base;
            next_base += get32(sym + 8);
        } else if (t == N_BINCL) {
            file_of[j] = int32_t(files.size());
            files.emplace_back();
            open.push_back(j);
        } else if (t == N_EINCL) {
            if (!open.empty()) close(j);
        } else if (t != N_EXCL && !open.empty()) {
            HeaderFile& file = files[size_t(file_of[open.back()])];
            std::string s;
            if (!stabString(strings, string_base + get32(sym), s)) {
                if (file.invalid < 0) file.invalid = j;
                continue;
            }
            for (size_t c = 0; c < s.size(); ++c) {
                file.total.chars.push_back(s[c]);
                file.total.sum += static_cast<signed char>(s[c]);  // ld sums them as chars
                // The file number of a type reference is left out: "(2,3)" counts as "(,3)".
                if (s[c] == '(')
                    while (c + 1 < s.size() && s[c + 1] >= '0' && s[c + 1] <= '9') ++c;
            }
        }
    }
    while (!open.empty()) close(count);
    return files;
}

// ld's first pass over one input's .stab, as it loads the input: the strings, the header
// entries after the very first dropped, a repeated header file's entries dropped.
bool readStabs(LinkContext& link, const InputObject& obj, uint32_t section, const elf::Section& strings,
               StabStrings& table, std::unordered_map<std::string, std::vector<IncludeTotal>>& includes,
               StabInput& input) {
    const elf::Section& stab = obj.elf.sections[section];
    const uint32_t count = stab.size / STAB_SIZE;
    const uint8_t* data = stab.data;
    input.object = obj.number;
    input.section = section;
    input.strings.assign(count, 0);
    std::vector<int32_t> file_of;
    std::vector<HeaderFile> files = headerFiles(data, count, strings, file_of);
    const bool first = link.stabs.strings_object < 0;
    bool header_left = first;
    uint64_t string_base = 0, next_base = 0;
    auto invalid = [&](uint64_t entry) {
        char at[16];
        std::snprintf(at, sizeof at, "0x%x", uint32_t(entry * STAB_SIZE));
        error(obj.elf.name + "(" + stab.name + "+" + at + "): Stabs entry has invalid string index.");
        return false;
    };
    for (uint32_t k = 0; k < count; ++k) {
        if (input.strings[k] == STAB_DROPPED) continue;  // a repeated header file's
        const uint8_t* sym = data + k * STAB_SIZE;
        const uint8_t type = sym[4];
        if (type == 0) {
            // Each compilation unit's header gives where its strings start; ld keeps the first.
            string_base = next_base;
            next_base += get32(sym + 8);
            if (!header_left) {
                input.strings[k] = STAB_DROPPED;
                continue;
            }
            header_left = false;
        }
        std::string text;
        if (!stabString(strings, string_base + get32(sym), text)) return invalid(k);
        input.strings[k] = table.add(text);
        if (type != N_BINCL) continue;
        HeaderFile& file = files[size_t(file_of[k])];
        if (file.invalid >= 0) return invalid(file.invalid);
        std::vector<IncludeTotal>& seen = includes[text];
        bool repeated = false;
        for (const IncludeTotal& t : seen) repeated = repeated || (t.sum == file.total.sum && t.chars == file.total.chars);
        input.includes.push_back({k, {repeated ? N_EXCL : N_BINCL, uint32_t(file.total.sum)}});
        if (!repeated) {
            seen.push_back(std::move(file.total));
            continue;
        }
        // The file's own entries and its N_EINCL go; nested files stay to be looked at.
        for (uint32_t j = k + 1; j < file.end; ++j) {
            const uint8_t t = data[j * STAB_SIZE + 4];
            if (t == N_BINCL) {
                const uint32_t nested_end = files[size_t(file_of[j])].end;
                if (nested_end >= file.end) break;  // open to the end: ld marks nothing after it
                j = nested_end;
            } else if (t != N_EXCL) {
                input.strings[j] = STAB_DROPPED;
            }
        }
        if (file.end < count && data[file.end * STAB_SIZE + 4] == N_EINCL) input.strings[file.end] = STAB_DROPPED;
    }
    if (first) link.stabs.strings_object = obj.number;
    return true;
}

// ld's second pass, after --gc-sections: the entries of functions, and of static variables
// outside functions, whose symbols are gone.
void dropDeletedEntries(const LinkContext& link, const InputObject& obj, StabInput& input) {
    if (input.section >= obj.elf.relocations.size() || obj.elf.relocations[input.section].empty()) return;
    DeletedSymbols deleted{link, obj, obj.elf.relocations[input.section]};
    const uint8_t* data = obj.elf.sections[input.section].data;
    int deleting = -1;  // -1: outside a function, 1: in one that goes, 0: in one that stays
    for (uint32_t k = 0; k < input.strings.size(); ++k) {
        if (input.strings[k] == STAB_DROPPED) continue;
        const uint8_t* sym = data + k * STAB_SIZE;
        const uint8_t type = sym[4];
        if (type == N_FUN) {
            if (get32(sym) == 0) {  // a function's end
                if (deleting) input.strings[k] = STAB_DROPPED;
                deleting = -1;
                continue;
            }
            deleting = deleted(k * STAB_SIZE + 8) ? 1 : 0;
        }
        if (deleting == 1) input.strings[k] = STAB_DROPPED;
        else if (deleting == -1 && (type == N_STSYM || type == N_LCSYM) && deleted(k * STAB_SIZE + 8))
            input.strings[k] = STAB_DROPPED;
    }
}

// The object's .stab and .stabstr as ld finds them by name; false where it has none to merge.
bool stabSections(const InputObject& obj, uint32_t& stab, uint32_t& strings) {
    stab = strings = 0;
    for (uint32_t i = 1; i < obj.elf.sections.size(); ++i) {
        const std::string& name = obj.elf.sections[i].name;
        if (name == ".stab" && !stab) stab = i;
        if (name == ".stabstr" && !strings) strings = i;
    }
    return stab && strings && !(obj.elf.sections[stab].flags & SHF_MERGE) && !obj.sections[stab].discarded;
}

// An input's stabs that cannot be merged as ld merges them; null when they can.
const char* unreadableStabs(const InputObject& obj, uint32_t stab, uint32_t strings) {
    const elf::Section& s = obj.elf.sections[stab];
    if (s.size % STAB_SIZE) return "its size is not a multiple of 12";
    if (s.type != SHT_PROGBITS || obj.elf.sections[strings].type != SHT_STRTAB) return "not stabs";
    if (strings < obj.elf.relocations.size() && !obj.elf.relocations[strings].empty()) return "relocations in .stabstr";
    if (stab < obj.elf.relocations.size())
        for (const Rela& rel : obj.elf.relocations[stab])
            if (rel.type >= R_AVR_MAX || rel.symbol >= obj.elf.symbols.size() || rel.offset > s.size ||
                s.size - rel.offset < relocWidth(rel.type))
                return "a relocation that cannot be applied";
    return nullptr;
}

}  // namespace

void planStabs(LinkContext& link) {
    if (link.options.strip_all || link.options.strip_debug) return;
    StabStrings table{{}, link.stabs.strings};
    std::unordered_map<std::string, std::vector<IncludeTotal>> includes;
    for (const InputObject& obj : link.inputs.objects) {
        uint32_t stab, strings;
        if (!stabSections(obj, stab, strings) || obj.elf.sections[stab].size == 0 || obj.elf.sections[strings].size == 0)
            continue;
        if (const char* why = unreadableStabs(obj, stab, strings)) {
            std::fprintf(stderr, "%s: section .stab: %s; its stabs are left out of the executable.\n",
                         obj.elf.name.c_str(), why);
            continue;
        }
        if (link.stabs.strings_object < 0) table.add("");
        StabInput input;
        if (!readStabs(link, obj, stab, obj.elf.sections[strings], table, includes, input)) return;
        for (const uint32_t k : input.strings)
            if (k != STAB_DROPPED) input.read_size += STAB_SIZE;
        link.stabs.input_of[obj.number] = link.stabs.inputs.size();
        link.stabs.inputs.push_back(std::move(input));
    }
    for (StabInput& input : link.stabs.inputs) {
        const InputObject& obj = link.inputs.objects[size_t(input.object)];
        input.kept = keepsNonAllocated(link, obj);
        dropDeletedEntries(link, obj, input);
        for (const uint32_t s : input.strings)
            if (s != STAB_DROPPED) input.size += STAB_SIZE;
        input.kept = input.kept && input.size;
    }
}

void addStabSections(const LinkContext& link, ElfImage& image, NonAllocatedPlacement& placement) {
    if (link.stabs.strings_object < 0 || !writesDebugging(link)) return;
    // Compressed code: each input's entries relocated for the code as linked and moved with
    // it; where one cannot be moved, no stabs go out.
    std::vector<std::vector<uint8_t>> moved(link.stabs.inputs.size());
    if (!link.code_move.word_address.empty())
        for (size_t n = 0; n < link.stabs.inputs.size(); ++n) {
            const StabInput& input = link.stabs.inputs[n];
            if (!input.kept) continue;
            const elf::Section& s = link.inputs.objects[size_t(input.object)].elf.sections[input.section];
            moved[n].assign(s.data, s.data + s.size);
            relocateNonAllocatedInput(link, placement, input.object, input.section, moved[n].data(), 0);
            if (!moveStabs(link.code_move, moved[n])) {
                std::fprintf(stderr, "Debugging information left out of the executable: the Code Compressor moved the "
                                     "code it describes.\n");
                return;
            }
        }
    ElfImage::Section stab;
    stab.name = ".stab";
    stab.flags = 0;
    stab.entsize = STAB_SIZE;
    const int index = int(image.sections.size());
    uint32_t total = 0;
    for (const StabInput& input : link.stabs.inputs) total += input.kept ? input.size : 0;
    for (size_t n = 0; n < link.stabs.inputs.size(); ++n) {
        const StabInput& input = link.stabs.inputs[n];
        if (!input.kept) continue;
        const InputObject& obj = link.inputs.objects[size_t(input.object)];
        const elf::Section& s = obj.elf.sections[input.section];
        stab.align = std::max(stab.align, s.addralign ? s.addralign : 1);
        // Relocated as read, then rewritten: the includes' types and values, the entries kept
        // with their new string indices, the header with the totals.
        std::vector<uint8_t> bytes(s.data, s.data + s.size);
        const uint32_t at = uint32_t(stab.data.size());
        placement.at[{input.object, input.section}] = {index, at};
        if (moved[n].empty()) relocateNonAllocatedInput(link, placement, input.object, input.section, bytes.data(), at);
        else bytes = std::move(moved[n]);
        for (const auto& [entry, include] : input.includes) {
            bytes[entry * STAB_SIZE + 4] = include.first;
            put32(&bytes[entry * STAB_SIZE + 8], include.second);
        }
        for (uint32_t k = 0; k < input.strings.size(); ++k) {
            if (input.strings[k] == STAB_DROPPED) continue;
            uint8_t* entry = &bytes[k * STAB_SIZE];
            put32(entry, input.strings[k]);
            if (entry[4] == 0) {
                put32(entry + 8, uint32_t(link.stabs.strings.size()));
                const uint32_t others = total / STAB_SIZE - 1;
                entry[6] = uint8_t(others);
                entry[7] = uint8_t(others >> 8);
            }
            stab.data.insert(stab.data.end(), entry, entry + STAB_SIZE);
        }
        placement.objects[index].push_back(input.object);
    }
    stab.size = uint32_t(stab.data.size());
    if (stab.size) {
        stab.link = index + 1;
        image.sections.push_back(std::move(stab));
    }
    ElfImage::Section strings;
    strings.name = ".stabstr";
    strings.type = SHT_STRTAB;
    strings.flags = 0;
    strings.data = link.stabs.strings;
    strings.size = uint32_t(strings.data.size());
    placement.objects[int(image.sections.size())].push_back(link.stabs.strings_object);
    image.sections.push_back(std::move(strings));
}

}  // namespace elf
