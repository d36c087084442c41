// Search over the pixels of all pieces at once: flips single pixels and
// moves whole strokes while that lowers one integer cost over all 11,172
// syllables, evaluated exactly and incrementally. Deterministic.
#pragma once

#include "jamo.h"

// The most pixels a KS X 1001 syllable that the search fits may differ
// from Unifont's (the drawn compound vowels with a final, left out of the
// search, go farther: their initial and vowel sit at one place for all).
constexpr int kWorstAllowed = 24;

struct OptimiseStats {
    int passes = 0, moves = 0;
};

// Pieces marked in `fixed` (by piece number, the order of the font block)
// stay as they are; the syllables that use a piece marked in `leftOut` are
// left out of the cost: they are drawn, not fitted.
OptimiseStats optimiseJamo(JamoFont& font, const std::vector<Syllable>& syllables, const std::vector<bool>& fixed,
                           const std::vector<bool>& leftOut, int maxPasses);
