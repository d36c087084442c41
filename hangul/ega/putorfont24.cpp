// Glyph writers in OR mode, 12 x 24 and 24 x 24: only the glyph's 1-bits
// change the screen, each to exactly fore. Every byte touched is read and
// then written, so its other pixels come back from the latches; there is no
// back fill and no latch method.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 24;

// One column in all rows; on the VGA path the Bit Mask is the column's mask
// (on the EGA path a full mask is written too, and each row's bits replace it).
template <typename Bits>
void orColumn(const glyphsetup_t& g, int column, uint8_t mask, Bits bits) {
    if (g.ega && mask == 0xFF) EGA_gc(8, mask);
    EGA_orcolumn(g, column, mask, ROWS, bits);
}

void drawingMode(const glyphsetup_t& g, uint8_t fore) {
    EGA_gc(0, fore);
    EGA_gc(5, g.ega ? 0 : 3);
}

void put12x24(const glyphsetup_t& g, uint8_t fore) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    auto G = [&](int r) { return uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]); };
    auto G4 = [&](int r) { return uint16_t(G(r) >> 4); };
    const uint16_t N = uint16_t(~(0x0FFF >> s));
    drawingMode(g, fore);

    orColumn(g, 0, uint8_t(0xFF >> s), [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    if (s < 4)
        orColumn(g, 1, uint8_t(N >> 8), [&](int r) { return uint8_t(G4(r) << (4 - s)); });
    else
        orColumn(g, 1, 0xFF, [&](int r) { return uint8_t(G(r) >> s); });
    if (s > 4) orColumn(g, 2, uint8_t(N), [&](int r) { return uint8_t(G4(r) << (12 - s)); });
}

void put24x24(const glyphsetup_t& g, uint8_t fore) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    drawingMode(g, fore);

    EGA_gc(8, 0xFF);
    for (int r = 0; r < ROWS; ++r) {
        const uint8_t* row = glyph + 3 * r;
        EGA_orbyte(g, EGA_glyphaddr(g, 1, r), uint8_t((row[0] << 8 | row[1]) >> s));
        EGA_orbyte(g, EGA_glyphaddr(g, 2, r), uint8_t((row[1] << 8 | row[2]) >> s));
    }
    EGA_orcolumn(g, 0, uint8_t(0xFF >> s), ROWS, [&](int r) { return uint8_t(glyph[3 * r] >> s); });
    if (s != 0)
        EGA_orcolumn(g, 3, uint8_t(0xFF << (8 - s)), ROWS, [&](int r) { return uint8_t(glyph[3 * r + 2] << (8 - s)); });
}

}  // namespace

void EGA_hputORfont12x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    EGA_orglyph(EGA_ORfontsetup24, x, y, glyph, 12, ROWS, fore, put12x24);
}

void EGA_hputORfont24x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    EGA_orglyph(EGA_ORfontsetup24, x, y, glyph, 24, ROWS, fore, put24x24);
}
