// The size report (--report=<file>.html or .json): where flash, RAM and EEPROM go, piece by
// piece, as linked and after the Code Compressor, in one record either front end fills, and
// the writer of its self-contained page and of its JSON.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A function or variable, or the bytes of an input section (a module's area) outside them.
struct ReportPiece {
    std::string object;   // object file or archive member; a text-module link's module
    std::string section;  // input section; a text-module link's area
    std::string name;     // empty: the section's bytes outside any named piece
    std::string output;   // the output section (a text-module link: the area)
    uint32_t address = 0;      // after the link
    uint32_t old_address = 0;  // before the compressor moved the code
    uint32_t size = 0;         // bytes as linked
    uint32_t compressed_size = 0;
    uint32_t moved_words = 0;  // its words that went into mini procedures
};

// A mini procedure, or (the strong mode's shared tails) a copy left in the code that other
// places jump to.
struct ReportProcedure {
    uint32_t address = 0;  // after the link
    uint32_t size = 0;     // bytes; 0 for a copy in the code
    bool in_code = false;
    // Flash byte addresses, before compression, of the places it replaced (UINT32_MAX: a place
    // in an earlier pass's mini procedures), and where their calls are now.
    std::vector<uint32_t> sites;
    std::vector<uint32_t> site_addresses;
    std::vector<uint32_t> site_words;  // the words each of them held
};

struct ReportKept {
    uint32_t start = 0, end = 0;  // flash byte addresses before compression, [start, end)
    std::string why;
};

// What the compressor did to the code it was given, front-end neutral.
struct CompressionFacts {
    bool ran = false;
    bool compressed = false;
    std::string mode;                       // "plain" or "max"
    uint32_t code_start = 0, code_end = 0;  // flash byte addresses of the old code
    std::vector<uint32_t> new_address;      // by old word of the code and its end: new byte address
    // By old word and end, where the code from that word on begins now, in the old order: the
    // pieces of the code tile the code before the mini procedures. Empty: new_address.
    std::vector<uint32_t> extent_address;
    // By old word, where a symbol there is entered now (the front end's symbol value); empty:
    // a piece is named by its extent alone.
    std::vector<uint32_t> entry_address;
    uint32_t new_end = 0;                   // after the mini procedures, which follow the code
    std::vector<uint8_t> moved;             // by old word: how often it went into a mini procedure
    uint32_t mini_moved_words = 0;          // words of mini procedures a later pass moved again
    std::vector<ReportProcedure> procedures;
    std::vector<ReportKept> kept;

    // Where an old flash byte address lies now: the code's words as the compressor moved them,
    // what follows the code moved down by what it saved.
    uint32_t newAddress(uint32_t old) const;
    // Where a piece ending at old ends now: at the code's end, before the mini procedures.
    uint32_t newEndAddress(uint32_t old) const;
    // Where the share of the code from old on begins now.
    uint32_t extentAddress(uint32_t old) const;
    uint32_t movedWords(uint32_t start, uint32_t end) const;  // old byte addresses [start, end)
};

struct ReportMemory {
    uint64_t used = 0;
    uint64_t capacity = 0;  // 0: not known
};

struct SizeReport {
    std::string program;  // the output's base name
    std::string device;   // empty: not known
    bool text_modules = false;  // a text-module link: modules and areas
    CompressionFacts compression;
    std::vector<ReportPiece> flash, ram, eeprom;
    ReportMemory flash_total, ram_total, eeprom_total;
};

// The flash pieces' addresses after the compressor, their compressed sizes and moved words,
// and the mini procedures as a piece of their own.
void applyCompression(SizeReport& report);

std::string sizeReportJson(const SizeReport& report);
std::string sizeReportHtml(const SizeReport& report);
// Writes the page or the JSON by the path's extension, as an image output of the run: a
// file that cannot be written ends the run (the run's other images removed).
void writeSizeReport(const SizeReport& report, const std::string& path);
// True when the path names a report this linker writes (.html or .json).
bool sizeReportPathValid(const std::string& path);
