// The ELF link's size report: every input section of an allocated output section, cut at the
// functions (flash) or variables (RAM, EEPROM) its object's symbol table sizes, the bytes
// between them as the section's own piece, and the output's alignment fill as the linker's.
#include "linker/elf/size_report.h"

#include <algorithm>
#include <unordered_map>

#include "linker/elf/script.h"

namespace elf {

namespace {

constexpr const char* LINKER_FILL = "(linker)";

enum class Memory { NONE, FLASH, RAM, EEPROM };

// Where an output section's bytes go: flash holds what loads there (the code, and .data's
// initial values), RAM and EEPROM what lives there.
Memory memoryOf(const OutputSection& out, bool load) {
    if (!(out.flags & SHF_ALLOC) || !out.size) return Memory::NONE;
    if (load) {
        const int region = out.lma_region != REGION_DEFAULT ? out.lma_region : out.region;
        return region == REGION_TEXT && out.type == SHT_PROGBITS ? Memory::FLASH : Memory::NONE;
    }
    if (out.region == REGION_DATA) return Memory::RAM;
    if (out.region == REGION_EEPROM) return Memory::EEPROM;
    return Memory::NONE;
}

// "libc.a(printf.o)" for a member, the name as given for an object.
std::string objectName(const InputObject& obj) {
    if (obj.elf.archive.empty()) return obj.elf.name;
    const size_t open = obj.elf.name.rfind('(');
    const size_t slash = obj.elf.archive.rfind('/');
    const std::string archive = slash == std::string::npos ? obj.elf.archive : obj.elf.archive.substr(slash + 1);
    return open == std::string::npos ? obj.elf.name : archive + obj.elf.name.substr(open);
}

struct Named {
    uint32_t value, size;
    uint8_t type;
    const std::string* name;
};

// Each object's sized functions and variables by section, gathered once per object.
struct SymbolsBySection {
    std::unordered_map<int, std::vector<std::vector<Named>>> objects;
    const std::vector<Named>& of(const InputObject& obj, int object, int section) {
        auto [it, fresh] = objects.try_emplace(object);
        if (fresh) {
            it->second.resize(obj.sections.size());
            for (const Symbol& s : obj.elf.symbols)
                if (s.size && (s.type() == STT_FUNC || s.type() == STT_OBJECT) && s.shndx < obj.sections.size())
                    it->second[s.shndx].push_back({s.value, s.size, s.type(), &s.name});
        }
        return it->second[size_t(section)];
    }
};

// Appends the pieces of the output section in memory (its load address for flash).
void addPieces(const LinkContext& link, const OutputSection& out, Memory memory, SymbolsBySection& symbols,
               std::vector<ReportPiece>& pieces) {
    const uint32_t base = memory == Memory::FLASH ? out.lma : out.vma;
    const uint8_t wanted = memory == Memory::FLASH && out.lma == out.vma ? STT_FUNC : STT_OBJECT;
    uint64_t covered = 0;
    const auto add = [&](const InputObject& obj, const std::string& section, const std::string& name, uint32_t at,
                         uint32_t size) {
        ReportPiece piece;
        piece.object = objectName(obj);
        piece.section = section;
        piece.name = name;
        piece.output = out.name;
        piece.address = piece.old_address = at;
        piece.size = piece.compressed_size = size;
        pieces.push_back(std::move(piece));
        covered += size;
    };
    std::vector<Named> named;
    for (auto [o, i] : out.inputs) {
        const InputObject& obj = link.inputs.objects[size_t(o)];
        if (i < 0) {  // the object's commons
            if (!obj.common_live) continue;
            for (int g : obj.commons) {
                const Global& global = link.symbols.globals[size_t(g)];
                if (global.size) add(obj, "COMMON", global.name, base + (global.address - out.vma), global.size);
            }
            continue;
        }
        const InputSection& in = obj.sections[size_t(i)];
        if (!in.live || in.discarded || !in.size) continue;
        const std::string& section = obj.elf.sections[size_t(i)].name;
        named.clear();
        if (!in.merged)
            for (const Named& n : symbols.of(obj, o, i))
                if (n.type == wanted && uint64_t(n.value) + n.size <= in.size) named.push_back(n);
        std::sort(named.begin(), named.end(),
                  [](const Named& a, const Named& b) { return a.value != b.value ? a.value < b.value : a.size > b.size; });
        const uint32_t start = base + in.offset;
        uint32_t cursor = 0;
        for (const Named& n : named) {
            if (n.value < cursor) continue;  // an alias, or inside the one before
            if (n.value > cursor) add(obj, section, "", start + cursor, n.value - cursor);
            add(obj, section, *n.name, start + n.value, n.size);
            cursor = n.value + n.size;
        }
        if (cursor < in.size) add(obj, section, "", start + cursor, in.size - cursor);
    }
    if (covered < out.size) {
        ReportPiece fill;
        fill.object = LINKER_FILL;
        fill.section = fill.output = out.name;
        fill.address = fill.old_address = base;
        fill.size = fill.compressed_size = uint32_t(out.size - covered);
        pieces.push_back(std::move(fill));
    }
}

}  // namespace

void beginSizeReport(const LinkContext& link, SizeReport& report) {
    SymbolsBySection symbols;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (memoryOf(out, true) == Memory::FLASH) addPieces(link, out, Memory::FLASH, symbols, report.flash);
    }
}

void finishSizeReport(const LinkContext& link, SizeReport& report) {
    applyCompression(report);
    report.program = link.options.ld_mode ? link.options.elf_path : link.options.output_base;
    const ElfDevice* device = link.target.device;
    report.device = device ? device->name : link.target.spec_name;
    // The linker's fill is what the output's new size leaves beside its pieces.
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (memoryOf(out, true) != Memory::FLASH) continue;
        report.flash_total.used += out.size;
        uint64_t pieces = 0;
        ReportPiece* fill = nullptr;
        for (ReportPiece& piece : report.flash) {
            if (piece.output != out.name) continue;
            if (piece.object == LINKER_FILL) fill = &piece;
            else pieces += piece.compressed_size;
        }
        if (fill) {
            fill->address = out.lma;
            fill->compressed_size = out.size > pieces ? uint32_t(out.size - pieces) : 0;
        }
    }
    SymbolsBySection symbols;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        const Memory memory = memoryOf(out, false);
        if (memory == Memory::RAM) {
            addPieces(link, out, memory, symbols, report.ram);
            report.ram_total.used += out.size;
        } else if (memory == Memory::EEPROM) {
            addPieces(link, out, memory, symbols, report.eeprom);
            report.eeprom_total.used += out.size;
        }
    }
    if (device) {
        report.flash_total.capacity = device->flash_size;
        report.ram_total.capacity = device->ram_size;
        report.eeprom_total.capacity = device->eeprom_size;
    }
}

}  // namespace elf
