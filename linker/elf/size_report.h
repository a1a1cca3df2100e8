// The ELF link's side of the size report: its input sections, functions and variables, by
// memory, as linked and after the Code Compressor.
#pragma once
#include "linker/common/size_report.h"
#include "linker/elf/context.h"

namespace elf {

// The flash pieces as laid out and relocated, before the compressor moves anything.
void beginSizeReport(const LinkContext& link, SizeReport& report);
// After the compressor (its facts in report.compression): the flash pieces' new sizes, RAM,
// EEPROM, the totals and the device.
void finishSizeReport(const LinkContext& link, SizeReport& report);

}  // namespace elf
