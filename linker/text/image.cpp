// The flash image: created between the passes, filled by relocation with an overlap check
// inside the flash range, and rewritten once by the Code Compressor.
#include "linker/text/image.h"

#include <algorithm>
#include <memory>

#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"

namespace {
std::unique_ptr<CodeImage> flash_image;
}

void createCodeImage(int32_t fill_value, uint32_t size) {
    flash_image = std::make_unique<CodeImage>();
    flash_image->size = size;
    flash_image->fill = uint8_t(fill_value & 0xFF);
    flash_image->written.assign(size, 0);
    flash_image->data.assign(size, flash_image->fill);
}

CodeImage* findCodeImage(int number) {
    if (flash_image && flash_image->number == number) return flash_image.get();
    reportError("internal error, can't find matching memory map %d", number);
    return nullptr;
}

void storeRecord(uint32_t start, const uint32_t* values, const bool* keep, int count) {
    CodeImage* image = findCodeImage(0);
    if (!image) return;
    if (uint64_t(start) + uint64_t(count) >= image->size) {
        std::fprintf(stderr, "addr %#x rtcnt %d MAX %#X\n", start, count + 2, image->size);
        internalCheck("addr+(rtcnt-2) < image->size", __FILE__, __LINE__);
    }
    const bool checked = start >= settings.flash_base && start <= settings.flash_top;
    uint32_t p = start;
    for (int i = 0; i < count; ++i) {
        if (!keep[i]) continue;
        uint8_t byte = uint8_t(values[i]);
        if (checked && image->written[p] && image->data[p] != byte)
            reportError("Code address %#x already contains a value", start + uint32_t(i));
        image->data[p] = byte;
        image->written[p] = 1;
        ++p;
    }
}

void replaceText(uint32_t old_start, uint32_t old_count, uint32_t new_start, uint32_t new_count,
                 const uint16_t* words) {
    CodeImage* image = findCodeImage(0);
    if (!image) return;
    auto bytes = [&](uint32_t word) { return std::min<uint64_t>(2ull * word, image->size); };
    std::fill(image->written.begin() + bytes(old_start), image->written.begin() + bytes(old_start + old_count), 0);
    std::fill(image->data.begin() + bytes(old_start), image->data.begin() + bytes(old_start + old_count), image->fill);
    for (uint32_t i = 0; i < new_count && bytes(new_start + i) + 1 < image->size; ++i) {
        uint32_t p = 2 * (new_start + i);
        image->written[p] = image->written[p + 1] = 1;
        image->data[p] = uint8_t(words[i]);
        image->data[p + 1] = uint8_t(words[i] >> 8);
    }
}

void resetCodeImage() { flash_image.reset(); }
