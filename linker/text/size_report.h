// The text-module link's side of the size report: its areas' module segments, cut at the
// global symbols they define, by memory, as linked and after the Code Compressor.
#pragma once
#include "linker/common/size_report.h"

// After the link: the areas, the compressor's record, the "$cb$"/"$ce$" regions it kept.
void fillTextSizeReport(SizeReport& report);
