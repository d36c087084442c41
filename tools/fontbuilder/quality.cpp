/*
 * Judges glyphs by counting the pixels in which two of them differ. The reader's constructor packs
 * the reference glyph of each syllable into four 64-bit words, orders them by pixel count and
 * lists the close neighbours of each. readsAsItself then needs only a short list when the glyph is
 * near its own reference, and a window of the sorted order when it is not. figures composes each
 * syllable, puts it to the reader and adds up the results; inexactByVowel does without the reader
 * and groups the pixel differences by vowel.
 */
#include "quality.h"

#include <algorithm>
#include <bit>
#include <numeric>

SyllableReader::Packed SyllableReader::pack(const Glyph16& g) {
    // Four rows of 16 bits share a word: row 5 lands in word 1, bits 16 to 31.
    Packed p{};
    for (int y = 0; y < 16; ++y) p[size_t(y / 4)] |= uint64_t(g.rows[size_t(y)]) << (16 * (y % 4));
    return p;
}

namespace {

// XOR leaves a 1 bit for each pixel set in just one of the two glyphs, so the four bit counts add
// up to the distance.
int packedDistance(const std::array<uint64_t, 4>& a, const std::array<uint64_t, 4>& b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

}  // namespace

SyllableReader::SyllableReader(const std::vector<Syllable>& syllables) : glyphs_(kSyllables) {
    std::vector<Glyph16> glyphs(kSyllables);
    for (const Syllable& s : syllables) glyphs[size_t(syllableNumber(s.initial, s.medial, s.final))] = s.glyph;
    number_.resize(glyphs.size());
    std::iota(number_.begin(), number_.end(), 0);
    // number_, sorted_ and weight_ are parallel arrays from here on: the same index must mean the
    // same syllable in all three.
    std::stable_sort(number_.begin(), number_.end(),
                     [&](int a, int b) { return popcount(glyphs[size_t(a)]) < popcount(glyphs[size_t(b)]); });
    for (size_t n = 0; n < glyphs.size(); ++n) glyphs_[n] = pack(glyphs[n]);
    for (int n : number_) {
        sorted_.push_back(glyphs_[size_t(n)]);
        weight_.push_back(popcount(glyphs[size_t(n)]));
    }
    neighbours_.resize(glyphs.size());
    // Two glyphs differ in at least as many pixels as their pixel counts do: 50 and 91 pixels
    // cannot be within 40. As weight_ ascends, the inner loop may stop at the first such pair.
    for (size_t a = 0; a < sorted_.size(); ++a)
        for (size_t b = a + 1; b < sorted_.size() && weight_[b] - weight_[a] <= kRadius; ++b) {
            int d = packedDistance(sorted_[a], sorted_[b]);
            if (d > kRadius) continue;
            // The loops meet each pair once, so it is entered on both sides.
            neighbours_[size_t(number_[a])].push_back({d, number_[b]});
            neighbours_[size_t(number_[b])].push_back({d, number_[a]});
        }
    // readsAsItself stops at the first neighbour beyond its limit, which is right only while the
    // lists ascend by distance.
    for (auto& list : neighbours_)
        std::sort(list.begin(), list.end(), [](const Neighbour& x, const Neighbour& y) {
            return x.distance != y.distance ? x.distance < y.distance : x.number < y.number;
        });
}

bool SyllableReader::readsAsItself(const Glyph16& glyph, int self, Misread* miss) const {
    Packed g = pack(glyph);
    int own = packedDistance(g, glyphs_[size_t(self)]);
    // Starting at own + 1 lets in a rival exactly as far away as the own glyph, so a tie counts as
    // a miss. bestAt stays -1 while no rival has come that near; among equal rivals the lowest
    // number wins.
    int best = own + 1, bestAt = -1;
    auto consider = [&](int n) {
        int d = packedDistance(g, glyphs_[size_t(n)]);
        if (d < best || (d == best && n < bestAt)) best = d, bestAt = n;
    };
    // With own = 20 the limit is 40 and the lists still reach far enough; own = 21 would need 42,
    // so the sorted order is searched instead.
    if (2 * own <= kRadius) {
        for (const Neighbour& nb : neighbours_[size_t(self)]) {
            if (nb.distance > 2 * own) break;
            consider(nb.number);
        }
        if (bestAt < 0) return true;
        if (miss) *miss = {self, bestAt, own, best};
        return false;
    }
    int w = popcount(glyph);
    // A glyph whose pixel count differs from g's by more than `own` is
    // farther away than g's own.
    size_t from = size_t(std::lower_bound(weight_.begin(), weight_.end(), w - own) - weight_.begin());
    size_t to = size_t(std::upper_bound(weight_.begin(), weight_.end(), w + own) - weight_.begin());
    for (size_t k = from; k < to; ++k)
        if (number_[k] != self) consider(number_[k]);
    if (bestAt < 0) return true;
    if (miss) *miss = {self, bestAt, own, best};
    return false;
}

Figures figures(const JamoFont& font, const std::vector<Syllable>& syllables, const SyllableReader& reader) {
    Figures f;
    for (const Syllable& s : syllables) {
        Glyph16 g = compose(font, s.initial, s.medial, s.final);
        int n = syllableNumber(s.initial, s.medial, s.final);
        Misread miss{};
        bool reads = reader.readsAsItself(g, n, &miss);
        ++f.allTotal;
        f.allReads += reads;
        if (!s.ks) continue;
        int d = distance(g, s.glyph);
        ++f.ksTotal;
        f.ksExact += d == 0;
        // The strict comparison keeps the first of several equally bad syllables. When each one is
        // exact, ksWorstSyllable stays -1.
        if (d > f.ksWorst) f.ksWorst = d, f.ksWorstSyllable = n;
        if (reads) {
            ++f.ksReads;
        } else {
            (miss.other < miss.own ? f.ksMisread : f.ksTied) += 1;
            f.ksMisses.push_back(miss);
        }
    }
    return f;
}

std::vector<VowelGroup> inexactByVowel(const JamoFont& font, const std::vector<Syllable>& syllables) {
    // Vowels count from 1, so row 0 stays empty.
    VowelGroup all[kMedialCount + 1][2];
    for (const Syllable& s : syllables) {
        if (!s.ks) continue;
        VowelGroup& g = all[s.medial][s.final ? 1 : 0];
        int d = distance(compose(font, s.initial, s.medial, s.final), s.glyph);
        ++g.total;
        g.inexact += d > 0;
        g.pixelsOff += d;
    }
    std::vector<VowelGroup> out;
    for (int m = 1; m <= kMedialCount; ++m)
        for (int f = 0; f < 2; ++f) {
            VowelGroup g = all[m][f];
            g.medial = m;
            g.final = f;
            if (g.inexact) out.push_back(g);
        }
    return out;
}

namespace {

// A code point of the Basic Multilingual Plane from U+0800 as UTF-8.
std::string threeByteUtf8(uint32_t cp) {
    // U+AC00 gives the bytes EA B0 80.
    std::string s;
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
    return s;
}

}  // namespace

// Hangul compatibility jamo ㅏ-ㅣ.
std::string vowelText(int medial) { return threeByteUtf8(0x314Fu + uint32_t(medial - 1)); }

// Syllable 11171 gives U+D7A3, the last modern syllable.
std::string syllableText(int syllable) { return threeByteUtf8(0xAC00u + uint32_t(syllable)); }
