// How well the composed syllables read: each is compared with Unifont's
// glyphs of all 11,172 modern syllables.
#pragma once

#include "jamo.h"

#include <array>
#include <vector>

// A composed syllable that does not read as itself: Unifont's glyph of
// `readsAs` is as near as (tie) or nearer than its own.
struct Misread {
    int syllable;   // 0-11171 from U+AC00
    int readsAs;    // the nearest other syllable
    int own, other; // pixels off its own glyph and off that one's
};

struct Figures {
    int ksTotal = 0, ksReads = 0, ksMisread = 0, ksTied = 0;
    int allTotal = 0, allReads = 0;
    int ksExact = 0;
    int ksWorst = 0, ksWorstSyllable = -1;
    std::vector<Misread> ksMisses;   // in code order
};

// Finds the nearest Unifont syllable glyph to a composed glyph.
class SyllableReader {
public:
    explicit SyllableReader(const std::vector<Syllable>& syllables);
    // True when Unifont's glyph of syllable `self` (0-11171) is strictly the
    // nearest to `g`; otherwise `miss` says what it reads as.
    bool readsAsItself(const Glyph16& g, int self, Misread* miss) const;

private:
    using Packed = std::array<uint64_t, 4>;
    static Packed pack(const Glyph16& g);
    std::vector<Packed> glyphs_;   // by syllable number
    std::vector<Packed> sorted_;   // sorted by pixel count
    std::vector<int> number_;      // their syllable numbers
    std::vector<int> weight_;      // their pixel counts
    // Per syllable, the others within kRadius pixels of its glyph, nearest
    // first: a glyph g with d(g, own) = k can only be as near to another
    // whose glyph is within 2k of its own.
    static constexpr int kRadius = 40;
    struct Neighbour {
        int distance, number;
    };
    std::vector<std::vector<Neighbour>> neighbours_;
};

Figures figures(const JamoFont& font, const std::vector<Syllable>& syllables, const SyllableReader& reader);

// The KS X 1001 syllables of one vowel, with or without a final, that are
// not exactly as Unifont draws them: where the shared pieces conflict.
struct VowelGroup {
    int medial = 0;        // 1-21
    bool final = false;
    int total = 0, inexact = 0, pixelsOff = 0;   // pixelsOff summed over the inexact
};
// The groups with an inexact syllable, by vowel, then without a final first.
std::vector<VowelGroup> inexactByVowel(const JamoFont& font, const std::vector<Syllable>& syllables);
// The vowel of medial index 1-21 as UTF-8.
std::string vowelText(int medial);

// U+AC00 + syllable as UTF-8.
std::string syllableText(int syllable);
