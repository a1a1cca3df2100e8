// The text link's adapter of the Code Compressor: the words it lends the pass lie inside the
// code image, however the symbols placed the text.
#include <gtest/gtest.h>

#include <string>

#include "linker/common/diagnostics.h"
#include "linker/text/compress_adapter.h"
#include "linker/text/image.h"
#include "linker/text/link.h"

namespace {

TEST(CompressAdapter, WordsOverTheImageMustFit) {
    resetLinkState();
    createCodeImage(0xFF, 0x200);
    CodeImage* image = findCodeImage(0);
    const CodeWords fits = imageWords(*image, 0x80, 0x80);
    EXPECT_EQ(fits.bytes, image->data.data() + 0x100);
    EXPECT_EQ(fits.size, 0x80u);
    testing::internal::CaptureStderr();
    EXPECT_THROW(imageWords(*image, 0xF8, 0x10), LinkExit);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("2 * (start_pc + size) <= image->size"),
              std::string::npos);
    // Nothing to lend: no words, wherever they would start.
    const CodeWords empty = imageWords(*image, 0x1000, 0);
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.bytes, nullptr);
    resetLinkState();
}

}  // namespace
