// The text link's outputs read from its code image: the flash HEX file (written bytes only,
// or the whole flash when -F gave a fill) and the memory use of --print-memory-usage.
#pragma once
#include <cstdio>
#include <vector>

#include "linker/common/memory_usage.h"

void writeFlashFile(FILE* stream);
// Flash from the written bytes of the code image within the flash range, RAM from the
// areas placed in data memory, EEPROM from the area "eeprom".
std::vector<MemoryUse> linkedMemoryUse();
