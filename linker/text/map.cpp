// The map file: every area with its placement and sorted global symbols, the input files
// with the modules taken from each, the user's definitions and any undefined symbols.
// Written after a successful link ("mp") and, for diagnostics, before compression ("mp2").
#include "linker/text/map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "linker/text/areas.h"
#include "linker/text/eval.h"
#include "linker/text/inputs.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"
#include "linker/text/compression_result.h"

namespace {

constexpr size_t FILES_LINE_WIDTH = 80;

struct MapEntry {
    uint32_t value;  // as printed: word address in "text"
    const Symbol* symbol;
};

// One pass over the symbol table, grouped by area in area-list order, each group sorted.
std::vector<std::vector<MapEntry>> symbolsByArea() {
    std::unordered_map<const Area*, size_t> index;
    size_t n = 0;
    for (const Area& area : area_list.areas) index.emplace(&area, n++);
    std::vector<std::vector<MapEntry>> groups(n);
    const bool show_markers = settings.diag_level >= 1;
    forEachSymbol([&](Symbol* s) {
        if (!s->segment || !s->segment->area) return;
        if (!show_markers && (s->type & (SYM_REGION_START | SYM_REGION_END))) return;
        auto found = index.find(s->segment->area);
        if (found == index.end()) return;
        uint32_t value = symbolValue(s);
        if (s->segment->area->name == "text") value /= 2;
        groups[found->second].push_back({value, s});
    });
    // Equal values are ordered by name so that the file does not depend on the hash order.
    for (auto& group : groups)
        std::sort(group.begin(), group.end(), [](const MapEntry& a, const MapEntry& b) {
            return a.value != b.value ? a.value < b.value : a.symbol->name < b.symbol->name;
        });
    return groups;
}

// "\n       %04X  %.*s" (the name cut at NAME_MAX_CHARS), formatted by hand into one
// buffer: three fprintf calls per symbol were a tenth of a large link's map.
void writeEntry(FILE* map, uint32_t value, const std::string& name) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char line[8 + 8 + 2 + NAME_MAX_CHARS];
    std::memcpy(line, "\n       ", 8);
    char* p = line + 8;
    int width = 4;
    while (width < 8 && (value >> (4 * width)) != 0) ++width;
    for (int k = width - 1; k >= 0; --k) *p++ = digits[(value >> (4 * k)) & 0xF];
    *p++ = ' ';
    *p++ = ' ';
    const size_t length = strnlen(name.c_str(), std::min(name.size(), size_t(NAME_MAX_CHARS)));
    std::memcpy(p, name.data(), length);
    p += length;
    std::fwrite(line, 1, size_t(p - line), map);
}

void writeArea(FILE* map, const Area& area, const std::vector<MapEntry>& symbols) {
    const bool absolute = area.flags & AREA_ABSOLUTE;
    const bool paged = area.flags & AREA_PAGED;
    std::fputs("\nArea                               ", map);
    std::fputs(absolute ? "Start  End    Decimal Bytes (Attributes)\n"
                        : "Addr   Size   Decimal Bytes (Attributes)\n",
               map);
    std::fputs("--------------------------------   ", map);
    std::fputs("----   ----   ------- ----- ------------\n", map);
    std::fprintf(map, "%*s", 32, area.name.c_str());
    std::fprintf(map, "   %04X   %04X", area.base, area.size);
    std::fprintf(map, " = %6u. bytes ", area.size);
    std::fputs(absolute ? "(abs" : "(rel", map);
    std::fputs(area.flags & AREA_OVERLAY ? ",ovr" : ",con", map);
    if (paged) std::fputs(",pag", map);
    std::fputs(area.flags & AREA_RAM ? ",ram" : ",rom", map);
    std::fputs(")", map);
    const bool bad_base = paged && (area.base & 0xFF);
    const bool bad_length = paged && area.size > 256;
    if (bad_base || bad_length) {
        std::fputs("  ", map);
        if (bad_base) std::fputs(" Boundary", map);
        if (bad_base && bad_length) std::fputs(" /", map);
        if (bad_length) std::fputs(" Length", map);
        std::fputs(" Error", map);
    }
    if (symbols.empty()) {
        std::fputs("\n", map);
        return;
    }
    std::fputs("\n\n", map);
    std::fputs("       Addr  Global Symbol\n", map);
    std::fputs("      -----  --------------------------------", map);
    const bool created_entry = area.name == "text" && text_compression.applied;
    for (const MapEntry& entry : symbols) {
        if (created_entry && entry.symbol->name == "__text_end")
            writeEntry(map, text_compression.result.created_procedures_address, "<created procedures>");
        writeEntry(map, entry.value, entry.symbol->name);
    }
    std::fputs("\n", map);
}

