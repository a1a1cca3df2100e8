// The Code Compressor's model of AVR code: regions of program words with a record per word
// (flags, target, reference count), instruction classification, the call size, the marks of
// vectors and code pointers, shortening of long transfers, and the map of branch targets
// that the encoders (optencode) translate through.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FarTargetTable;

// Thrown to abandon the Code Compressor; the link run catches it and counts one error.
struct CompressorAbort {};

// One byte of WordInfo flags. Each byte has its own flag type, so a test of a flag against
// the wrong byte does not compile; the byte layout is what it always was.
template <class Flag>
struct FlagByte {
    uint8_t bits = 0;
    constexpr FlagByte() = default;
    constexpr FlagByte(Flag f) : bits(uint8_t(f)) {}
    static constexpr FlagByte of(uint8_t b) {
        FlagByte r;
        r.bits = b;
        return r;
    }
    explicit constexpr operator bool() const { return bits != 0; }
    constexpr FlagByte operator~() const { return of(uint8_t(~bits)); }
    constexpr FlagByte& operator|=(FlagByte o) { bits |= o.bits; return *this; }
    constexpr FlagByte& operator&=(FlagByte o) { bits &= o.bits; return *this; }
    friend constexpr FlagByte operator|(FlagByte a, FlagByte b) { return of(a.bits | b.bits); }
    friend constexpr FlagByte operator&(FlagByte a, FlagByte b) { return of(a.bits & b.bits); }
    friend constexpr bool operator==(FlagByte a, FlagByte b) { return a.bits == b.bits; }
};
template <class Flag>
constexpr FlagByte<Flag> flagOr(Flag a, Flag b) { return FlagByte<Flag>(a) | FlagByte<Flag>(b); }

enum class WordFlag1 : uint8_t {
    WI_CALL = 0x01,       // RCALL or CALL
    WI_BRANCH = 0x02,     // relative transfer whose target must stay inside a moved sequence
    WI_JUMP = 0x04,       // RJMP or JMP
    WI_TARGET = 0x08,     // reached by an instruction, vector or code pointer
    WI_RETURN = 0x10,     // RET or RETI
    WI_MINI_CALL = 0x40,  // first word of a call that replaced an occurrence
    WI_DELETED = 0x80,    // dropped from the compressed text
};
enum class WordFlag2 : uint8_t {
    WI_EXCLUDED = 0x01,      // may not be part of a moved sequence
    WI_SECOND_WORD = 0x02,   // second word of a two-word instruction
    WI_PUSH = 0x04,
    WI_POP = 0x08,
    WI_REGION_START = 0x20,  // a "$cb$" marker symbol is here
    WI_REGION_END = 0x40,    // a "$ce$" marker symbol is here
    WI_TWO_WORD = 0x80,      // first word of LDS, STS, CALL or JMP
};
enum class WordFlag3 : uint8_t {
    WI_KEEP_TARGET = 0x01,  // the absolute target must not be moved
    WI_SKIP = 0x02,         // CPSE, SBRC, SBRS, SBIC, SBIS
    WI_AFTER_SKIP = 0x04,   // the word directly after a skip
    WI_HIGH = 0x08,         // code pointer whose target lies 0x10000 words above its value
    WI_TIMED = 0x10,        // inside a timed I/O sequence, after its first write: no boundary before it
    WI_MARKED = 0x20,       // between "$cb$" and "$ce$" markers
    WI_RELOCATED = 0x40,    // the link rewrites this word after the pass: it stays in place
    WI_VIA_TRAMPOLINE = 0x80,  // an RCALL/RJMP the layout sent through a trampoline: it writes it
};
using enum WordFlag1;
using enum WordFlag2;
using enum WordFlag3;
constexpr FlagByte<WordFlag1> operator|(WordFlag1 a, WordFlag1 b) { return flagOr(a, b); }
constexpr FlagByte<WordFlag2> operator|(WordFlag2 a, WordFlag2 b) { return flagOr(a, b); }
constexpr FlagByte<WordFlag3> operator|(WordFlag3 a, WordFlag3 b) { return flagOr(a, b); }
constexpr FlagByte<WordFlag1> operator~(WordFlag1 f) { return ~FlagByte<WordFlag1>(f); }
constexpr FlagByte<WordFlag2> operator~(WordFlag2 f) { return ~FlagByte<WordFlag2>(f); }
constexpr FlagByte<WordFlag3> operator~(WordFlag3 f) { return ~FlagByte<WordFlag3>(f); }

