// Intel HEX output: the flash file from the code image and the EEPROM file record by record.
#pragma once
#include <cstdint>
#include <cstdio>

void writeHexRun(FILE* stream, uint32_t start, const uint8_t* bytes, uint32_t count);
void writeFlashFile(FILE* stream);
// One text record's kept values as one data record at start's low 16 bits.
void writeEepromRecord(FILE* stream, uint32_t start, const uint32_t* values, const bool* keep,
                       int count);
void writeEndRecord(FILE* stream);
// The start address record avr-objcopy writes for an entry point other than 0: a start
// segment address (type 03) below 1 MB, a start linear address (type 05) above.
void writeStartRecord(FILE* stream, uint32_t entry);
