// The outputs of the ELF link: the memory report and its limits, the flash and EEPROM images
// as Intel HEX, and the ELF executable (--elf) through the ELF writer. The three are image
// outputs (diagnostics.h): a failed link removes them.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// "Device N% full." and --print-memory-usage's lines; a memory the device does not have room
// for is an error.
void reportMemory(const LinkContext& link);
// ld's region checks over the laid-out sections (its messages, its two sizing passes) and its
// check of overlapping load addresses. bkwlink's own command line leaves to reportMemory what
// it reports of a full flash, RAM or EEPROM. True when nothing was found; with report false
// nothing is said.
bool checkRegions(LinkContext& link, bool report = true);
// Flash: every loaded section but EEPROM, fuse, lock, signature and config bytes at its load
// address (.text, the .data initialisers and orphans; what avr-objcopy -O ihex -R .eeprom
// -R .fuse -R .lock -R .signature writes), sections that meet as one run of records. EEPROM:
// the section named .eeprom (on the tiny core an orphan).
void writeHexFiles(const LinkContext& link);
// <base>.elf: the output sections, the global symbols and the inputs' comments and notes.
void writeElf(const LinkContext& link);

}  // namespace elf
