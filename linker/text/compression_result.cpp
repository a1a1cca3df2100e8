// The text link's record of its Code Compressor pass (see compression_result.h).
#include "linker/text/compression_result.h"

TextCompression text_compression;

void resetTextCompression() { text_compression = TextCompression{}; }
