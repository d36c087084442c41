#include "symbols.h"

namespace {

// A half-width glyph moved to the middle of the 16 x 16 cell.
Glyph16 centred(const UnifontGlyph& g) {
    if (g.width == 16) return g.bits;
    Glyph16 r;
    for (int y = 0; y < 16; ++y) r.rows[y] = uint16_t(g.bits.rows[y] >> 4);
    return r;
}

// A half-width box-drawing glyph stretched to 16 columns so that its arms
// still meet the neighbouring cells: the two middle columns stay one pixel
// each, the three columns on either side become seven.
Glyph16 stretched(const UnifontGlyph& g) {
    if (g.width == 16) return g.bits;
    Glyph16 r;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int src = x < 7 ? x * 3 / 7 : x == 7 ? 3 : x == 8 ? 4 : 5 + (x - 9) * 3 / 7;
            r.set(x, y, g.bits.pixel(src, y));
        }
    return r;
}

Glyph16 fromArt(const char* const art[16]) {
    Glyph16 g;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) g.set(x, y, art[y][x] == '#');
    return g;
}

// The message area's page mark: a return arrow in a frame.
const char* const kPageMark[16] = {
    "................",
    "################",
    "#..............#",
    "#..............#",
    "#..........##..#",
    "#..........##..#",
    "#..........##..#",
    "#....#.....##..#",
    "#...##.....##..#",
    "#..###########.#",
    "#.############.#",
    "#..###########.#",
    "#...##.........#",
    "#....#.........#",
    "#..............#",
    "################",
};

}  // namespace

std::vector<Glyph16> ksSymbols(const Unifont& font, int& missing) {
    std::vector<Glyph16> out(12 * 94);
    missing = 0;
    for (int row = 1; row <= 12; ++row)
        for (int col = 1; col <= 94; ++col) {
            uint8_t bytes[2] = {uint8_t(0xA0 + row), uint8_t(0xA0 + col)};
            uint32_t cp = toUnicode("EUC-KR", bytes, 2);
            // Unifont draws format characters as a dashed box with their
            // abbreviation; the table means a visible hyphen and a blank.
            if (cp == 0x00AD) cp = 0x2010;   // soft hyphen
            if (cp == 0x3164) continue;      // Hangul filler
            auto it = cp ? font.find(cp) : font.end();
            if (it == font.end()) {
                ++missing;
                continue;
            }
            out[size_t(94 * (row - 1) + col - 1)] = centred(it->second);
        }
    return out;
}

std::vector<Glyph16> graphicSymbols(const Unifont& font) {
    std::vector<uint32_t> codes;
    for (uint32_t cp = 0x2500; cp <= 0x256F; ++cp) codes.push_back(cp);   // box drawing, 0x00-0x6F
    for (uint32_t cp : {0x2580, 0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x25A0, 0x25A1})
        codes.push_back(cp);                                              // blocks, 0x70-0x79
    codes.push_back(0);                                                   // page mark, 0x7A
    for (uint32_t cp : {0x2190, 0x2191, 0x2192, 0x2193, 0x2194}) codes.push_back(cp);  // arrows, 0x7B-0x7F

    std::vector<Glyph16> out(128);
    for (size_t n = 0; n < 128; ++n) {
        if (n == 0x7A) {
            out[n] = fromArt(kPageMark);
            continue;
        }
        auto it = font.find(codes[n]);
        if (it == font.end()) continue;
        bool joins = codes[n] < 0x25A0;   // box drawing and block elements fill the cell
        out[n] = joins ? stretched(it->second) : centred(it->second);
    }
    return out;
}

std::vector<std::array<uint8_t, 16>> englishFont(const ConsoleFont& font, int& missing) {
    // Code page 437's picture symbols for the control bytes, and the house at 0x7F.
    static const uint32_t kPictures[32] = {
        0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    std::vector<std::array<uint8_t, 16>> out(128);
    missing = 0;
    for (uint32_t c = 1; c < 128; ++c) {
        if (c == 0x20) continue;   // the space stays blank
        uint32_t cp = c < 0x20 ? kPictures[c] : c == 0x7F ? 0x2302 : c;
        auto it = font.unicode.find(cp);
        if (it == font.unicode.end()) {
            ++missing;
            continue;
        }
        out[c] = font.glyphs[size_t(it->second)];
    }
    return out;
}
