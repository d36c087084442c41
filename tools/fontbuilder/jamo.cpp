/*
 * Fits a set of reusable initial, vowel and final bitmaps so that ORing two or three of them comes
 * close to a whole syllable glyph. The three set tables pick which variant of a piece a syllable
 * uses, and fitting and composing both go through them, so a change there alters both.
 * hangulSyllables supplies the targets, fitJamo estimates the pieces and refines them in turn, and
 * compose and measure rebuild syllables to score the result.
 */
#include "jamo.h"

// Column 0 stands for no vowel. The second row is the variant used when a final follows.
const uint8_t kInitialSet[2][22] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0},
    {6, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5},
};
// Only indices 1 (ㄱ) and 16 (ㅋ) take the even sets. There are 19 initials, so columns 20 and 21
// hold 0xFF, which is no valid set and must not be used as an index.
const uint8_t kMedialSet[2][22] = {
    {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0xFF, 0xFF},
    {3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 0xFF, 0xFF},
};
// Both rows are equal, so the choice depends on the vowel alone.
const uint8_t kFinalSet[2][22] = {
    {3, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1},
    {3, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1},
};

std::vector<Syllable> hangulSyllables(const Unifont& font) {
    std::vector<bool> ks(kSyllables, false);
    // 25 lead bytes times 94 trail bytes gives the 2,350 syllables.
    for (int b1 = 0xB0; b1 <= 0xC8; ++b1)
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            uint8_t bytes[2] = {uint8_t(b1), uint8_t(b2)};
            uint32_t cp = toUnicode("EUC-KR", bytes, 2);
            if (cp >= 0xAC00 && cp < 0xAC00 + uint32_t(kSyllables)) ks[cp - 0xAC00] = true;
        }
    std::vector<Syllable> out;
    for (int s = 0; s < kSyllables; ++s) {
        auto it = font.find(0xAC00 + uint32_t(s));
        // Skipping a syllable shifts the later ones, so a position in the result equals the
        // syllable number only when none is skipped.
        if (it == font.end() || it->second.width != 16) continue;
        SyllableJamo j = syllableJamo(s);
        out.push_back({j.initial, j.medial, j.final, bool(ks[size_t(s)]), it->second.bits});
    }
    return out;
}

Glyph16& pieceGlyph(JamoFont& font, const Piece& p) {
    switch (p.kind) {
    case JamoKind::initial: return font.initial[p.set][p.jamo];
    case JamoKind::medial: return font.medial[p.set][p.jamo];
    case JamoKind::final: break;
    }
    return font.final[p.set][p.jamo];
}

const Glyph16& pieceGlyph(const JamoFont& font, const Piece& p) {
    // The cast only reuses the lookup above; nothing is written through it.
    return pieceGlyph(const_cast<JamoFont&>(font), p);
}

namespace {

int hasFinal(const Syllable& s) { return s.final ? 1 : 0; }
Glyph16& initialOf(JamoFont& f, const Syllable& s) {
    return f.initial[kInitialSet[hasFinal(s)][s.medial]][s.initial];
}
Glyph16& medialOf(JamoFont& f, const Syllable& s) {
    return f.medial[kMedialSet[hasFinal(s)][s.initial]][s.medial];
}
// Call only with a nonzero final: index 0 is a slot that no syllable draws.
Glyph16& finalOf(JamoFont& f, const Syllable& s) {
    return f.final[kFinalSet[1][s.medial]][s.final];
}

// The starting value for an AND, which leaves the first operand unchanged.
Glyph16 allSet() {
    Glyph16 g;
    g.rows.fill(0xFFFF);
    return g;
}

// AND of `part(s)` over the syllables of each piece that `pieceOf` names.
template <typename PieceOf, typename Part>
void commonPixels(JamoFont& font, const std::vector<Syllable>& syllables, PieceOf pieceOf, Part part) {
    std::map<Glyph16*, Glyph16> acc;
    for (const Syllable& s : syllables) {
        Glyph16* p = pieceOf(font, s);
        if (!p) continue;
        auto [it, fresh] = acc.emplace(p, allSet());
        it->second = it->second & part(s);
    }
    // Written after the whole pass. A piece that no syllable uses gets no entry and keeps its old
    // bitmap.
    for (auto& [p, g] : acc) *p = g;
}

enum class Part { initial, medial, final };

// One refinement of every piece of one kind: each pixel takes the weighted
// majority of the syllables of that piece in which the other two pieces
// leave the pixel unset (where they set it, this piece's pixel does not
// change the syllable). A tie keeps the pixel clear. Returns the number of pixels that changed.
int refine(JamoFont& font, const std::vector<Syllable>& syllables, int ksWeight, Part part) {
    struct Votes {
        int on[256] = {};
        int off[256] = {};
    };
    std::map<Glyph16*, Votes> votes;
    for (const Syllable& s : syllables) {
        if (part == Part::final && !s.final) continue;
        Glyph16* self = part == Part::initial ? &initialOf(font, s)
                        : part == Part::medial ? &medialOf(font, s)
                                               : &finalOf(font, s);
        Glyph16 others;
        if (part != Part::initial) others = others | initialOf(font, s);
        if (part != Part::medial) others = others | medialOf(font, s);
        if (s.final && part != Part::final) others = others | finalOf(font, s);
        int w = s.ks ? ksWeight : 1;
        Votes& v = votes[self];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (others.pixel(x, y)) continue;
                (s.glyph.pixel(x, y) ? v.on : v.off)[y * 16 + x] += w;
            }
    }
    int changed = 0;
    for (auto& [p, v] : votes) {
        Glyph16 g;
        // A pixel that the partners cover in every syllable gets no votes, and 0 > 0 is false, so
        // it is cleared.
        for (int k = 0; k < 256; ++k) g.set(k % 16, k / 16, v.on[k] > v.off[k]);
        changed += distance(g, *p);
        *p = g;
    }
    return changed;
}

}  // namespace

