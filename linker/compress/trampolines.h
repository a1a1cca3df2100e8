// Where the strong mode may put a trampoline (a JMP to a mini procedure or kept copy, entered
// by RCALL/RJMP from places a one-word transfer cannot reach the target from), and which
// trampolines pay: the placement of far targets' stand-ins between functions.
#pragma once
#include <cstdint>
#include <vector>

#include "linker/compress/avr_model.h"

// The distance in words, in the layout a trampoline is chosen in, between it and a place it
// serves: what an RCALL reaches less a margin for the trampolines laid between them later.
// Which margin serves a program best is not known beforehand: the later passes are tried with
// each (the smallest result kept).
constexpr int64_t TRAMPOLINE_REACH = 2000;
constexpr int64_t TRAMPOLINE_MARGINS[] = {TRAMPOLINE_REACH, 2040};

// The words of the text before which code may be put that nothing falls into: the word after
// an RET, RETI, JMP, RJMP, IJMP or EIJMP that no skip steps over, where neither belongs to a
// place that changes (claimed), a marked or kept-whole range, or a timed sequence. Ascending.
std::vector<uint32_t> trampoline_places(const CodeRegion& text, const std::vector<uint8_t>& claimed);

struct FarPlace {
    int64_t position;      // of its transfer in the current layout
    uint32_t target;       // which target it transfers to (a key)
    int32_t segment = -1;  // the place whose function holds it, if any
};
struct ChosenTrampoline {
    uint32_t place;   // index into the places given
    uint32_t target;  // key
    std::vector<uint32_t> served;  // indexes into the far places given
};

// Per target, in position order, for the first far place not yet served: of the places within
// reach, the one that serves the most of the target's far places within its reach, more than
// `worth` of them, where its function can bear it: the words it already shrank (budget) and
// the served places in it, one word each, pay the trampoline's two. place_positions are the
// places' positions in the current layout (ascending); budgets one per place.
std::vector<ChosenTrampoline> choose_trampolines(const std::vector<FarPlace>& far,
                                                 const std::vector<int64_t>& place_positions,
                                                 const std::vector<int64_t>& budgets, uint32_t worth,
                                                 int64_t reach = TRAMPOLINE_REACH);
