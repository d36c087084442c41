#include "optimise.h"

#include <algorithm>
#include <bit>
#include <array>
#include <climits>
#include <cstdio>

namespace {

// Weights of the cost. A KS X 1001 syllable must read as itself with a
// margin of two pixels over its nearest rival, stay within the worst
// allowed and draw no specks; then the other syllables should read as themselves (margin one),
// then KS X 1001 syllables should be exact, then near.
constexpr long kKsBad = 100000;      // a pixel short of the margin
constexpr long kKsFar = 400000;      // a pixel over the worst allowed
constexpr int kKsMargin = 2;
constexpr long kOtherBad = 600;      // a pixel short of the margin in another syllable
constexpr int kOtherMargin = 1;
constexpr long kKsInexact = 20000;   // a KS X 1001 syllable not exactly Unifont's
constexpr long kKsPixel = 200;       // a pixel off in one
constexpr long kOtherPixel = 1;      // a pixel off in another syllable
// A piece's pixel with no neighbour, which a reader sees as a speck: the
// search would otherwise set such pixels just to move a syllable away from
// its rivals. No piece keeps one.
constexpr long kLonePixel = 1000000000;
// A KS X 1001 syllable's pixel with no neighbour, or two pixels that touch
// only each other: a speck or a fragment where two pieces meet (a piece's
// stroke end that its partner does not continue). Weighing the other
// syllables' as well costs the common ones their shapes.
constexpr long kFragment = 1000000000;
// Rivals: the syllables whose Unifont glyph is within this many pixels of
// the syllable's own (KS X 1001, others). A composed glyph k pixels off its
// own can only be as near to a rival within 2k; the figures printed at the
// end compare with all syllables.
constexpr int kRivalRadius = 40;
constexpr int kOtherRivalRadius = 32;

// The most pixels off that a move mending one syllable whole takes on.
constexpr int kExactReach = 8;

struct Search {
    std::vector<std::array<uint8_t, 256>> piece;     // pixels of each piece
    std::vector<std::array<int, 3>> pieces;          // per syllable: initial, medial, final (-1)
    std::vector<std::vector<int>> users;             // per piece: its syllables
    std::vector<std::array<uint8_t, 256>> target;    // Unifont's pixels by syllable
    std::vector<std::vector<uint8_t>> pixelOf;       // the same by pixel, then syllable
    std::vector<bool> ks;
    std::vector<bool> counted;                       // in the cost: uses no piece left out
    std::vector<int> own;                            // pixels off its own glyph
    std::vector<size_t> rivalFrom;                   // offsets into rival/dist
    std::vector<int> rival;
    std::vector<int> dist;                           // composed glyph to each rival's
    std::vector<long> cost;
    std::vector<std::array<uint16_t, 16>> composed;  // per syllable, its pixels now
    std::vector<int> fragments;                      // and the fragments in them
    long total = 0;
};

// The cost of syllable n whose nearest rival is `margin` pixels off.
long costOf(const Search& st, int n, int margin) {
    int own = st.own[size_t(n)];
    margin -= own;
    if (st.ks[size_t(n)])
        return kKsBad * std::max(0, kKsMargin - margin) + kKsFar * std::max(0, own - kWorstAllowed) +
               kKsInexact * (own > 0) + kKsPixel * own;
    return kOtherBad * std::max(0, kOtherMargin - margin) + kOtherPixel * own;
}



// The pixels of g with no set neighbour, and the pairs of pixels that
// touch only each other.
int fragmentsOf(const std::array<uint16_t, 16>& g) {
    auto shifted = [&](const std::array<uint16_t, 16>& from, int dx, int dy, int y) -> uint16_t {
        int sy = y - dy;
        if (sy < 0 || sy > 15) return 0;
        unsigned row = from[size_t(sy)];
        return uint16_t(dx > 0 ? row >> dx : row << -dx);
    };
    std::array<uint16_t, 16> one{}, two{};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            for (int y = 0; y < 16; ++y) {
                uint16_t n = shifted(g, dx, dy, y);
                two[size_t(y)] |= one[size_t(y)] & n;
                one[size_t(y)] |= n;
            }
        }
    // Pixels with exactly one neighbour; a pair is two of them next to each
    // other. Counted four rows to a word.
    std::array<uint16_t, 16> single{};
    for (int y = 0; y < 16; ++y) single[size_t(y)] = g[size_t(y)] & one[size_t(y)] & ~two[size_t(y)];
    std::array<uint16_t, 16> paired{};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            for (int y = 0; y < 16; ++y) paired[size_t(y)] |= shifted(single, dx, dy, y);
        }
    int lone = 0, pairEnds = 0;
    for (int y = 0; y < 16; y += 4) {
        uint64_t l = 0, p = 0;
        for (int k = 0; k < 4; ++k) {
            size_t r = size_t(y + k);
            l |= uint64_t(uint16_t(g[r] & ~one[r])) << (16 * k);
            p |= uint64_t(uint16_t(single[r] & paired[r])) << (16 * k);
        }
        lone += std::popcount(l);
        pairEnds += std::popcount(p);
    }
    return lone + pairEnds / 2;
}

