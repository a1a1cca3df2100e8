// The instruction model the compressor's unit tests decode with, over a far-target table of
// their own (a pass builds its model from its input in a link).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "linker/common/far_targets.h"
#include "linker/compress/avr_model.h"
#include "linker/compress/compressor.h"
#include "linker/compress/disassembler.h"
#include "linker/text/link.h"

inline FarTargetTable far_targets;
inline InstructionModel model;

// A fresh model over the test far-target table, which starts empty.
inline void resetModel() {
    far_targets.entries.clear();
    model = InstructionModel{};
    model.far_targets = &far_targets;
}

// The compressor's pieces tested on a fresh model with one-word calls (and a fresh text link
// state for the tests that link).
class CompressorTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLinkState();
        resetModel();
        model.call_size = 1;
    }
    void TearDown() override {
        resetModel();
    }
    // The words at word 0x100, classified as the first disassembly classifies them.
    static std::unique_ptr<CodeRegion> classified_text(const std::vector<uint16_t>& words) {
        auto text = region_new(uint32_t(words.size()), 0x100, nullptr, true);
        for (uint32_t i = 0; i < words.size(); ++i) text->set_word(i, words[i]);
        writeListing(model, *text, nullptr);
        return text;
    }
};
