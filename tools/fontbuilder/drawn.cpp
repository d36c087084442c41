#include "drawn.h"

#include <bit>
#include <initializer_list>

namespace {

// Jamo indices.
constexpr int kIeung = 12, kGiyeok = 1, kKieuk = 16, kHieuh = 19;
constexpr int kNieunFinal = 4, kRieulFinal = 8;
constexpr int kWa = 10, kWae = 11, kOe = 12, kWeo = 15, kWe = 16, kWi = 17, kYi = 20;
// The finals over which the initials of set 7 are taken: ㄱ ㄴ ㄹ ㅁ ㅇ.
constexpr int kSampleFinals[] = {1, 4, 8, 16, 21};
// The initials end on row 4 at the latest, the bar of every compound vowel
// lies on row 7: ㅝ ㅞ ㅟ as Unifont draws them over ㄴ, and ㅘ ㅙ ㅚ ㅢ one
// row higher than Unifont draws them, under the two-pixel stem of their ㅗ.
constexpr int kInitialEnd = 4, kBarRow = 7;

const Glyph16& unifontOf(const std::vector<Syllable>& syllables, int initial, int medial, int final) {
    return syllables[size_t(syllableNumber(initial, medial, final))].glyph;
}

Glyph16 region(const Glyph16& g, int row0, int row1, int col0, int col1) {
    Glyph16 r;
    for (int y = row0; y <= row1; ++y)
        for (int x = col0; x <= col1; ++x) r.set(x, y, g.pixel(x, y));
    return r;
}

Glyph16 shifted(const Glyph16& g, int dy) {
    Glyph16 r;
    for (int y = 0; y < 16; ++y)
        if (y + dy >= 0 && y + dy < 16) r.rows[size_t(y + dy)] = g.rows[size_t(y)];
    return r;
}

int lowestRow(const Glyph16& g) {
    for (int y = 15; y >= 0; --y)
        if (g.rows[size_t(y)]) return y;
    return -1;
}

// The pixels that more than half of the glyphs set.
Glyph16 majority(const std::vector<Glyph16>& glyphs) {
    int votes[16][16] = {};
    for (const Glyph16& g : glyphs)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) votes[y][x] += g.pixel(x, y);
    Glyph16 r;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) r.set(x, y, 2 * votes[y][x] > int(glyphs.size()));
    return r;
}

// The initial as Unifont draws it over ㅝ ㅞ ㅟ: the pixels of the upper
// left that most of those syllables share, moved up to end on kInitialEnd
// (ㄱ ㄲ ㅆ ㅋ reach a row lower there).
Glyph16 initialOverWeo(const std::vector<Syllable>& syllables, int initial) {
    std::vector<Glyph16> shown;
    for (int medial : {kWeo, kWe, kWi})
        for (int final : kSampleFinals)
            shown.push_back(region(unifontOf(syllables, initial, medial, final), 0, kInitialEnd + 1, 0, 10));
    Glyph16 r = majority(shown);
    int over = lowestRow(r) - kInitialEnd;
    return over > 0 ? shifted(r, -over) : r;
}

// ㅘ ㅙ ㅚ ㅢ: the strokes that Unifont's syllables with every initial but
// ㄱ and ㅋ share over a ㄹ final, the ㅗ or ㅡ moved up so that its bar lies
// on the bar row, with `stemRows` rows of the ㅗ stem over it. The
// horizontal strokes are the pixels from the bar row's height down in the
// columns the vertical strokes do not use above.
Glyph16 lowVowel(const std::vector<Syllable>& syllables, int medial, int stemRows) {
    Glyph16 common;
    common.rows.fill(0xFFFF);
    for (int initial = 1; initial <= kInitialCount; ++initial)
        if (initial != kGiyeok && initial != kKieuk)
            common = common & unifontOf(syllables, initial, medial, kRieulFinal);
    common = region(common, 0, 9, 0, 15);
    int bar = -1;
    for (int y = 15; y >= 0 && bar < 0; --y)
        if (std::popcount(unsigned(region(common, y, y, 0, 10).rows[size_t(y)])) >= 6) bar = y;
    Glyph16 vertical, horizontal;
    for (int x = 0; x < 16; ++x) {
        bool stem = false;
        for (int y = 1; y <= kInitialEnd + 1; ++y) stem = stem || common.pixel(x, y);
        for (int y = 0; y < 16; ++y) (stem || y <= kInitialEnd ? vertical : horizontal).set(x, y, common.pixel(x, y));
    }
    return vertical | region(shifted(horizontal, kBarRow - bar), kBarRow - stemRows, 15, 0, 15);
}