struct WordInfo {
    FlagByte<WordFlag1> flags1;
    FlagByte<WordFlag2> flags2;
    FlagByte<WordFlag3> flags3;
    uint8_t length = 0;  // in words, on an instruction's first word; 0 on a second word
};

// Words an instruction takes, also on a second word or a word not yet decoded.
inline uint32_t instruction_step(const WordInfo& info) { return info.length ? info.length : 1; }

constexpr uint16_t RET_WORD = 0x9508;
constexpr uint16_t RETI_WORD = 0x9518;

// The closing lines of the compressor's warnings about targets outside the text.
extern const char* const TARGET_WARNING_TAIL;

// Program words seen by the Code Compressor. Offsets index the per-word arrays; addresses
// are flash word addresses. The words are either a front end's own bytes (so changing a
// word changes its image) or an array owned by the region; both are low byte first.
struct CodeRegion {
    uint32_t size = 0;
    uint32_t start_pc = 0;
    uint8_t* bytes = nullptr;
    std::vector<uint8_t> own_bytes;
    std::vector<WordInfo> records;
    std::vector<std::string> lines;       // full regions: listing text per instruction
    std::vector<int32_t> targets;         // target word address - start_pc
    std::vector<uint16_t> refs;           // full regions: how many reach this word
    std::vector<uint32_t> new_positions;  // full regions: offset in the compressed text
    // The same in the text's order, where a word entered in another copy keeps its own place:
    // the offsets where each word's share of the compressed text begins. Empty: new_positions.
    std::vector<uint32_t> extent_positions;

    CodeRegion() = default;
    CodeRegion(const CodeRegion&) = delete;  // bytes may point into own_bytes
    CodeRegion& operator=(const CodeRegion&) = delete;

    uint16_t word(uint32_t offset) const {
        return uint16_t(bytes[2 * offset] | bytes[2 * offset + 1] << 8);
    }
    void set_word(uint32_t offset, uint16_t w) {
        bytes[2 * offset] = uint8_t(w);
        bytes[2 * offset + 1] = uint8_t(w >> 8);
    }
    // Offset of a word address, or -1 when the address lies outside the region.
    int64_t offset_of(int64_t word_address) const {
        int64_t offset = word_address - int64_t(start_pc);
        return offset >= 0 && offset < int64_t(size) ? offset : -1;
    }
};

// True when a word of [s, e] is one the link rewrites after the pass.
inline bool holds_relocated(const CodeRegion& text, int32_t s, int32_t e) {
    for (int32_t i = s; i <= e; ++i)
        if (text.records[size_t(i)].flags3 & WI_RELOCATED) return true;
    return false;
}

// Whether a symbol of the text area lies at a word address, and (library set) whether the
// first one there comes from a library.
using TextSymbolQuery = std::function<bool(uint32_t word_address, bool* library)>;

// The model's settings for one pass, owned by the compressor's context.
struct InstructionModel {
    int call_size = 1;                       // words of a mini-procedure call and of a vector
    bool second_disassembly = false;         // the listing-only decoding of the compressed text
    CodeRegion* reference_region = nullptr;  // range check of CALL/JMP targets, when set
    FarTargetTable* far_targets = nullptr;   // relocation's, in the code image; none: empty
    bool targets_explained = false;          // the link checked every target: no warnings
    // A text from a relocating link knows its device: the program counter wraps at
    // linked_wrap words (its flash, a power of two of at most 4K words), or never (0),
    // whatever the text-module link's facts below say.
    bool linked = false;
    uint32_t linked_wrap = 0;
    // The text-module link's facts: its wrap option (a 4K-word program space that wraps),
    // a flash above 64 KB (far targets may lie 64K words above their field's value), a flash
    // of at most 4K words (the program counter wraps there too), and its text symbols.
    bool wrap_option = false;
    bool flash_above_64k = false;
    bool flash_within_4k_words = false;
    TextSymbolQuery text_symbol;  // none: no symbol anywhere
};