JamoFont fitJamo(const std::vector<Syllable>& syllables, int ksWeight, int& rounds) {
    JamoFont font;
    auto ini = [](JamoFont& f, const Syllable& s) { return &initialOf(f, s); };
    auto med = [](JamoFont& f, const Syllable& s) { return &medialOf(f, s); };
    auto fin = [](JamoFont& f, const Syllable& s) { return s.final ? &finalOf(f, s) : nullptr; };

    // The order decides who owns a shared pixel: vowels claim theirs first, initials take what is
    // left, and finals get only what neither explains.
    commonPixels(font, syllables, med, [](const Syllable& s) { return s.glyph; });
    // The sets that follow only ㄱ and ㅋ would keep the stroke those two
    // share as part of the vowel: keep only what the vowel of the sets of
    // the other initials also has, so that the stroke goes to the initial.
    for (int m = 1; m <= kMedialCount; ++m) {
        font.medial[0][m] = font.medial[0][m] & font.medial[1][m];
        font.medial[2][m] = font.medial[2][m] & font.medial[3][m];
    }
    commonPixels(font, syllables, ini, [&](const Syllable& s) { return s.glyph & ~medialOf(font, s); });
    commonPixels(font, syllables, fin, [&](const Syllable& s) {
        return s.glyph & ~medialOf(font, s) & ~initialOf(font, s);
    });

    rounds = 0;
    // The last round, which finds nothing to change, is counted too. A result of 200 can mean that
    // the limit ended the loop before the pieces settled.
    for (int changed = 1; changed && rounds < 200; ++rounds) {
        changed = refine(font, syllables, ksWeight, Part::initial);
        changed += refine(font, syllables, ksWeight, Part::medial);
        changed += refine(font, syllables, ksWeight, Part::final);
    }
    return font;
}

// An index of 0 leaves that piece out. For initial 1 and medial 1 the sets are 0 and 0; adding
// final 4 switches them to 5 and 2, with final set 0.
Glyph16 compose(const JamoFont& font, int initial, int medial, int final) {
    int hf = final ? 1 : 0;
    Glyph16 g;
    if (initial) g = font.initial[kInitialSet[hf][medial]][initial];
    if (medial) g = g | font.medial[kMedialSet[hf][initial]][medial];
    if (final) g = g | font.final[kFinalSet[hf][medial]][final];
    return g;
}

Quality measure(const JamoFont& font, const std::vector<Syllable>& syllables, bool ksOnly) {
    Quality q;
    for (const Syllable& s : syllables) {
        if (ksOnly && !s.ks) continue;
        int d = distance(compose(font, s.initial, s.medial, s.final), s.glyph);
        ++q.total;
        q.exact += d == 0;
        // Exact syllables count here as well, so within4 is never below exact.
        q.within4 += d <= 4;
    }
    return q;
}