// ㅝ ㅞ ㅟ: Unifont's over ㅇ and a ㄴ final, without the two, down to the
// row under the bar: the ㅜ stem is one pixel, which leaves a clear row over
// the tall finals. The short stroke that ㅞ draws a row lower joins its
// stem on that row too.
Glyph16 highVowel(const std::vector<Syllable>& syllables, int medial, const Glyph16& ieung) {
    Glyph16 g = unifontOf(syllables, kIeung, medial, kNieunFinal) & ~ieung;
    Glyph16 r = region(g, 0, kBarRow + 1, 0, 15);
    for (int x = 0; x + 1 < 16; ++x)
        if (g.pixel(x, kBarRow + 2) && g.pixel(x + 1, kBarRow + 2)) r.set(x, kBarRow + 1, true), r.set(x + 1, kBarRow + 1, true);
    return r;
}

// The pixels of the upper left (rows 0-6, columns 0-10) that most of the
// Unifont syllables of `initial` with these vowels and any final share.
Glyph16 initialOver(const std::vector<Syllable>& syllables, int initial, std::initializer_list<int> medials) {
    std::vector<Glyph16> shown;
    for (int medial : medials)
        for (int final = 1; final <= kFinalCount; ++final)
            shown.push_back(region(unifontOf(syllables, initial, medial, final), 0, 6, 0, 10));
    return majority(shown);
}

// A piece drawn by hand, one string of '#' and '.' for each row from the top.
Glyph16 drawing(std::initializer_list<const char*> rows) {
    Glyph16 g;
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x) g.set(x, y, row[x] == '#');
        ++y;
    }
    return g;
}

}  // namespace

std::vector<bool> drawCompoundPieces(JamoFont& font, const std::vector<Syllable>& syllables) {
    std::vector<bool> drawn(kPieces, false);
    for (int initial = 1; initial <= kInitialCount; ++initial) {
        font.initial[7][initial] = initialOverWeo(syllables, initial);
        // Between its bar and the vowel's, a ring of two rows' height reads
        // as the sides of ㅍ (환 as 판): ㅎ hangs a flat ring a row under
        // its bar, which its ㅗ stem joins.
        if (initial == kHieuh)
            font.initial[7][initial] = drawing({".....#",
                                                "..#######",
                                                "",
                                                "....###",
                                                "...#...#",
                                                "....###"});
        drawn[size_t(pieceNumber({JamoKind::initial, 7, initial}))] = true;
    }
    Glyph16 ieung = unifontOf(syllables, kIeung, kWeo, kNieunFinal) & font.initial[7][kIeung];
    for (int medial : {kWa, kWae, kOe, kYi, kWeo, kWe, kWi})
        for (int set : {2, 3}) {
            bool high = medial == kWeo || medial == kWe || medial == kWi;
            // Under ㅇ a two-pixel ㅗ stem joins the ring and the bar into
            // something like ㄱ (완 reads as 관); after ㄱ and ㅋ, whose
            // stroke ends off the stem, one pixel is too short to be seen
            // (괄 reads as 갈).
            font.medial[set][medial] = high ? highVowel(syllables, medial, ieung)
                                            : lowVowel(syllables, medial, set == 2 ? 2 : 1);
            drawn[size_t(pieceNumber({JamoKind::medial, set, medial}))] = true;
        }
    return drawn;
}

std::vector<bool> drawInitialsOverO(JamoFont& font, const std::vector<Syllable>& syllables) {
    constexpr int kO = 9, kYo = 13, kU = 14, kYu = 18, kEu = 19;
    std::vector<bool> drawn(kPieces, false);
    for (int initial = 1; initial <= kInitialCount; ++initial) {
        Glyph16 overO = initialOver(syllables, initial, {kO, kYo, kEu});
        if (overO == initialOver(syllables, initial, {kU, kYu})) continue;
        font.initial[6][initial] = overO;
        drawn[size_t(pieceNumber({JamoKind::initial, 6, initial}))] = true;
    }
    return drawn;
}

std::vector<bool> drawGiyeokBeforeVertical(JamoFont& font) {
    std::vector<bool> drawn(kPieces, false);
    font.initial[0][kGiyeok] = drawing({"", "", "", "",
                                        "...######",
                                        "........#",
                                        "........#",
                                        "........#",
                                        "........#",
                                        "........#",
                                        ".......#",
                                        ".......#",
                                        "......#"});
    drawn[size_t(pieceNumber({JamoKind::initial, 0, kGiyeok}))] = true;
    return drawn;
}