void writeFilesLinked(FILE* map) {
    std::fputs("\nFiles Linked      [ module(s) ]\n\n", map);
    const auto& modules = module_list.modules;
    size_t next = 0;
    for (const InputFile* input = input_list.head; input; input = input->next) {
        std::fputs(input->kind == INPUT_LIBRARY ? "<library>" : input->name.c_str(), map);
        std::fputs("\t", map);
        size_t count = 0;
        for (; next < modules.size() && modules[next]->file == input; ++next) {
            std::fputs(count == 0 ? "[ " : ", ", map);
            std::fputs(modules[next]->name.c_str(), map);
            count += modules[next]->name.size();
            if (count >= FILES_LINE_WIDTH) {
                std::fputs(" ]\n", map);
                count = 0;
            }
        }
        if (count != 0) std::fputs(" ]", map);
        std::fputs("\n", map);
    }
}

std::string definitionName(const std::string& text) {
    const char* saved = reader.pos;
    setReadPosition(text.c_str());
    std::string name = readIdentifier();
    reader.pos = saved;
    return name;
}

void writeDefinitions(FILE* map) {
    if (globalDefinitions()) {
        std::fputs("\nUser Global Definitions\n\n", map);
        for (const GlobalDefinition* d = globalDefinitions(); d; d = d->next) {
            std::string name = definitionName(d->text);
            const Symbol* symbol = lookupSymbol(name, false);
            std::fprintf(map, "%s = 0x%x\n", name.c_str(), symbol ? symbol->value : 0);
        }
    }
    if (baseDefinitions()) {
        // The listed bit is cleared first, so the final map lists what the one before
        // compression listed already.
        for (Area& area : area_list.areas) area.state &= uint8_t(~AREA_BASE_LISTED);
        std::fputs("\nUser Base Address Definitions\n\n", map);
        for (const BaseDefinition* d = baseDefinitions(); d; d = d->next) {
            Area* area = findArea(d->name);
            if (!area) {
                std::fprintf(map, "%s\n", d->text.c_str());
            } else if (!(area->state & AREA_BASE_LISTED)) {
                std::fprintf(map, "%s = 0x%x\n", d->name.c_str(), area->base);
                area->state |= AREA_BASE_LISTED;
            }
        }
    }
}

}  // namespace

void writeMapFile(const char* extension) {
    // A 64 KB stream buffer (a 4 KB one made a write call per 4 KB of a large map); the
    // handle is made after the buffer, so that the stream is closed before the buffer goes.
    std::vector<char> buffer(size_t{1} << 16);
    FileHandle stream(openOutput(settings.output_base, extension, "w"));
    FILE* map = stream.get();
    std::setvbuf(map, buffer.data(), _IOFBF, buffer.size());
    std::fputs("NOTE: AVR Code addresses are word addresses\n"
               "All other addresses (including ones in FLASH) are byte addresses\n",
               map);
    std::vector<std::vector<MapEntry>> symbols = symbolsByArea();
    size_t n = 0;
    for (const Area& area : area_list.areas) {
        const std::vector<MapEntry>& group = symbols[n++];
        const bool listed = area.size != 0 || ((area.flags & AREA_ABSOLUTE) && !area.segments.empty());
        if (listed) writeArea(map, area, group);
    }
    writeFilesLinked(map);
    writeDefinitions(map);
    std::fputs("\n", map);
    reportUndefined(map);
    closeOutput(stream, settings.output_base + "." + extension);
}
