// Intel HEX output: runs of bytes as data records (with the segment records of each 64 KB
// block), EEPROM records, start and end records. The front ends write their images with them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Records gathered in one 64 KB block and written with one fwrite when it is full (the
// stream writes a block that large straight through); the rest when the writer goes.
class HexRecordWriter {
public:
    explicit HexRecordWriter(FILE* stream);
    ~HexRecordWriter();
    HexRecordWriter(const HexRecordWriter&) = delete;
    HexRecordWriter& operator=(const HexRecordWriter&) = delete;
    // Data records of at most 20 bytes for count bytes from start, a segment record first
    // above 64 KB and at each 64 KB boundary crossed.
    void run(uint32_t start, const uint8_t* bytes, uint32_t count);

private:
    char* room();
    void flush();
    FILE* stream_;
    std::vector<char> text_;
    char* end_;
};

void writeHexRun(FILE* stream, uint32_t start, const uint8_t* bytes, uint32_t count);
// One text record's kept values as one data record at start's low 16 bits.
void writeEepromRecord(FILE* stream, uint32_t start, const uint32_t* values, const bool* keep,
                       int count);
void writeEndRecord(FILE* stream);
// The start address record avr-objcopy writes for an entry point other than 0: a start
// segment address (type 03) below 1 MB, a start linear address (type 05) above.
void writeStartRecord(FILE* stream, uint32_t entry);