// Words at which the program counter wraps for the model, 0 when it does not: a linked
// text's flash, else 4K words under the wrap option or on a flash of at most 4K words.
uint32_t wrap_words(const InstructionModel& model);
// Makes the model one of a text from a relocating link: every target explained, and the
// program counter wrapping at wrap words (its flash; 0: never).
void set_linked(InstructionModel& model, uint32_t wrap);
// Where a relative transfer of a linked text leads, from its plain target t (word address):
// the device's, modulo its flash where the program counter wraps. The text-module link
// decodes by its wrap option and symbols instead (wrap_target).
int64_t linked_target(const InstructionModel& model, int64_t t);

struct TargetEntry {
    int32_t old_offset;
    int32_t new_offset;
};

// One entry per text word that something reaches, in ascending old offset.
struct TargetMap {
    std::vector<TargetEntry> entries;
    // Set by a lookup that found nothing while the listings were being finished; the pass
    // then gives up at its end rather than write a transfer to 0.
    mutable bool lookup_failed = false;
    // A link that checked every target expects targets outside the text: no warnings then.
    bool outside_expected = false;
    // Listings were asked for: a missing target ends the pass only after they are written.
    bool listings = false;
};

// New offset of an old text offset that something reaches; false when it has no entry.
bool map_find(const TargetMap& map, int32_t old_offset, int32_t& new_offset);
// map_find or, failing that, the "no target" message: with listings (map.listings) the pass
// goes on (0), else it gives up.
int32_t lookup_target(int32_t old_offset, const TargetMap& map);

// A region of size words at start_pc over a front end's bytes (bytes given: 2 * size of
// them) or over words of its own (bytes null). A full region also gets lines, refs and new
// positions. An empty region starts at 0.
std::unique_ptr<CodeRegion> region_new(uint32_t size, uint32_t start_pc, uint8_t* bytes, bool full);

// Call size from the first vector and the wrap size; sorts the far-target table.
void choose_call_size(InstructionModel& model, const CodeRegion& vectors);

// Records t as the target of the instruction at pc, and marks t when it lies in the region.
void set_target(CodeRegion& region, uint32_t pc, int64_t t);

// The target of a relative transfer on a device whose 4096-word program space wraps (the
// model's wrap option; its text symbols decide between the two readings).
int64_t wrap_target(const InstructionModel& model, uint16_t w, uint32_t pc, int64_t t,
                    const CodeRegion& region);

// What the classification of one instruction tells the listing.
struct InstructionFacts {
    uint32_t length = 1;
    int64_t target = 0;        // destination of a relative or long transfer
    bool placeholder = false;  // a JMP/CALL placeholder turned into RJMP/RCALL
};

// Applies the classification rules to the instruction at word address pc: flags, target,
// reference count, length; may rewrite a placeholder JMP/CALL into its one-word form.
InstructionFacts classify_instruction(const InstructionModel& model, CodeRegion& region, uint32_t pc);

// Marks in region the words that vectors and code pointers reach.
void mark_entry_targets(const InstructionModel& model, CodeRegion& vectors, CodeRegion& pointers,
                        CodeRegion& region);

// Turns CALL/JMP within the 12-bit reach into RCALL/RJMP followed by a deleted NOP.
void shorten_long_transfers(CodeRegion& text);

// The vendor's support address, from the support contact setting.
std::string support_address();
// The warnings' line that names the vendor's support address.
void contact_line();
