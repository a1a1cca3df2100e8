// Intel HEX output: the flash file from the code image and the EEPROM file record by record.
#pragma once
#include <cstdint>
#include <cstdio>

struct TextBuffer;

void writeHexRun(FILE* stream, uint32_t start, const uint8_t* bytes, uint32_t count);
void writeFlashFile(FILE* stream);
void writeEepromRecord(FILE* stream, const TextBuffer& record);
void writeEndRecord(FILE* stream);
