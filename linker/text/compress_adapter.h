// The text link's side of the Code Compressor: the pass's input from the link's areas,
// symbols, settings and code image, and its result put back into them and kept in the link's
// record (compression_result).
#pragma once
#include <cstdint>

#include "linker/compress/compressor.h"
#include "linker/text/compression_result.h"

struct CodeImage;

// -O and --compress=max after relocation: the listings' map file first, the pass under its
// failure guard (giving up counts one error and writes nothing), and when nothing was
// compressed, the placeholders relocation left.
void runCodeCompressor();

// size words of the image at word address start_pc; they must lie inside the image, since
// symbols placed past it would otherwise send the compressor into memory it does not own.
CodeWords imageWords(CodeImage& image, uint32_t start_pc, uint32_t size);
