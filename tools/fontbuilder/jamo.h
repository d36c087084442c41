// Jamo pieces of the 8x4x4 layout, fitted to Unifont's precomposed syllables.
#pragma once

#include "glyph.h"
#include "layout.h"

// The set-choice tables of the 8x4x4 layout: [has final][jamo index].
extern const uint8_t kInitialSet[2][22];   // by medial index
extern const uint8_t kMedialSet[2][22];    // by initial index
extern const uint8_t kFinalSet[2][22];     // by medial index

struct JamoFont {
    Glyph16 initial[kInitialSets][kInitialCount + 1];   // [set][initial 1-19]
    Glyph16 medial[kMedialSets][kMedialCount + 1];      // [set][medial 1-21]
    Glyph16 final[kFinalSets][kFinalCount + 1];         // [set][final 1-27]
};

Glyph16& pieceGlyph(JamoFont& font, const Piece& p);
const Glyph16& pieceGlyph(const JamoFont& font, const Piece& p);

struct Syllable {
    int initial, medial, final;   // jamo indices, final 0 = none
    bool ks;                      // one of the 2,350 of KS X 1001
    Glyph16 glyph;                // Unifont's precomposed glyph
};

// The 11,172 modern syllables U+AC00-U+D7A3 with Unifont's glyphs, in
// syllable order; those Unifont lacks are left out.
std::vector<Syllable> hangulSyllables(const Unifont& font);

// Fits the pieces: a first estimate from the pixels common to the syllables
// of each piece, then refined piece by piece by majority until nothing
// changes. This is only the start of the search (optimise.h): a majority
// piece takes up strokes its partners leave clear, which makes syllables
// misread.
// `ksWeight` is the weight of a KS X 1001 syllable against 1 for the rest.
JamoFont fitJamo(const std::vector<Syllable>& syllables, int ksWeight, int& rounds);

Glyph16 compose(const JamoFont& font, int initial, int medial, int final);

struct Quality {
    int total = 0, exact = 0, within4 = 0;
};
Quality measure(const JamoFont& font, const std::vector<Syllable>& syllables, bool ksOnly);
