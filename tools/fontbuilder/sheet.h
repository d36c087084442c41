// A PNG contact sheet of the composed KS X 1001 syllables beside Unifont's.
#pragma once

#include "jamo.h"

#include <string>

// 2,350 pairs in code order, 25 a row: the composed glyph in black, with
// its stray pixels in red and its missing ones in pink, and Unifont's in blue.
bool writeContactSheet(const std::string& path, const JamoFont& font, const std::vector<Syllable>& syllables);
