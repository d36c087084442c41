// Search over the pixels of all pieces at once: flips single pixels and
// moves whole strokes while that lowers one integer cost over all 11,172
// syllables, evaluated exactly and incrementally. Deterministic.
#pragma once

#include "jamo.h"

// The most pixels a KS X 1001 syllable may differ from Unifont's.
constexpr int kWorstAllowed = 24;

struct OptimiseStats {
    int passes = 0, moves = 0;
};

OptimiseStats optimiseJamo(JamoFont& font, const std::vector<Syllable>& syllables, int maxPasses);
