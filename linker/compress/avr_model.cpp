// The Code Compressor's instruction model: regions, per-instruction classification with
// targets and reference counts, call size, vector and code-pointer marks, shortening, and
// the target map. Listing texts are the disassembler's (disassembler); the encoders are in encode.
#include "linker/compress/avr_model.h"

#include <algorithm>
#include <cstdio>

#include "linker/common/avr_transfer.h"
#include "linker/common/diagnostics.h"
#include "linker/common/far_targets.h"

const char* const TARGET_WARNING_TAIL =
    "  If this is intentional, please ignore this message.\n"
    "  Otherwise, this may indicate an internal error.\n";

namespace {

// A relative transfer holds a 12-bit signed word offset, so targets 4096 words apart encode to the
// same instruction word. That is why a wrapped target can be read in two ways.
constexpr int64_t WRAP_WORDS = 4096;

// The table is asked by byte address, hence the doubled word addresses at the callers, but what it
// gives back is used as a word address. A negative result means no entry, as does a model without
// a table.
int64_t far_target(const InstructionModel& model, uint32_t address) {
    return model.far_targets ? model.far_targets->find(address) : -1;
}

// The 16-bit count saturates: a word reached more than 65535 times must not look single-use.
void add_reference(CodeRegion& region, uint32_t offset) {
    // The flag is set in every region, while the count exists only in full ones, so code working
    // on a region without refs can rely on WI_TARGET alone. The offset is not checked here;
    // callers pass one inside the region.
    region.records[offset].flags1 |= WI_TARGET;
    if (!region.refs.empty() && region.refs[offset] != UINT16_MAX) ++region.refs[offset];
}

bool is_return_word(const CodeRegion& region, int64_t offset) {
    if (offset < 0 || offset >= int64_t(region.size)) return false;  // nothing known there
    uint16_t w = region.word(uint32_t(offset));
    return w == RET_WORD || w == RETI_WORD;
}

int64_t relative_target(const InstructionModel& model, CodeRegion& region, uint32_t pc, uint16_t w) {
    const int64_t plain = int64_t(pc) + 1 + avr::relativeOffset(w);
    // A linked text wraps purely by its device's flash size. Otherwise the wrap option and the
    // symbols decide, which needs the instruction word and the region's contents.
    int64_t t = model.linked ? linked_target(model, plain) : wrap_target(model, w, pc, plain, region);
    set_target(region, pc, t);
    return t;
}

void second_word(CodeRegion& region, uint32_t offset) {
    region.records[offset].flags2 |= WI_TWO_WORD;
    // An instruction cut off by the region's end still gets its first-word flag, so WI_TWO_WORD
    // does not prove that a second word exists.
    if (offset + 1 < region.size) region.records[offset + 1].flags2 |= WI_SECOND_WORD;
}

// JMP or CALL: a placeholder left by relocation, otherwise a 22-bit absolute transfer.
InstructionFacts long_transfer(const InstructionModel& model, CodeRegion& region, uint32_t pc,
                               uint16_t w) {
    const uint32_t offset = pc - region.start_pc;
    // CALL and JMP differ in this bit: 0x940E has it set, 0x940C does not.
    const bool is_call = w & 0x0002;
    WordInfo& info = region.records[offset];
    InstructionFacts facts;
    // The second disassembly decodes a new layout, to which the table's addresses do not belong.
    // A placeholder has no second word whatever the call size, so it is always read as the
    // relative transfer it stands for; the encoders check its reach in the new layout.
    if (!model.second_disassembly) {
        // A placeholder is entered under the address of its first word, whereas a far target
        // further down is entered under its second word, the address field. The two lookups must
        // keep these different keys.
        int64_t found = far_target(model, 2 * pc);
        if (found >= 0) {
            set_target(region, pc, found);
            if (is_call) {
                info.flags1 |= WI_CALL;
                info.flags2 |= WI_EXCLUDED;
                // This writes through the region's bytes, so a front end's own image changes too.
                // The facts keep their default length of 1, so the decoder goes on with the very
                // next word.
                region.set_word(offset, avr::relativeWord(avr::RCALL, found, pc));
            } else {
                info.flags1 |= WI_JUMP | WI_BRANCH;
                region.set_word(offset, avr::relativeWord(avr::RJMP, found, pc));
            }
            facts.target = found;
            facts.placeholder = true;
            return facts;
        }
    }
    // With one-word calls a true long transfer is not expected, so one that was no placeholder is
    // reported, unless its word had already been excluded before this call.
    if (model.call_size == 1 && !(info.flags2 & WI_EXCLUDED)) {
        std::fprintf(stderr, "!Internal Error: unexpected %s instruction\n",
                     w == 0x940C ? "JMP" : "CALL");
        internalCheck("0", __FILE__, __LINE__);
    }
    // A transfer on the region's last word has no second word to read; 0 stands in for it rather
    // than reading past the bytes.
    const uint16_t next = offset + 1 < region.size ? region.word(offset + 1) : 0;
    const int64_t k = avr::longTarget(w, next);
    int64_t t = k;
    if (model.flash_above_64k && !model.second_disassembly) {
        int64_t found = far_target(model, 2 * (pc + 1));
        if (found >= 0) {
            // The 16-bit field lacks the upper part of the address, so the table may differ from
            // it by exactly 64K words: a field of 0x0123 goes with a table entry of 0x10123.
            if (found != k + 0x10000) internalCheck("target == k + 0x10000", __FILE__, __LINE__);
            t = found;
        }
    }
    // The region being decoded need not be the one the transfer leads into, so the range check
    // uses the reference region when there is one. The target itself is still recorded relative to
    // the decoded region.
    const CodeRegion& text = model.reference_region ? *model.reference_region : region;
    // Either way the target is pinned with WI_KEEP_TARGET, which also stops shortening; an
    // explained target merely skips the warning.
    if ((t < int64_t(text.start_pc) || t >= int64_t(text.start_pc) + text.size) && model.targets_explained) {
        info.flags3 |= WI_KEEP_TARGET;
    } else if (t < int64_t(text.start_pc) || t >= int64_t(text.start_pc) + text.size) {
        std::fprintf(stderr,
                     "warning: %s outside of text area detected. Target is %#x (Byte address "
                     "%#x).\n%s",
                     is_call ? "CALL" : "JMP", unsigned(t), unsigned(2 * t), TARGET_WARNING_TAIL);
        std::fprintf(stderr, "  Please contact %s\n", support_address().c_str());
        std::fprintf(stderr, "  pc %x k is %x start %x size is %x\n", pc, unsigned(t),
                     text.start_pc, text.size);
        info.flags3 |= WI_KEEP_TARGET;
    }
    set_target(region, pc, t);
    info.flags1 |= is_call ? WI_CALL : WI_JUMP;
    second_word(region, offset);
    facts.length = 2;
    facts.target = t;
    return facts;
}

}  // namespace