bool covered(const Search& st, int n, int except, int p) {
    for (int q : st.pieces[size_t(n)])
        if (q >= 0 && q != except && st.piece[size_t(q)][size_t(p)]) return true;
    return false;
}

// The lone pixels of piece q around pixel p: set, with no set neighbour.
int lonePixels(const Search& st, int q, int p) {
    const auto& g = st.piece[size_t(q)];
    auto on = [&](int x, int y) { return x >= 0 && x < 16 && y >= 0 && y < 16 && g[size_t(y * 16 + x)]; };
    int lone = 0;
    for (int y = p / 16 - 1; y <= p / 16 + 1; ++y)
        for (int x = p % 16 - 1; x <= p % 16 + 1; ++x) {
            if (!on(x, y)) continue;
            bool alone = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && on(x + dx, y + dy)) alone = false;
            lone += alone;
        }
    return lone;
}

// Flips pixel p of piece q and returns the change of the total cost.
long flip(Search& st, int q, int p) {
    int loneBefore = lonePixels(st, q, p);
    uint8_t on = st.piece[size_t(q)][size_t(p)] ^= 1;
    long delta = kLonePixel * (lonePixels(st, q, p) - loneBefore);
    for (int n : st.users[size_t(q)]) {
        if (covered(st, n, q, p)) continue;
        st.own[size_t(n)] += on != st.target[size_t(n)][size_t(p)] ? 1 : -1;
        st.composed[size_t(n)][size_t(p / 16)] ^= uint16_t(0x8000u >> (p % 16));
        if (st.ks[size_t(n)]) {
            int fragments = fragmentsOf(st.composed[size_t(n)]);
            delta += kFragment * (fragments - st.fragments[size_t(n)]);
            st.fragments[size_t(n)] = fragments;
        }
        int nearest = INT_MAX / 2;
        for (size_t k = st.rivalFrom[size_t(n)]; k < st.rivalFrom[size_t(n) + 1]; ++k) {
            st.dist[k] += on != st.pixelOf[size_t(p)][size_t(st.rival[k])] ? 1 : -1;
            nearest = std::min(nearest, st.dist[k]);
        }
        long c = costOf(st, n, nearest);
        delta += c - st.cost[size_t(n)];
        st.cost[size_t(n)] = c;
    }
    st.total += delta;
    return delta;
}

// Applies a set of flips; keeps them when they lower the cost.
bool tryFlips(Search& st, const std::vector<std::pair<int, int>>& flips) {
    if (flips.empty()) return false;
    long delta = 0;
    for (auto [q, p] : flips) delta += flip(st, q, p);
    if (delta < 0) return true;
    for (auto [q, p] : flips) flip(st, q, p);
    return false;
}

bool tryFlips(Search& st, int q, const std::vector<int>& pixels) {
    std::vector<std::pair<int, int>> flips;
    for (int p : pixels) flips.push_back({q, p});
    return tryFlips(st, flips);
}

// Makes a KS X 1001 syllable exact at one stroke: its stray pixels cleared
// in the pieces that draw them, its missing ones drawn by one of its pieces.
int exactMoves(Search& st, int n) {
    std::vector<int> missing;
    std::vector<std::pair<int, int>> strays;
    for (int p = 0; p < 256; ++p) {
        bool on = covered(st, n, -1, p), want = st.target[size_t(n)][size_t(p)];
        if (want && !on) missing.push_back(p);
        if (on && !want)
            for (int q : st.pieces[size_t(n)])
                if (q >= 0 && st.piece[size_t(q)][size_t(p)]) strays.push_back({q, p});
    }
    for (int q : st.pieces[size_t(n)]) {
        if (q < 0) continue;
        std::vector<std::pair<int, int>> flips = strays;
        for (int p : missing) flips.push_back({q, p});
        if (tryFlips(st, flips)) return 1;
        if (missing.empty()) break;
    }
    return 0;
}

