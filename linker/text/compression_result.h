// The text link's record of its Code Compressor pass: the result that the map and the debug
// file translate old text addresses through, and whether the link took the compressed text.
#pragma once
#include <functional>

#include "linker/compress/compressor.h"

struct TextCompression {
    CompressorResult result;  // this run's pass; it translates nothing when none compressed
    bool applied = false;     // the link took the compressed text
    // Test hook: handed to every pass as its input's before_self_check.
    std::function<void(CodeRegion& compressed)> before_self_check;
};
extern TextCompression text_compression;

// Back to a link that has not compressed (for in-process drivers and tests).
void resetTextCompression();
