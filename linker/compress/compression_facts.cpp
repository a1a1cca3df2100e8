// The size report's view of a compressor pass, read from its result alone: the records of the
// old text mark each replaced place (its call, then its deleted words), and the new word at
// the place's new position is the call or jump that names what it became.
#include "linker/compress/compression_facts.h"

#include <algorithm>
#include <unordered_map>

#include "linker/common/avr_transfer.h"

void describeCompression(const CompressorResult& result, CompressionFacts& facts) {
    facts.ran = true;
    facts.compressed = false;
    facts.procedures.clear();
    if (!result.text) return;
    const CodeRegion& text = *result.text;
    facts.code_start = 2 * text.start_pc;
    facts.code_end = 2 * (text.start_pc + text.size);
    if (!result.compressed || !result.compressed_text) return;
    const CodeRegion& compressed = *result.compressed_text;
    facts.compressed = true;
    facts.new_address.resize(size_t(text.size) + 1);
    // A replaced place begins where its call now is (translate gives what follows the call to
    // a word nothing reaches).
    for (uint32_t o = 0; o < text.size; ++o)
        facts.new_address[o] = text.records[o].flags1 & WI_MINI_CALL
                                   ? 2 * (text.start_pc + text.new_positions[o])
                                   : result.translate(2 * (int64_t(text.start_pc) + o));
    // The code ends where the mini procedures begin.
    facts.new_address[text.size] = 2 * (compressed.start_pc + result.main_words);
    facts.extent_address.resize(result.extent.size());
    for (size_t o = 0; o < result.extent.size(); ++o) facts.extent_address[o] = 2 * (compressed.start_pc + result.extent[o]);
    facts.new_end = result.translate(-1);
    facts.moved.assign(text.size, 0);
    for (uint32_t o = 0; o < text.size; ++o)
        if (text.records[o].flags1 & WI_MINI_CALL) {
            uint32_t end = o + std::max<uint32_t>(1, text.records[o].length);
            while (end < text.size && (text.records[end].flags1 & WI_DELETED)) ++end;
            std::fill(facts.moved.begin() + o, facts.moved.begin() + end, uint8_t(1));
        }
    for (size_t o = 0; o < result.later_moved.size(); ++o) facts.moved[o] += result.later_moved[o];
    facts.mini_moved_words = result.later_moved_mini;
    // Every pass's places, with what their calls reach and where they are now, through the
    // passes after theirs.
    const int64_t new_end = int64_t(compressed.start_pc) + compressed.size;
    std::unordered_map<int64_t, size_t> by_target;
    for (size_t pass = 0; pass <= result.later.size(); ++pass) {
        const CompressorResult& own = pass ? result.later[pass - 1] : result;
        for (const CompressorResult::Site& site : own.sites) {
            uint32_t target = text.start_pc + site.target;
            uint32_t at = text.start_pc + own.text->new_positions[site.at];
            for (size_t later = pass; later < result.later.size(); ++later) {
                const CompressorResult& after = result.later[later];
                target = after.translate_own(2 * int64_t(target)) / 2;
                if (pass) at = text.start_pc + after.text->new_positions[at - text.start_pc];
            }
            // The first pass's text follows every pass already.
            if (!pass) at = text.start_pc + text.new_positions[site.at];
            auto [it, fresh] = by_target.emplace(target, facts.procedures.size());
            if (fresh) {
                ReportProcedure procedure;
                procedure.address = 2 * target;
                procedure.in_code = site.copy;
                facts.procedures.push_back(procedure);
            }
            ReportProcedure& procedure = facts.procedures[it->second];
            procedure.sites.push_back(site.old_word == UINT32_MAX ? UINT32_MAX : 2 * (text.start_pc + site.old_word));
            procedure.site_addresses.push_back(2 * at);
            procedure.site_words.push_back(site.words);
        }
    }
    std::sort(facts.procedures.begin(), facts.procedures.end(),
              [](const ReportProcedure& a, const ReportProcedure& b) { return a.address < b.address; });
    // A mini procedure reaches to the next one, the last to the end of the text.
    const uint32_t text_end = uint32_t(2 * new_end);
    for (size_t k = 0; k < facts.procedures.size(); ++k) {
        ReportProcedure& p = facts.procedures[k];
        if (p.in_code) continue;
        p.size = (k + 1 < facts.procedures.size() ? facts.procedures[k + 1].address : text_end) - p.address;
    }
}