void contact_line() {
    std::fprintf(stderr, "  Please contact Brackwater support %s.\n", support_address().c_str());
}

std::string support_address() {
    // The setting holds the vendor's name in double quotes, then the address.
    const std::string& contact = diag.support_contact;
    size_t start = 0;
    if (!contact.empty() && contact[0] == '"') {
        size_t close = contact.find('"', 1);
        // A quoted name is skipped together with the spaces behind it. A quote that is never
        // closed uses up the whole setting, giving an empty address; a setting without a leading
        // quote is returned unchanged.
        start = close == std::string::npos ? contact.size() : close + 1;
        while (start < contact.size() && contact[start] == ' ') ++start;
    }
    return contact.substr(start);
}

std::unique_ptr<CodeRegion> region_new(uint32_t size, uint32_t start_pc, uint8_t* bytes, bool full) {
    auto region = std::make_unique<CodeRegion>();
    // Callers get a region even for no words, never a null pointer, but its bytes are null and
    // start_pc stays 0 whatever was passed.
    if (size == 0) return region;
    region->size = size;
    region->start_pc = start_pc;
    region->records.resize(size);
    if (bytes) {
        // The region only borrows these bytes, so they must outlive it.
        region->bytes = bytes;
    } else {
        region->own_bytes.resize(2 * size_t(size));
        // The pointer stays valid only while own_bytes keeps its storage, so own_bytes must not be
        // resized after this.
        region->bytes = region->own_bytes.data();
    }
    region->targets.resize(size);
    if (full) {
        region->lines.resize(size);
        region->refs.resize(size);
        region->new_positions.resize(size);
    }
    return region;
}

