// The layout of the jamo font block and the order of the modern syllables.
//
// The block holds the pieces of the 8x4x4 layout one after another: the 8
// initial sets of the 19 initials, then the 4 medial sets of the 21 vowels,
// then the 4 final sets of the 27 finals, each set in jamo order (jamo
// index 1 first). The syllables run from U+AC00 by initial, then vowel,
// then final (final 0 = none).
#pragma once

constexpr int kInitialCount = 19, kMedialCount = 21, kFinalCount = 27;
constexpr int kInitialSets = 8, kMedialSets = 4, kFinalSets = 4;

constexpr int kFirstMedialPiece = kInitialSets * kInitialCount;
constexpr int kFirstFinalPiece = kFirstMedialPiece + kMedialSets * kMedialCount;
constexpr int kPieces = kFirstFinalPiece + kFinalSets * kFinalCount;

constexpr int kSyllables = kInitialCount * kMedialCount * (kFinalCount + 1);

enum class JamoKind { initial, medial, final };

// One piece: its kind, its set and the jamo index (from 1) it draws.
struct Piece {
    JamoKind kind;
    int set, jamo;
    bool operator==(const Piece&) const = default;
};

// The piece's place in the font block.
constexpr int pieceNumber(const Piece& p) {
    switch (p.kind) {
    case JamoKind::initial: return p.set * kInitialCount + p.jamo - 1;
    case JamoKind::medial: return kFirstMedialPiece + p.set * kMedialCount + p.jamo - 1;
    case JamoKind::final: break;
    }
    return kFirstFinalPiece + p.set * kFinalCount + p.jamo - 1;
}

// The piece at place n (0 to kPieces - 1) of the font block.
constexpr Piece pieceAt(int n) {
    if (n < kFirstMedialPiece) return {JamoKind::initial, n / kInitialCount, n % kInitialCount + 1};
    if (n < kFirstFinalPiece) {
        int k = n - kFirstMedialPiece;
        return {JamoKind::medial, k / kMedialCount, k % kMedialCount + 1};
    }
    int k = n - kFirstFinalPiece;
    return {JamoKind::final, k / kFinalCount, k % kFinalCount + 1};
}

// A syllable's jamo indices: initial 1-19, medial 1-21, final 0-27.
struct SyllableJamo {
    int initial, medial, final;
};

// The syllable's number, 0 to kSyllables - 1 from U+AC00.
constexpr int syllableNumber(int initial, int medial, int final) {
    return ((initial - 1) * kMedialCount + medial - 1) * (kFinalCount + 1) + final;
}

constexpr SyllableJamo syllableJamo(int n) {
    return {n / (kMedialCount * (kFinalCount + 1)) + 1, n / (kFinalCount + 1) % kMedialCount + 1, n % (kFinalCount + 1)};
}
