// The text-module link's size report: each module's segment of an area is a piece, cut where
// a global symbol of the module lies in it; area "eeprom" is EEPROM, the RAM areas RAM and
// the others flash. The compressor's record gives the new sizes.
#include "linker/text/size_report.h"

#include <algorithm>
#include <unordered_map>

#include "linker/compress/compression_facts.h"
#include "linker/text/area_list.h"
#include "linker/text/compression_result.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/text/symbols.h"

namespace {

struct Place {
    uint32_t address;  // before compression
    const std::string* name;
};

// The runs of words between "$cb$" and "$ce$" markers, which the pass left as they were.
void addMarkedRegions(const CodeRegion& text, CompressionFacts& facts) {
    for (uint32_t o = 0; o < text.size;) {
        if (!(text.records[o].flags3 & WI_MARKED)) {
            ++o;
            continue;
        }
        const uint32_t first = o;
        while (o < text.size && (text.records[o].flags3 & WI_MARKED)) ++o;
        facts.kept.push_back({2 * (text.start_pc + first), 2 * (text.start_pc + o), "between $cb$ and $ce$ markers"});
    }
}

}  // namespace

void fillTextSizeReport(SizeReport& report) {
    report.program = settings.output_base;
    report.text_modules = true;
    CompressionFacts& facts = report.compression;
    if (settings.compress) {
        facts.mode = settings.compress_max ? "max" : "plain";
        const CompressorResult& result = text_compression.result;
        if (text_compression.applied) {
            describeCompression(result, facts);
        } else if (result.text) {
            facts.ran = true;
            facts.code_start = 2 * result.text->start_pc;
            facts.code_end = 2 * (result.text->start_pc + result.text->size);
        }
        if (result.text) addMarkedRegions(*result.text, facts);
    }
    std::unordered_map<const AreaSegment*, std::vector<Place>> places;
    forEachSymbol([&](const Symbol* s) {
        if (!s->segment || !(s->type & SYM_DEF) || (s->type & (SYM_ABS | SYM_REGION_START | SYM_REGION_END))) return;
        places[s->segment].push_back({s->segment->address + s->value, &s->name});
    });
    for (const Area& area : area_list.areas) {
        std::vector<ReportPiece>& pieces =
            area.name == "eeprom" ? report.eeprom : (area.flags & AREA_RAM) ? report.ram : report.flash;
        for (const AreaSegment* segment : area.segments) {
            if (!segment->size) continue;
            const auto add = [&](const std::string& name, uint32_t at, uint32_t size) {
                if (!size) return;
                ReportPiece piece;
                piece.object = segment->module ? segment->module->name : "(linker)";
                piece.section = piece.output = area.name;
                piece.name = name;
                piece.address = piece.old_address = at;
                piece.size = piece.compressed_size = size;
                pieces.push_back(std::move(piece));
            };
            const uint32_t end = segment->address + segment->size;
            std::vector<Place>& cuts = places[segment];
            std::sort(cuts.begin(), cuts.end(), [](const Place& a, const Place& b) {
                return a.address != b.address ? a.address < b.address : *a.name < *b.name;
            });
            uint32_t at = segment->address;
            const std::string* name = nullptr;
            static const std::string none;
            for (const Place& cut : cuts) {
                if (cut.address <= at && name) continue;  // another name of the same place
                if (cut.address >= end) break;
                if (cut.address > at) add(name ? *name : none, at, cut.address - at);
                at = std::max(at, cut.address);
                name = cut.name;
            }
            add(name ? *name : none, at, end - at);
        }
    }
    applyCompression(report);
    // What the pieces hold; the flash ends at its top, whatever base the link gave it.
    for (const ReportPiece& piece : report.flash) report.flash_total.used += piece.compressed_size;
    for (const ReportPiece& piece : report.ram) report.ram_total.used += piece.size;
    for (const ReportPiece& piece : report.eeprom) report.eeprom_total.used += piece.size;
    report.flash_total.capacity = uint64_t(settings.flash_top) + 1;
}
