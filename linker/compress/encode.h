// Instruction words of the compressed layout: calls, jumps and branches re-encoded for their
// new places, the calls of mini procedures, and the vectors and code pointers retargeted.
#pragma once
#include <cstdint>

#include "linker/compress/avr_model.h"

// RCALL/RJMP at text offset `offset`, for its new position.
void encode_relative(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map);
// CALL/JMP at text offset `offset`: out[0] and out[1].
void encode_absolute(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map);
// Conditional branch at text offset `offset`.
void encode_branch(uint16_t* out, const CodeRegion& text, uint32_t offset, const TargetMap& map);
// CALL at offset b of the mini procedures; its target is a text offset.
void encode_call_in_mini(uint16_t* out, const CodeRegion& miniprocs, uint32_t b,
                         const TargetMap& map, const CodeRegion& text);
// The call that replaces an occurrence: RCALL or CALL by the call size; returns its length.
uint32_t encode_mini_call(uint16_t* out, uint32_t pc, uint32_t m, int call_size);
// Vectors and code pointers to the new places of their targets, in the image.
void retarget_entries(CodeRegion& vectors, CodeRegion& pointers, const CodeRegion& compressed,
                      const TargetMap& map);
