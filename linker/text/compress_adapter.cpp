// The text link's adapter of the Code Compressor: the vector area, the code-pointer table
// and the text between "__text_start" and "__text_end" as the pass's words (in the image),
// the settings and symbols as its facts; afterwards the text symbols move and the image takes
// the compressed text.
#include "linker/text/compress_adapter.h"

#include <cstdio>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/text/areas.h"
#include "linker/text/image.h"
#include "linker/text/map.h"
#include "linker/text/relocate.h"
#include "linker/text/settings.h"
#include "linker/text/symbols.h"

namespace {

// The pass's input, or false when the program lacks the vector area or one of the table
// and text bounds.
bool compressorInput(CompressorInput& input) {
    Area* vector = findArea("vector");
    if (!vector) return false;
    uint32_t func_start = 0, func_end = 0, text_start = 0, text_end = 0;
    if (!findSymbolValue("__func_lit_start", func_start) || !findSymbolValue("__func_lit_end", func_end) ||
        !findSymbolValue("__text_start", text_start) || !findSymbolValue("__text_end", text_end))
        return false;
    CodeImage* image = findCodeImage(0);
    // Bounds the wrong way round leave nothing the pass could work on.
    if (!image || func_end < func_start || text_end < text_start) return false;
    uint32_t vector_address = vector->base;
    for (const AreaSegment* segment : vector->segments)
        if (segment->size) {
            vector_address = segment->address;
            break;
        }
    input.far_targets = &image->far_targets;
    input.vectors = imageWords(*image, vector_address / 2, vector->size / 2);
    input.pointers = imageWords(*image, func_start / 2, (func_end - func_start) / 2);
    input.text = imageWords(*image, text_start / 2, (text_end - text_start) / 2);
    input.wrap_option = settings.wrap_size != 0;
    input.flash_above_64k = settings.flash_top > 0x10000;
    input.flash_within_4k_words = settings.flash_top < 0x2000;
    input.text_symbol = [](uint32_t word_address, bool* library) { return isTextAreaSymbol(word_address, library); };
    Area* text_area = findArea("text");
    forEachSymbol([&](Symbol* s) {
        if (!s->segment || s->segment->area != text_area) return;
        if (s->type & SYM_REGION_START)
            input.region_starts.push_back(symbolValue(s) / 2);
        else if (s->type & SYM_REGION_END)
            input.region_ends.push_back(symbolValue(s) / 2);
    });
    input.mode = settings.compress_max ? CompressMode::MAX : CompressMode::PLAIN;
    input.repeat = settings.compress_max;
    input.diag_level = settings.diag_level;
    input.listing_base = settings.output_base;
    input.before_self_check = text_compression.before_self_check;
    return true;
}

// Moves every symbol of the area "text" to its new address.
void fixTextSymbols(const CompressorResult& result) {
    Area* area = findArea("text");
    if (!area) internalCheck("rp", __FILE__, __LINE__);
    const CodeRegion& text = *result.text;
    // Code of the area ahead of "__text_start" stays where it is.
    area->size -= 2 * (text.size - result.compressed_text->size);
    forEachSymbol([&](Symbol* s) {
        if (!s->segment || s->segment->area != area) return;
        if (s->name == "__text_end") {
            moveSymbol(s, result.translate(-1));
            return;
        }
        const uint32_t address = symbolValue(s);
        if (address / 2 < text.start_pc) return;
        moveSymbol(s, result.translate(address));
    });
}

// Puts the compressed text into the code image in place of the old text.
void writeCompressedText(const CompressorResult& result) {
    const CodeRegion& text = *result.text;
    const CodeRegion& compressed = *result.compressed_text;
    std::vector<uint16_t> words(compressed.size);
    for (uint32_t i = 0; i < compressed.size; ++i) words[i] = compressed.word(i);
    replaceText(text.start_pc, text.size, compressed.start_pc, compressed.size, words.data());
}

// The compressor under its failure guard: giving up counts one error and writes nothing.
void compressCode() {
    CompressorInput input;
    if (!compressorInput(input)) return;
    // Giving up anywhere below, the fix-ups included, leaves the image unwritten.
    try {
        text_compression.result = run_compressor(input);
        const CompressorResult& result = text_compression.result;
        if (result.compressed && result.words_saved >= 1) {
            const uint32_t before = result.text->size;
            std::fprintf(stderr, "%d %s before Code Compression, %d after. %d%% reduction.\n",
                         int(before), "words", int(result.compressed_text->size),
                         int(uint32_t(result.words_saved) * 100u / before));
            text_compression.applied = true;
        }
        if (text_compression.applied) {
            fixTextSymbols(result);
            writeCompressedText(result);
        }
    } catch (const CompressorAbort&) {
        ++diag.error_count;
        std::fputs("Code Compressor optimizer not run.\n", stderr);
    }
}

}  // namespace

CodeWords imageWords(CodeImage& image, uint32_t start_pc, uint32_t size) {
    if (size == 0) return CodeWords{};
    if (2 * (uint64_t(start_pc) + size) > image.data.size())
        internalCheck("2 * (start_pc + size) <= image->size", __FILE__, __LINE__);
    return CodeWords{image.data.data() + 2 * size_t(start_pc), start_pc, size};
}

void runCodeCompressor() {
    text_compression.result = CompressorResult{};
    text_compression.applied = false;
    if (!settings.compress) return;
    if (settings.diag_level >= 1) writeMapFile("mp2");
    if (diag.error_count != 0) return;
    compressCode();
    if (!text_compression.applied && diag.error_count == 0) resolvePlaceholders();
}