void choose_call_size(InstructionModel& model, const CodeRegion& vectors) {
    // A first vector of 0x940C (JMP) has the top digit 9 and gives two-word calls; an RJMP such as
    // 0xC010 has C and gives one-word calls. Without vectors the size is 1 as well.
    bool first_is_jmp = vectors.size > 0 && (vectors.word(0) & 0xF000) == 0x9000;
    model.call_size = model.wrap_option || !first_is_jmp ? 1 : 2;
    if (model.far_targets) model.far_targets->sort();
}

bool map_find(const TargetMap& map, int32_t old_offset, int32_t& new_offset) {
    // The binary search needs entries in ascending old offset. On a miss new_offset is left as the
    // caller set it.
    auto it = std::lower_bound(map.entries.begin(), map.entries.end(), old_offset,
                               [](const TargetEntry& e, int32_t v) { return e.old_offset < v; });
    if (it == map.entries.end() || it->old_offset != old_offset) return false;
    new_offset = it->new_offset;
    return true;
}

int32_t lookup_target(int32_t old_offset, const TargetMap& map) {
    int32_t new_offset = 0;
    if (map_find(map, old_offset, new_offset)) return new_offset;
    std::fprintf(stderr, "Internal Error - no target at %#x.\n", unsigned(old_offset));
    // With listings asked for, the pass goes on so that they are complete, but a text with
    // a transfer to 0 in it must never reach the image: the pass gives up at its end.
    map.lookup_failed = true;
    if (map.listings) return 0;
    throw CompressorAbort{};
}

void set_target(CodeRegion& region, uint32_t pc, int64_t t) {
    const uint32_t offset = pc - region.start_pc;
    // The subtraction is unsigned, so a pc before the region wraps to a huge offset and is caught
    // by this same test.
    if (offset >= region.size) internalCheck("pc - start_pc < size", __FILE__, __LINE__);
    // The offset is signed and kept even for targets outside the region: with a start of 0x100, a
    // target of 0x80 is stored as -0x80. Only a target inside is also marked and counted, so each
    // call for an instruction adds one reference.
    region.targets[offset] = int32_t(t - region.start_pc);
    int64_t reached = region.offset_of(t);
    if (reached >= 0) add_reference(region, uint32_t(reached));
}

// Takes the plain target t and weighs it against r, 4096 words lower. For example, an RCALL at
// 0xFF0 with offset 0x20 gives t = 0x1011 and r = 0x011. Symbols are asked first, then a return
// word just before a candidate, which suggests that a routine begins there.
int64_t wrap_target(const InstructionModel& model, uint16_t w, uint32_t pc, int64_t t,
                    const CodeRegion& region) {
    if (!model.wrap_option) return t;
    // A transfer backwards past address 0 comes out at the top of the program space: -3 becomes
    // 4093.
    if (t < 0) return t + WRAP_WORDS;
    if (t < int64_t(pc) || t < WRAP_WORDS) return t;
    const int64_t r = t - WRAP_WORDS;
    // The lower reading would fall before this region, so only the plain one is left.
    if (r < int64_t(region.start_pc)) return t;
    const auto symbol_at = [&](int64_t a, bool* library) {
        return model.text_symbol && model.text_symbol(uint32_t(a), library);
    };
    bool library = false;
    if (symbol_at(t, &library)) {
        // Symbols at both addresses would leave the choice open; this is accepted only where the
        // first symbol at t comes from a library, and t then wins.
        if (!library && symbol_at(r, nullptr))
            internalCheck("!isTextAreaSymbol(target - 0x1000, 0)", __FILE__, __LINE__);
        return t;
    }
    if (symbol_at(r, nullptr)) return r;
    const int64_t start = region.start_pc;
    if (is_return_word(region, t - start - 1)) return t;
    if (is_return_word(region, r - start - 1)) return r;
    // With no evidence for either reading an RJMP quietly keeps its plain target; an RCALL does
    // the same, but with a warning.
    if (avr::isRjmp(w)) return t;
    std::fputs("warning: probable internal error with Code Compressor, RCALL with unexpected "
               "target.\n",
               stderr);
    std::fprintf(stderr, "  Please contact %s\n", support_address().c_str());
    std::fprintf(stderr, "  pc %x target is %x start %x\n", pc, unsigned(t), region.start_pc);
    return t;
}

