// Where the strong mode may put a trampoline (a JMP to a mini procedure or kept copy, entered
// by RCALL/RJMP from places a one-word transfer cannot reach the target from), and which
// trampolines pay: the placement of far targets' stand-ins between functions.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/compress/avr_model.h"

// The distance in words, in the layout a trampoline is chosen in, between it and a place it
// serves: what an RCALL reaches less a margin for the trampolines laid between them later.
constexpr int64_t TRAMPOLINE_REACH = 2000;

// The words of the text before which code may be put that nothing falls into: the word after
// an RET, RETI, JMP, RJMP, IJMP or EIJMP that no skip steps over, where neither belongs to a
// place that changes (claimed), a marked or kept-whole range, or a timed sequence. Ascending.
std::vector<uint32_t> trampoline_places(const CodeRegion& text, const std::vector<uint8_t>& claimed);

struct FarPlace {
    int64_t position;  // of its transfer in the current layout
    uint32_t target;   // which target it transfers to (a key)
};
struct ChosenTrampoline {
    uint32_t place;   // index into the places given
    uint32_t target;  // key
    std::vector<uint32_t> served;  // indexes into the far places given
};

// Greedily per target, in position order: the trampoline at the last place within reach
// after the first place not yet served, kept when it serves more than `worth` places.
// place_positions are the places' positions in the current layout (ascending).
std::vector<ChosenTrampoline> choose_trampolines(const std::vector<FarPlace>& far,
                                                 const std::vector<int64_t>& place_positions,
                                                 uint32_t worth, int64_t reach = TRAMPOLINE_REACH);
