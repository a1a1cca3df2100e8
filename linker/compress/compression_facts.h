// What a pass of the Code Compressor did, for the size report: where each old word went,
// which went into mini procedures, and the mini procedures with the places they replaced.
#pragma once
#include "linker/common/size_report.h"
#include "linker/compress/compressor.h"

// Fills facts from a pass's result (nothing moved when it compressed nothing); the mode and
// the kept ranges are the front end's.
void describeCompression(const CompressorResult& result, CompressionFacts& facts);