// Whether turning pixel p of piece q on can help: some syllable of the
// piece wants it and shows it nowhere else.
bool wanted(const Search& st, int q, int p) {
    for (int n : st.users[size_t(q)])
        if (st.target[size_t(n)][size_t(p)] && !covered(st, n, q, p)) return true;
    return false;
}

// The flips that turn piece q's pixels `from` into `to` (both 256 pixels).
std::vector<int> change(const std::array<uint8_t, 256>& from, const std::array<uint8_t, 256>& to) {
    std::vector<int> out;
    for (int p = 0; p < 256; ++p)
        if (from[size_t(p)] != to[size_t(p)]) out.push_back(p);
    return out;
}

// Stroke moves of piece q: each horizontal run of pixels moved a row up or
// down, doubled into the row above or below, or cleared; each vertical run
// likewise by columns; the whole piece moved by one row or column.
int strokeMoves(Search& st, int q) {
    int moves = 0;
    for (int dir = 0; dir < 2; ++dir) {   // 0: horizontal runs, 1: vertical
        for (int line = 0; line < 16; ++line)
            for (int start = 0; start < 16;) {
                auto at = [&](int along) { return dir == 0 ? line * 16 + along : along * 16 + line; };
                if (!st.piece[size_t(q)][size_t(at(start))]) {
                    ++start;
                    continue;
                }
                int end = start;
                while (end < 16 && st.piece[size_t(q)][size_t(at(end))]) ++end;
                if (end - start >= 2) {
                    for (int variant = 0; variant < 5; ++variant) {
                        std::array<uint8_t, 256> to = st.piece[size_t(q)];
                        int shift = variant % 2 ? 1 : -1;
                        int other = line + shift;
                        if (variant < 4 && (other < 0 || other > 15)) continue;
                        for (int a = start; a < end; ++a) {
                            int p = at(a);
                            int o = dir == 0 ? other * 16 + a : a * 16 + other;
                            if (variant < 2) to[size_t(p)] = 0;   // move
                            if (variant < 4) to[size_t(o)] = 1;   // move or double
                            else to[size_t(p)] = 0;               // clear
                        }
                        if (tryFlips(st, q, change(st.piece[size_t(q)], to))) {
                            ++moves;
                            break;
                        }
                    }
                }
                start = end;
            }
    }
    for (int variant = 0; variant < 4; ++variant) {
        int dx = variant == 0 ? -1 : variant == 1 ? 1 : 0, dy = variant == 2 ? -1 : variant == 3 ? 1 : 0;
        std::array<uint8_t, 256> to{};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int sx = x - dx, sy = y - dy;
                if (sx >= 0 && sx < 16 && sy >= 0 && sy < 16) to[size_t(y * 16 + x)] = st.piece[size_t(q)][size_t(sy * 16 + sx)];
            }
        if (tryFlips(st, q, change(st.piece[size_t(q)], to))) ++moves;
    }
    return moves;
}

}  // namespace