// Flags are only added and references only counted up, so classifying the same word twice over the
// same records would count its target twice. The region must be decoded from instruction starts,
// stepping by the returned length, or second words would be taken for instructions.
InstructionFacts classify_instruction(const InstructionModel& model, CodeRegion& region, uint32_t pc) {
    const uint32_t offset = pc - region.start_pc;
    if (offset >= region.size) internalCheck("pc - start_pc < size", __FILE__, __LINE__);
    const uint16_t w = region.word(offset);
    WordInfo& info = region.records[offset];
    InstructionFacts facts;
    auto skip = [&] {
        info.flags3 |= WI_SKIP;
        if (offset + 1 < region.size) region.records[offset + 1].flags3 |= WI_AFTER_SKIP;
    };

    if (avr::isRjmp(w)) {
        facts.target = relative_target(model, region, pc, w);
        info.flags1 |= WI_JUMP | WI_BRANCH;
    } else if (avr::isRcall(w)) {
        facts.target = relative_target(model, region, pc, w);
        info.flags1 |= WI_CALL;
        info.flags2 |= WI_EXCLUDED;
    } else if (avr::isBranch(w)) {
        facts.target = int64_t(pc) + 1 + avr::branchOffset(w);
        set_target(region, pc, facts.target);
        info.flags1 |= WI_BRANCH;
    } else if ((w & 0xFC00) == 0x1000) {
        skip();
    } else if ((w & 0xFE08) == 0xFC00 || (w & 0xFE08) == 0xFE00) {
        skip();
    } else if ((w & 0xFF00) == 0x9900 || (w & 0xFF00) == 0x9B00) {
        skip();
    } else if ((w & 0xFE0F) == 0x920F) {
        info.flags2 |= WI_PUSH;
    } else if ((w & 0xFE0F) == 0x900F) {
        info.flags2 |= WI_POP;
    } else if ((w & 0xFE0F) == 0x9000 || (w & 0xFE0F) == 0x9200) {
        second_word(region, offset);
        facts.length = 2;
    } else if (avr::isLongTransfer(w)) {
        facts = long_transfer(model, region, pc, w);
    } else if ((w & 0xFF0F) == 0x9409) {
        // IJMP and EIJMP take their destination from a register, so no target or jump flag can be
        // recorded for them.
        info.flags2 |= WI_EXCLUDED;
    } else if ((w & 0xFF9F) == 0x9508 || (w & 0xFF9F) == 0x9518) {
        info.flags1 |= WI_RETURN;
        info.flags2 |= WI_EXCLUDED;
    }
    // Set on first words only; a second word keeps length 0, by which instruction_step takes it as
    // one word.
    info.length = uint8_t(facts.length);
    return facts;
}

void mark_entry_targets(const InstructionModel& model, CodeRegion& vectors, CodeRegion& pointers,
                        CodeRegion& region) {
    // The word just past the region has nothing to mark, so it counts as outside too.
    auto outside = [&](int64_t t) { return region.offset_of(t) < 0; };

    for (uint32_t i = 0; i < vectors.size;) {
        WordInfo& info = vectors.records[i];
        const uint32_t step = instruction_step(info);
        // Only vectors decoded as RJMP or JMP lead into the text here; anything else in the table
        // is stepped over.
        if (!(info.flags3 & WI_KEEP_TARGET) && (info.flags1 & WI_JUMP)) {
            // Targets are stored relative to their own region, so this one is made absolute with
            // the vectors' start before it is related to the text.
            int64_t t = int64_t(vectors.targets[i]) + vectors.start_pc;
            if (outside(t)) {
                std::fprintf(stderr,
                             "Warning - interrupt vector target outside of the text area.\n%s",
                             TARGET_WARNING_TAIL);
                contact_line();
                std::fprintf(stderr, "    vector %d start %#x size %d target %#x start %#x size %d\n",
                             int(i), vectors.start_pc, int(vectors.size), unsigned(t),
                             region.start_pc, int(region.size));
                info.flags3 |= WI_KEEP_TARGET;
            } else {
                add_reference(region, uint32_t(t - region.start_pc));
            }
        }
        i += step;
    }

    // Each entry is a bare word address rather than an instruction, so the walk goes word by word
    // and takes the value itself as the target.
    for (uint32_t i = 0; i < pointers.size; ++i) {
        WordInfo& info = pointers.records[i];
        if (info.flags3 & WI_KEEP_TARGET) continue;
        int64_t t = pointers.word(i);
        // Once made high (a first marking), the entry's own value no longer matches the
        // table, which belongs to the first layout.
        if (info.flags3 & WI_HIGH) {
            t += 0x10000;
        } else if (outside(t) && model.flash_above_64k) {
            int64_t found = far_target(model, 2 * (pointers.start_pc + i));
            if (found >= 0) {
                // An entry of 0x0200 is raised only if the table confirms 0x10200; WI_HIGH then
                // remembers this for later markings.
                if (t + 0x10000 != found)
                    internalCheck("pc + 0x10000 == newpc", __FILE__, __LINE__);
                t += 0x10000;
                info.flags3 |= WI_HIGH;
            }
        }
        if (outside(t)) {
            std::fprintf(stderr,
                         "Warning - indirect function target outside of the text area.\n%s",
                         TARGET_WARNING_TAIL);
            contact_line();
            std::fprintf(stderr, "  [index %d size %#x pc %#x text start %#x size %#x].\n", int(i),
                         pointers.size, unsigned(t), region.start_pc, region.size);
            // The mark keeps a later marking from warning about the same entry again.
            info.flags3 |= WI_KEEP_TARGET;
            continue;
        }
        add_reference(region, uint32_t(t - region.start_pc));
    }
}

