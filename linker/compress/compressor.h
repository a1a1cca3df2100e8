// The Code Compressor: finds instruction sequences that occur more than once in the text,
// moves one copy of each into a procedure of its own and calls it from every chosen place,
// then lets the rest of the link (symbols, image, map, debug file) see the new layout.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/compress/avr_model.h"
#include "linker/compress/self_check.h"

// What a link that applied every relocation knows about its code, in place of the vector and
// code-pointer marks: the call size, the words code pointers reach and the words that the
// link rewrites after the pass (word addresses), and where the program counter wraps: at
// wrap_words, the device's flash (a power of two of at most 4K words that holds the whole
// text), or nowhere (0).
struct LinkedText {
    int call_size = 1;
    uint32_t wrap_words = 0;
    std::vector<uint32_t> entries;
    std::vector<uint32_t> relocated;
};

// Everything the compressor keeps between its set-up, its pass and its fix-ups; the one
// context of a run lives until the next run resets it, for the address queries below.
struct CompressorContext {
    std::unique_ptr<CodeRegion> vectors;     // the area "vector", full
    std::unique_ptr<CodeRegion> pointers;    // "__func_lit_start" .. "__func_lit_end"
    std::unique_ptr<CodeRegion> text;        // "__text_start" .. "__text_end", full
    std::unique_ptr<CodeRegion> compressed;  // words of its own; empty until a pass succeeds
    uint32_t created_procedures_address = 0; // word address of the first mini procedure
    InstructionModel model;
    std::unique_ptr<TargetMap> map;          // set when the text was compressed
    bool applied = false;                    // the link run took the compressed text
    uint32_t main_words = 0;  // words of the compressed text before the mini procedures
    FileHandle mini_listing;  // ".mini", while the pass runs with listings
    const LinkedText* linked = nullptr;  // set for a text from a relocating link
    CompressorContext();
    ~CompressorContext();
};

// A candidate: a token string of 4 to 255 words and where it starts.
struct Repeat {
    int32_t first = 0;   // smallest start
    int32_t length = 0;
    int32_t count = 0;
    int32_t* starts = nullptr;
};

// A Repeat of the selection array; owns what is left of its starts.
struct ChosenRepeat {
    int32_t first = 0;
    int32_t length = 0;
    int32_t count = 0;
    std::vector<int32_t> starts;
    int32_t weight = 0;
    int32_t mini_offset = 0;
};

struct Occurrence {
    int32_t start;
    int32_t length;
    int32_t mini_offset;
};

// What a choice of occurrences leaves for the common end of the pass: the mini procedures
// (start_pc = their offset in the new text), the compressed text laid out but not yet
// filled, the words saved and the transfers the self-check will decode.
struct CompressedLayout {
    std::unique_ptr<CodeRegion> mini;
    std::unique_ptr<CodeRegion> compressed;
    int64_t saved = 0;
    TransferExpectations expected;
};

// The context the pass needs, or null when the program lacks the vector area or one of the
// table and text bounds.
CompressorContext* compressor_setup();
// The context for size words at start_pc (a word address) copied from bytes, for a link that
// knows its code from its relocations; facts must outlive the pass.
CompressorContext* compressor_setup_linked(const uint8_t* bytes, uint32_t start_pc, uint32_t size,
                                           const LinkedText& facts);
// The choice of occurrences and the layout of the new text:
// -O's lay_out_plain (greedy by weight, mini procedures ended by RET) or the strong mode's
// lay_out_max (optmax). A layout step returns false, after its message, when nothing is
// worth compressing; it leaves the text's words and records untouched then.
using LayoutStep = bool (*)(CompressorContext& context, TargetMap& map, CompressedLayout& layout);
bool lay_out_plain(CompressorContext& context, TargetMap& map, CompressedLayout& layout);
// One pass over the text with the given layout step; then, in both modes, the compressed
// text is built, self-checked (optcheck) and the entries retargeted. The target map when the
// text was compressed, else null. Giving up throws CompressorAbort.
const TargetMap* compress_text(CompressorContext* context, const std::string& output_base,
                               int32_t& words_saved, LayoutStep lay_out = lay_out_plain);

// After a pass that saved words: the link run reports it and sets the flag.
void set_compression_applied();
// Moves every symbol of the area "text" to its new address.
void fix_text_symbols(CompressorContext& context);
// Puts the compressed text into the code image in place of the old text.
void write_compressed_text(CompressorContext& context);
// New flash byte address of an old text byte address; -1 gives the new end of the text.
uint32_t translate_text_address(int64_t address);
// Forgets everything of an earlier run (for in-process drivers and tests).
void compressor_reset();

bool compression_applied();
uint32_t created_procedures_address();  // word address

// Steps of the pass, exposed for tests. The selection leaves Repeats with count > 1 where
// at least one has that many; otherwise it returns an empty array. Repeats of at most
// min_length words are not gathered.
std::vector<ChosenRepeat> gather_and_select(CodeRegion& text, int32_t min_length = 3);
// True when [s, e] may become a mini procedure.
bool occurrence_fits(CodeRegion& text, int32_t s, int32_t e);
void build_target_map(const CodeRegion& text, TargetMap& map);

// Shared by the layout steps.
// Fills the compressed text: re-encodes the surviving transfers of text, copies the words
// the layout wrote (calls of mini procedures, shared-tail jumps) and appends mini.
void build_compressed_text(CodeRegion& text, CodeRegion& mini, CodeRegion& compressed,
                           const TargetMap& map, const InstructionModel& model);
// Gives up when a relative distance is beyond 2048 words on a flash that does not wrap
// (wrap_words of the model).
void check_reach(const InstructionModel& model, int64_t distance, int64_t pc, int64_t target);
