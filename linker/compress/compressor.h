// The Code Compressor: finds instruction sequences that occur more than once in the text,
// moves one copy of each into a procedure of its own and calls it from every chosen place,
// and hands the front end the new text and the map of old addresses to new ones.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/compress/avr_model.h"
#include "linker/compress/self_check.h"

enum class CompressMode { PLAIN, MAX };  // -O, --compress=max

// Program words a front end lends the pass, low byte first; the pass rewrites them in place.
struct CodeWords {
    uint8_t* bytes = nullptr;
    uint32_t start_pc = 0;  // word address of the first word
    uint32_t size = 0;      // words
};

// Everything one pass is given. The text's words change in place whether or not the pass
// succeeds (placeholders become RJMP/RCALL, CALL/JMP in reach are shortened); the vectors and
// code pointers are retargeted in place when it succeeds.
struct CompressorInput {
    CodeWords text;
    CodeWords vectors;   // the interrupt vectors; none for a linked text
    CodeWords pointers;  // the code-pointer table; none for a linked text
    FarTargetTable* far_targets = nullptr;  // relocation's; sorted by the pass

    // A link that applied every relocation knows its code, in place of the vector and
    // code-pointer marks: the call size, where the program counter wraps (its flash, a
    // power of two of at most 4K words that holds the whole text; 0: nowhere), the words
    // code pointers reach and the words that the link rewrites after the pass (word addresses).
    bool linked = false;
    int call_size = 1;
    uint32_t wrap_words = 0;
    std::vector<uint32_t> entries;
    std::vector<uint32_t> relocated;
    // Where the front end's code symbols begin (word addresses): what a pass adds to the code
    // (trampolines) stays out of the shares of those it does not shrink by as much.
    std::vector<uint32_t> symbol_starts;

    // The text-module link's facts (see InstructionModel), and its "$cb$"/"$ce$" markers
    // (word addresses) that keep the code between them out of the pass.
    bool wrap_option = false;
    bool flash_above_64k = false;
    bool flash_within_4k_words = false;
    TextSymbolQuery text_symbol;
    std::vector<uint32_t> region_starts;
    std::vector<uint32_t> region_ends;
    // Word ranges [first, end) left exactly as they are, as between the markers: none of their
    // words moves into a mini procedure, none of their transfers is shortened.
    std::vector<std::pair<uint32_t, uint32_t>> kept_whole;

    // The strong mode: the pass again over what it left, while that shrinks (a text-module
    // text's vectors and code pointers follow every pass; not above 64K words).
    bool repeat = false;

    CompressMode mode = CompressMode::PLAIN;
    int diag_level = 0;        // 1 and up: the listings and the statistics
    std::string listing_base;  // the listings' name: <base>.vec, .dis, .mini, .ds2, .vc2
    // Test hook: called on the compressed text before the self-check.
    std::function<void(CodeRegion& compressed)> before_self_check;
};

// What a pass leaves: when it saved words, the new text and the way old addresses map to it.
// The strong mode with repeat runs the pass again on what it left while that shrinks;
// the result then stands for all of them: the old text's new positions, the words saved and
// translate are the whole chain's, the compressed text the last one's.
struct CompressorResult {
    bool compressed = false;  // the new words and the map are set only then
    int32_t words_saved = 0;
    // The old text's records and new positions; its words are the front end's, lent.
    std::unique_ptr<CodeRegion> text;
    std::unique_ptr<CodeRegion> compressed_text;  // the new words, the mini procedures last
    TargetMap map;
    uint32_t created_procedures_address = 0;  // word address of the first mini procedure
    uint32_t main_words = 0;  // words of the compressed text before the mini procedures
    uint32_t new_end = 0;     // byte address just past this pass's compressed text
    // By word of the old text, and its end: the offset in the compressed text where the code
    // from that word on begins. Unlike translate it keeps the old order (an entry sent into
    // another copy's tail or a mini procedure keeps its own place here), so the old text's
    // ranges tile the code before the mini procedures; the end gives main_words.
    std::vector<uint32_t> extent;

