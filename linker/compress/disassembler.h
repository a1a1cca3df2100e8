// The AVR disassembler of the Code Compressor: decodes one instruction into listing text
// while the instruction model classifies it, and writes the listing files of a region.
#pragma once
#include <cstdint>

struct CodeRegion;
struct InstructionModel;

// Room for one instruction's text and its terminating zero.
constexpr int DISASSEMBLY_TEXT_SIZE = 96;

// Decodes the instruction at word address pc of region into text; returns its length in
// words (1 or 2). Classifies it as well (flags, target, reference count). With a null text
// it only classifies: the classification is the same, no text is made.
uint32_t disassemble(const InstructionModel& model, uint32_t pc, CodeRegion& region, char* text);

// Decodes every instruction of region in address order; with a file name, keeps the texts
// and writes the listing. A file that cannot be created abandons the compressor.
void writeListing(const InstructionModel& model, CodeRegion& region, const char* file_name);

// writeListing of the vectors, their CALL/JMP targets checked against reference.
void writeVectorListing(InstructionModel& model, CodeRegion& vectors, CodeRegion& reference,
                        const char* file_name);