OptimiseStats optimiseJamo(JamoFont& font, const std::vector<Syllable>& syllables, const std::vector<bool>& fixed,
                           const std::vector<bool>& leftOut, int maxPasses) {
    Search st;
    st.piece.resize(kPieces);
    for (int q = 0; q < kPieces; ++q) {
        const Glyph16& g = pieceGlyph(font, pieceAt(q));
        for (int p = 0; p < 256; ++p) st.piece[size_t(q)][size_t(p)] = g.pixel(p % 16, p / 16);
    }

    size_t count = syllables.size();
    st.pieces.resize(count);
    st.users.resize(kPieces);
    st.target.resize(count);
    st.ks.resize(count);
    std::vector<Glyph16> glyph(count);
    for (size_t n = 0; n < count; ++n) {
        const Syllable& s = syllables[n];
        int hf = s.final ? 1 : 0;
        st.pieces[n] = {pieceNumber({JamoKind::initial, kInitialSet[hf][s.medial], s.initial}),
                        pieceNumber({JamoKind::medial, kMedialSet[hf][s.initial], s.medial}),
                        s.final ? pieceNumber({JamoKind::final, kFinalSet[hf][s.medial], s.final}) : -1};
        bool drawn = false;
        for (int q : st.pieces[n]) drawn = drawn || (q >= 0 && leftOut[size_t(q)]);
        for (int q : st.pieces[n])
            if (q >= 0 && !drawn) st.users[size_t(q)].push_back(int(n));
        st.counted.push_back(!drawn);
        for (int p = 0; p < 256; ++p) st.target[n][size_t(p)] = s.glyph.pixel(p % 16, p / 16);
        st.ks[n] = s.ks;
        glyph[n] = s.glyph;
    }
    st.pixelOf.assign(256, std::vector<uint8_t>(count));
    for (size_t n = 0; n < count; ++n)
        for (size_t p = 0; p < 256; ++p) st.pixelOf[p][n] = st.target[n][p];
    // Rivals by pixel count first: glyphs whose counts differ by more than
    // the radius are farther apart than it.
    std::vector<int> order(count);
    std::vector<int> weight(count);
    for (size_t n = 0; n < count; ++n) order[n] = int(n), weight[n] = popcount(glyph[n]);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return weight[size_t(a)] < weight[size_t(b)]; });
    std::vector<std::vector<int>> rivals(count);
    auto radius = [&](size_t n) { return st.ks[n] ? kRivalRadius : kOtherRivalRadius; };
    for (size_t a = 0; a < count; ++a)
        for (size_t b = a + 1; b < count && weight[size_t(order[b])] - weight[size_t(order[a])] <= kRivalRadius; ++b) {
            size_t x = size_t(order[a]), y = size_t(order[b]);
            int d = distance(glyph[x], glyph[y]);
            if (d <= radius(x)) rivals[x].push_back(int(y));
            if (d <= radius(y)) rivals[y].push_back(int(x));
        }
    st.own.resize(count);
    st.cost.resize(count);
    st.rivalFrom.push_back(0);
    for (size_t n = 0; n < count; ++n) {
        std::sort(rivals[n].begin(), rivals[n].end());
        Glyph16 g;
        for (int p = 0; p < 256; ++p) g.set(p % 16, p / 16, covered(st, int(n), -1, p));
        st.own[n] = distance(g, glyph[n]);
        st.composed.push_back(g.rows);
        st.fragments.push_back(fragmentsOf(g.rows));
        for (int r : rivals[n]) {
            st.rival.push_back(r);
            st.dist.push_back(distance(g, glyph[size_t(r)]));
        }
        st.rivalFrom.push_back(st.rival.size());
    }
    for (size_t n = 0; n < count; ++n) {
        int nearest = INT_MAX / 2;
        for (size_t k = st.rivalFrom[n]; k < st.rivalFrom[n + 1]; ++k) nearest = std::min(nearest, st.dist[k]);
        st.cost[n] = st.counted[n] ? costOf(st, int(n), nearest) : 0;
        st.total += st.cost[n];
    }

    OptimiseStats stats;
    for (; stats.passes < maxPasses; ++stats.passes) {
        int before = stats.moves;
        for (int q = 0; q < kPieces; ++q) {
            if (fixed[size_t(q)]) continue;
            for (int p = 0; p < 256; ++p) {
                if (!st.piece[size_t(q)][size_t(p)] && !wanted(st, q, p)) continue;
                if (flip(st, q, p) < 0) ++stats.moves;
                else flip(st, q, p);
            }
            stats.moves += strokeMoves(st, q);
        }
        for (size_t n = 0; n < count; ++n)
            if (st.counted[n] && st.ks[n] && st.own[n] > 0 && st.own[n] <= kExactReach)
                stats.moves += exactMoves(st, int(n));
        std::printf("pass %d: %d moves, cost %ld\n", stats.passes, stats.moves - before, st.total);
        if (stats.moves == before) break;
    }

    for (int q = 0; q < kPieces; ++q) {
        Glyph16& g = pieceGlyph(font, pieceAt(q));
        for (int p = 0; p < 256; ++p) g.set(p % 16, p / 16, st.piece[size_t(q)][size_t(p)]);
    }
    return stats;
}
