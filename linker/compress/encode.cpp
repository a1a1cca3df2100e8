// Encoders of the compressed layout. Every relative field is masked, never range-checked:
// within the text distances only shrink. Absolute forms carry the whole 22-bit address, so
// code above 64 K words keeps the upper bits of its targets.
#include "linker/compress/encode.h"

#include <cstdio>

#include "linker/common/avr_transfer.h"

namespace {

// The word just past the text has no entry in the target map: what lies there keeps its
// address, so it is treated as outside like any other address beyond the text.
bool outside_text(const CodeRegion& text, int64_t t) { return t < 0 || t >= int64_t(text.size); }

void outside_warning(const TargetMap& map, const char* kind, int64_t address, uint32_t offset) {
    if (map.outside_expected) return;
    std::fprintf(stderr, "!W warning: %s target %#x at pc %#x is outside of the text area.\n%s",
                 kind, unsigned(address), offset, TARGET_WARNING_TAIL);
    contact_line();
}

}  // namespace

void encode_relative(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map) {
    const WordInfo& info = text.records[offset];
    const int64_t np = text.new_positions[offset];
    int64_t t = text.targets[offset];
    if (outside_text(text, t))
        outside_warning(map, "RCALL/RJMP", t + text.start_pc, offset);
    else
        t = lookup_target(int32_t(t), map);
    if (map.listings && t == 0)
        std::fprintf(stderr, "OLD PC %X NEW PC %X\n", unsigned(offset + text.start_pc),
                     unsigned(np + text.start_pc));
    out[0] = avr::relativeWord((info.flags1 & WI_CALL) ? avr::RCALL : avr::RJMP, t, np);
}

void encode_absolute(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map) {
    const WordInfo& info = text.records[offset];
    int64_t t = text.targets[offset];
    const bool kept = (info.flags3 & WI_KEEP_TARGET) || outside_text(text, t);
    if (!(info.flags3 & WI_KEEP_TARGET) && kept) outside_warning(map, "CALL/JMP", t + text.start_pc, offset);
    if (!kept) t = lookup_target(int32_t(t), map);
    const uint32_t address = uint32_t(t + text.start_pc);
    out[0] = kept ? text.word(offset) : avr::withHighAddress(text.word(offset), address);
    out[1] = uint16_t(address);
}

void encode_branch(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map) {
    const int64_t np = text.new_positions[offset];
    int64_t t = text.targets[offset];
    // A branch out of the text (the text's first words reaching back) keeps its address
    // while the 7-bit field still reaches it; forward past the text the distance grows.
    const bool kept = outside_text(text, t) && t - np - 1 >= -64 && t - np - 1 <= 63;
    if (!kept) t = lookup_target(int32_t(t), map);
    out[0] = avr::branchWord(text.word(offset), t - np - 1);
}

void encode_call_in_mini(uint16_t* out, const CodeRegion& miniprocs, uint32_t b,
                         const TargetMap& map, const CodeRegion& text) {
    int64_t t = miniprocs.targets[b];
    const bool kept = (miniprocs.records[b].flags3 & WI_KEEP_TARGET) || outside_text(text, t);
    if (!kept) t = lookup_target(int32_t(t), map);
    const uint32_t address = uint32_t(t + text.start_pc);
    out[0] = kept ? miniprocs.word(b) : avr::withHighAddress(miniprocs.word(b), address);
    out[1] = uint16_t(address);
}

uint32_t encode_mini_call(uint16_t* out, uint32_t pc, uint32_t m, int call_size) {
    if (call_size == 2) {
        out[0] = avr::withHighAddress(avr::CALL, m);
        out[1] = uint16_t(m);
        return 2;
    }
    out[0] = avr::relativeWord(avr::RCALL, m, pc);
    return 1;
}

void retarget_entries(CodeRegion& vectors, CodeRegion& pointers, const CodeRegion& compressed,
                      const TargetMap& map) {
    const int64_t new_start = compressed.start_pc;
    // Each vector keeps its own form, so a table mixing JMP and RJMP stays intact.
    for (uint32_t i = 0; i < vectors.size;) {
        const WordInfo& info = vectors.records[i];
        const uint32_t step = instruction_step(info);
        if (!(info.flags3 & WI_KEEP_TARGET) && (info.flags1 & WI_JUMP)) {
            const int64_t old = int64_t(vectors.targets[i]) + vectors.start_pc;
            const int64_t a = lookup_target(int32_t(old - new_start), map) + new_start;
            vectors.targets[i] = int32_t(a - vectors.start_pc);
            if ((info.flags2 & WI_TWO_WORD) && i + 1 < vectors.size) {
                vectors.set_word(i, avr::withHighAddress(vectors.word(i), uint32_t(a)));
                vectors.set_word(i + 1, uint16_t(a));
            } else {
                vectors.set_word(i, avr::relativeWord(avr::RJMP, a, int64_t(vectors.start_pc) + i));
            }
        }
        i += step;
    }
    for (uint32_t i = 0; i < pointers.size; ++i) {
        const WordInfo& info = pointers.records[i];
        if (info.flags3 & WI_KEEP_TARGET) continue;
        int64_t t = pointers.word(i);
        if (info.flags3 & WI_HIGH) t += 0x10000;
        const int64_t b = lookup_target(int32_t(t - new_start), map) + new_start;
        pointers.set_word(i, uint16_t(b));
    }
}
