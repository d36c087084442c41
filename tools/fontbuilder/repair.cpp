/*
 * Mends a font by greedy single-pixel flips. repairJamo() links each syllable number to the shared
 * pieces that draw it and caches its composed glyph and cost. delta() then prices a trial flip
 * over all syllables using that piece, and apply() makes the best one permanent and refreshes the
 * caches. A flip must lower the summed cost, so one syllable is not mended at a greater cost to
 * others. Rounds go on until one flips nothing or maxRounds is reached.
 */
#include "repair.h"

#include <array>

namespace {

// Weights of the cost that the mending lowers.
constexpr long kBadWeight = 100;    // a step of a KS X 1001 syllable towards reading as itself
constexpr long kKsPixelWeight = 32; // a pixel off in a KS X 1001 syllable, against 1 in another

// `pieces` points into `font`, so a flip edits the caller's font directly. `users` is the reverse
// map, from a piece to the syllables it draws. `composed` and `cost` must match the current
// pieces, because delta() measures against them.
struct State {
    const std::vector<Syllable>& syllables;   // by syllable number
    const SyllableReader& reader;
    JamoFont& font;
    std::vector<std::array<Glyph16*, 3>> pieces;   // initial, medial, final (or null)
    std::vector<Glyph16> composed;
    std::vector<long> cost;
    std::map<const Glyph16*, std::vector<int>> users;
};

int number(const Syllable& s) { return (s.initial - 1) * 588 + (s.medial - 1) * 28 + s.final; }

// Outside KS X 1001 the cost is just the pixels off. Otherwise `bad` counts the steps to reading
// right: own 10 and other 8 give 3, so the cost is 300 + 32 * 10 = 620. A tie still counts as one
// step, and so does each pixel beyond kWorstAllowed.
long costOf(const State& st, int n, const Glyph16& g) {
    const Syllable& s = st.syllables[size_t(n)];
    int d = distance(g, s.glyph);
    if (!s.ks) return d;
    Misread miss{};
    bool reads = st.reader.readsAsItself(g, n, &miss);
    long bad = (reads ? 0 : miss.own - miss.other + 1) + (d > kWorstAllowed ? d - kWorstAllowed : 0);
    return kBadWeight * bad + kKsPixelWeight * d;
}

// The pieces are ORed, so clearing a pixel in one changes nothing where another also sets it.
Glyph16 composeOf(const State& st, int n) {
    const auto& p = st.pieces[size_t(n)];
    Glyph16 g = *p[0] | *p[1];
    if (p[2]) g = g | *p[2];
    return g;
}

// The change of cost when pixel (x, y) of `piece` becomes `on`.
long delta(const State& st, Glyph16* piece, int x, int y, bool on) {
    // The trial is made in the real piece, so the old value has to be put back before returning.
    long d = 0;
    bool was = piece->pixel(x, y);
    piece->set(x, y, on);
    for (int n : st.users.at(piece)) {
        Glyph16 g = composeOf(st, n);
        if (g == st.composed[size_t(n)]) continue;
        d += costOf(st, n, g) - st.cost[size_t(n)];
    }
    piece->set(x, y, was);
    return d;
}

// Setting the pixel alone would leave the cached glyphs and costs of the piece's users stale, and
// later deltas wrong.
void apply(State& st, Glyph16* piece, int x, int y, bool on) {
    piece->set(x, y, on);
    for (int n : st.users.at(piece)) {
        Glyph16 g = composeOf(st, n);
        if (g == st.composed[size_t(n)]) continue;
        st.composed[size_t(n)] = g;
        st.cost[size_t(n)] = costOf(st, n, g);
    }
}

}  // namespace

int repairJamo(JamoFont& font, const std::vector<Syllable>& syllables, const SyllableReader& reader, int maxRounds) {
    std::vector<Syllable> byNumber(11172);
    for (const Syllable& s : syllables) byNumber[size_t(number(s))] = s;
    State st{byNumber, reader, font, {}, {}, {}, {}};
    st.pieces.resize(11172);
    st.composed.resize(11172);
    st.cost.resize(11172);
    for (int n = 0; n < 11172; ++n) {
        const Syllable& s = byNumber[size_t(n)];
        int hf = s.final ? 1 : 0;
        auto& p = st.pieces[size_t(n)];
        // The set of the initial and of the final depends on the vowel, that of the medial on the
        // initial.
        p[0] = &font.initial[kInitialSet[hf][s.medial]][s.initial];
        p[1] = &font.medial[kMedialSet[hf][s.initial]][s.medial];
        p[2] = s.final ? &font.final[kFinalSet[hf][s.medial]][s.final] : nullptr;
        for (Glyph16* q : p)
            if (q) st.users[q].push_back(n);
        st.composed[size_t(n)] = composeOf(st, n);
        st.cost[size_t(n)] = costOf(st, n, st.composed[size_t(n)]);
    }
    int flips = 0;
    for (int round = 0; round < maxRounds; ++round) {
        int before = flips;
        for (int n = 0; n < 11172; ++n) {
            const Syllable& s = byNumber[size_t(n)];
            // Three pixels off cost 96 and are skipped; four cost 128, so even a syllable that
            // reads as itself is then tried.
            if (!s.ks || st.cost[size_t(n)] < kBadWeight) continue;
            // The best single flip among the pixels where this syllable is off.
            long best = 0;
            Glyph16* bestPiece = nullptr;
            int bestX = 0, bestY = 0;
            Glyph16 off = st.composed[size_t(n)];
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    bool want = s.glyph.pixel(x, y);
                    if (off.pixel(x, y) == want) continue;
                    for (Glyph16* q : st.pieces[size_t(n)]) {
                        // A missing pixel may be added to any of the pieces; a stray one can be
                        // cleared only in a piece that sets it.
                        if (!q || q->pixel(x, y) == want) continue;
                        long d = delta(st, q, x, y, want);
                        // Starting from 0 and comparing strictly accepts real gains only, so the
                        // total falls with each flip and flips cannot cycle.
                        if (d < best) best = d, bestPiece = q, bestX = x, bestY = y;
                    }
                }
            if (bestPiece) {
                apply(st, bestPiece, bestX, bestY, s.glyph.pixel(bestX, bestY));
                ++flips;
            }
        }
        if (flips == before) break;
    }
    return flips;
}