    // The places this pass replaced by a call or jump: where in its text (offset), the words
    // they held, what they reach (offset in its compressed text), and the old text's word at
    // that place (a later pass's; none for a place in an earlier pass's mini procedures).
    struct Site {
        uint32_t at = 0, words = 0, target = 0;
        uint32_t old_word = UINT32_MAX;
        bool copy = false;  // it reaches a copy left in the code, not a mini procedure
    };
    std::vector<Site> sites;
    // The old text's words a later pass moved into its mini procedures, by old word (a word
    // of an earlier pass's call counts for the word it stands at), and those of the earlier
    // mini procedures; empty without later passes.
    std::vector<uint8_t> later_moved;
    uint32_t later_moved_mini = 0;

    // The later passes, each over the words the one before left (owned here), in order.
    std::vector<CompressorResult> later;
    std::vector<uint8_t> words;

    // New flash byte address of an old text byte address; -1 gives the new end of the text.
    // Without compression every address stays. Out of the text: CompressorAbort.
    uint32_t translate(int64_t address) const;
    // The same through this pass alone.
    uint32_t translate_own(int64_t address) const;
};

// One pass over the input's text. Giving up throws CompressorAbort; "nothing worth it"
// returns a result that compressed nothing.
CompressorResult run_compressor(const CompressorInput& input);

// The working state of one pass: its regions, its model and its open listing.
struct CompressorContext {
    std::unique_ptr<CodeRegion> vectors;
    std::unique_ptr<CodeRegion> pointers;
    std::unique_ptr<CodeRegion> text;
    InstructionModel model;
    bool listings = false;    // diagnostic level 1 and up
    bool quiet = false;       // a later pass: finding nothing more is not worth a message
    int64_t trampoline_reach = 0;  // a later pass on a linked text lays trampolines so far from their places
    std::vector<uint8_t> symbol_start;  // a linked text's words where a symbol begins
    FileHandle mini_listing;  // ".mini", while the pass runs with listings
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
    // The strong mode's trampolines in the compressed text (offsets, ascending): a JMP or RJMP
    // to target (a word address).
    struct Trampoline {
        uint32_t at = 0, target = 0, size = 2;
    };
    std::vector<Trampoline> trampolines;
    // The text's RCALLs and RJMPs sent through a trampoline (WI_VIA_TRAMPOLINE): offset, and
    // the trampoline's word address.
    struct Redirect {
        uint32_t at = 0, target = 0;
        bool call = false;
    };
    std::vector<Redirect> redirects;
};

// The choice of occurrences and the layout of the new text:
// -O's lay_out_plain (greedy by weight, mini procedures ended by RET) or the strong mode's
// lay_out_max. A layout step returns false, after its message, when nothing is worth
// compressing; it leaves the text's words and records untouched then. After it, in both
// modes, the compressed text is built, self-checked and the entries retargeted.
bool lay_out_plain(CompressorContext& context, TargetMap& map, CompressedLayout& layout);
bool lay_out_max(CompressorContext& context, TargetMap& map, CompressedLayout& layout);  // max_mode
// A linked text's layout when no repeat is worth it: the shortened transfers alone, no mini
// procedures. False (nothing to say) when nothing was shortened.
bool lay_out_shortening(CompressorContext& context, TargetMap& map, CompressedLayout& layout);

// Steps of the pass, exposed for tests. The selection leaves Repeats with count > 1 where
// at least one has that many; otherwise it returns an empty array. Repeats of at most
// min_length words are not gathered; statistics prints the suffix tree's.
std::vector<ChosenRepeat> gather_and_select(CodeRegion& text, int32_t min_length = 3,
                                            bool statistics = false);
// True when [s, e] may become a mini procedure. With blind_callees (stack_blind_callees)
// direct calls of those callees may be inside.
bool occurrence_fits(CodeRegion& text, int32_t s, int32_t e,
                     const std::vector<uint8_t>* blind_callees = nullptr);
void build_target_map(const CodeRegion& text, TargetMap& map);

// Shared by the layout steps.
// Fills the compressed text: re-encodes the surviving transfers of text, copies the words
// the layout wrote (calls of mini procedures, shared-tail jumps) and appends mini, leaving
// the trampolines' words free.
void build_compressed_text(CodeRegion& text, CodeRegion& mini, CodeRegion& compressed,
                           const TargetMap& map, const InstructionModel& model,
                           const std::vector<CompressedLayout::Trampoline>& trampolines = {});
// Gives up when a relative distance is beyond 2048 words on a flash that does not wrap
// (wrap_words of the model).
void check_reach(const InstructionModel& model, int64_t distance, int64_t pc, int64_t target);