void shorten_long_transfers(CodeRegion& text) {
    for (uint32_t i = 0; i < text.size;) {
        WordInfo& info = text.records[i];
        const uint32_t step = instruction_step(info);
        const bool transfer = (info.flags1 & (WI_CALL | WI_JUMP)) && (info.flags2 & WI_TWO_WORD);
        // A target just past the text has no word in the target map; the encoders could not
        // place a relative transfer there, so such a CALL/JMP keeps its absolute form.
        const int64_t t = int64_t(text.targets[i]) + text.start_pc;
        if ((info.flags2 & WI_EXCLUDED) || (info.flags3 & WI_KEEP_TARGET) || !transfer ||
            i + 1 >= text.size || text.offset_of(t) < 0) {
            i += step;
            continue;
        }
        // Both values are offsets from the text's start, so the start cancels out. At offset 10, a
        // target of 2058 gives 2047 and still fits, while 2059 gives 2048 and does not.
        const int64_t d = int64_t(text.targets[i]) - i - 1;
        const bool is_call = bool(info.flags1 & WI_CALL);
        if (d < -2048 || d > 2047) {
            // A JMP out of reach is barred from moved sequences, while a CALL out of reach stays
            // eligible.
            if (!is_call) info.flags2 |= WI_EXCLUDED;
            i += step;
            continue;
        }
        // After skip is kept too: the RJMP/RCALL still follows the skip instruction.
        const WordInfo kept{info.flags1 & WI_TARGET, {}, info.flags3 & WI_AFTER_SKIP, 1};
        // Rebuilding the record drops the two-word flag and sets length 1. The step was taken
        // beforehand and is still 2, so the loop passes over the word deleted below.
        info = kept;
        if (is_call) {
            info.flags1 |= WI_CALL;
            info.flags2 |= WI_EXCLUDED;
            text.set_word(i, avr::relativeWord(avr::RCALL, text.targets[i], i));
        } else {
            info.flags1 |= WI_JUMP | WI_BRANCH;
            text.set_word(i, avr::relativeWord(avr::RJMP, text.targets[i], i));
        }
        // The freed word stays in place as a deleted NOP, so offsets, targets and reference counts
        // of the text remain valid; this function does not shrink the text.
        text.records[i + 1] = WordInfo{WI_DELETED, {}, {}, 1};
        text.set_word(i + 1, 0x0000);
        i += step;
    }
}

// ---- the wrap of a linked text ----

void set_linked(InstructionModel& model, uint32_t wrap) {
    model.targets_explained = true;
    model.linked = true;
    model.linked_wrap = wrap;
}

int64_t linked_target(const InstructionModel& model, int64_t t) { return avr::wrapAddress(t, model.linked_wrap); }

uint32_t wrap_words(const InstructionModel& model) {
    // A linked text's own setting wins even when it is 0, so the wrap option and flash size below
    // cannot bring a wrap back.
    if (model.linked) return model.linked_wrap;
    return model.wrap_option || model.flash_within_4k_words ? uint32_t(WRAP_WORDS) : 0;
}
