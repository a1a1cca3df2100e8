// COFF file for AVR Studio: the flash contents as ".text", an empty ".bss", and the symbol,
// line-number and string tables that the debug walk fills between preparation and completion.
// The dialect follows the COFF version setting: 0 Studio 3.x, 1 Studio 4.0-4.05, 2+ Studio 4.06+.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum CoffScope : uint8_t { COFF_FILE_SCOPE, COFF_FUNCTION_SCOPE };

// One structure or union as the debug records describe it.
struct CoffStructure {
    bool is_struct = true;            // false: union
    std::string text;                 // size in decimal, then the tag name
    std::vector<std::string> fields;  // each: byte offset in decimal, member name, type text
};

// Opens <base>.cof for the run (with the other outputs, before pass 0).
void coffOpen(const std::string& base);
// The same with a stream opened elsewhere; file_name is the name the file gives itself.
void coffAttach(FILE* stream, const std::string& file_name);
// After the map file: fixes the ".text" range and the table offsets from the code image.
// At debug level 0 it also adds the one ".file" entry that names the COFF file itself.
void coffPrepare();
// After the debug file: adds the section symbols, writes every part and closes the stream.
void coffComplete();

// Entry points of the debug walk, used between the two above.
void coffOpenFile(const std::string& path);
// End of a source entry: pending structure references are tried again.
void coffCloseFile();
// storage: 'e' global, 's' static, 'l' local (frame offset), 'r' register (register number).
void coffAddVariable(const std::string& name, uint32_t value, const std::string& type, char storage,
                     CoffScope scope);
void coffAddFunction(const std::string& name, int32_t opening_line, uint32_t address,
                     const std::string& type, uint32_t size);
void coffBlockBegin(int32_t line, uint32_t address);
void coffBlockEnd(int32_t line, uint32_t address);
// line is relative to the function's opening line (the opening line itself is 1).
void coffAddLine(int32_t line, uint32_t address);
void coffFunctionEnd(int32_t last_line);
// The scope's structures; they also become the scope's list for tag look-ups.
void coffAddStructures(const std::vector<CoffStructure>& list, CoffScope scope);
// After the last source entry: the final tag look-up and the "no struct tag" warnings.
void coffFinishSymbols();

// Back to the state before any COFF output (also re-arms the once-per-run warning).
void resetCoff();
