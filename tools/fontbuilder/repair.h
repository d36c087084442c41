// Pixel by pixel mending of a fitted jamo font where a composed KS X 1001
// syllable does not read as itself or strays too far from Unifont's.
#pragma once

#include "jamo.h"
#include "quality.h"

// The most pixels a KS X 1001 syllable may differ from Unifont's.
constexpr int kWorstAllowed = 24;

// Flips single pixels of the pieces of such syllables while that lowers, in
// this order of weight, how far those syllables are from reading as
// themselves, the number of other syllables that do not, and the pixels off
// Unifont. Returns the number of pixels flipped.
int repairJamo(JamoFont& font, const std::vector<Syllable>& syllables, const SyllableReader& reader, int maxRounds);
