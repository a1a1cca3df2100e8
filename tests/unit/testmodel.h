// The instruction model the compressor's unit tests decode with, over a far-target table of
// their own (the compressor's context owns both in a link).
#pragma once
#include "linker/lkimage.h"
#include "linker/optavr.h"

inline FarTargetTable far_targets;
inline InstructionModel model;

// A fresh model over the test far-target table, which starts empty.
inline void resetModel() {
    far_targets.entries.clear();
    model = InstructionModel{};
    model.far_targets = &far_targets;
}
