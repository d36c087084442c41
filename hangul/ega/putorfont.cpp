// Glyph writers in OR mode, 8 x 16 and 16 x 16: only the glyph's 1-bits
// change the screen, each to exactly fore. Every byte touched is read and
// then written, so its other pixels come back from the latches unchanged.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 16;

void put8x16(const glyphsetup_t& g, uint8_t fore) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    if (s == 0) {
        EGA_orcolumn(g, 0, 0xFF, ROWS, [&](int r) { return glyph[r]; });
        return;
    }
    EGA_orcolumn(g, 0, uint8_t(0xFF >> s), ROWS, [&](int r) { return uint8_t(glyph[r] >> s); });
    EGA_orcolumn(g, 1, uint8_t(0xFF << (8 - s)), ROWS, [&](int r) { return uint8_t(glyph[r] << (8 - s)); });
}

void put16x16(const glyphsetup_t& g, uint8_t fore) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    if (s == 0) {
        EGA_gc(0, fore);
        if (!g.ega) {
            EGA_gc(5, 3);
            EGA_gc(8, 0xFF);
        }
        for (int r = 0; r < ROWS; ++r) {
            EGA_orbyte(g, EGA_glyphaddr(g, 0, r), glyph[2 * r]);
            EGA_orbyte(g, EGA_glyphaddr(g, 1, r), glyph[2 * r + 1]);
        }
        return;
    }
    EGA_gc(8, 0xFF);
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    for (int r = 0; r < ROWS; ++r)
        EGA_orbyte(g, EGA_glyphaddr(g, 1, r), uint8_t((glyph[2 * r] << 8 | glyph[2 * r + 1]) >> s));
    EGA_orcolumn(g, 0, uint8_t(0xFF >> s), ROWS, [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    EGA_orcolumn(g, 2, uint8_t(0xFF << (8 - s)), ROWS, [&](int r) { return uint8_t(glyph[2 * r + 1] << (8 - s)); });
}

}  // namespace

void EGA_hputORfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    EGA_orglyph(EGA_ORfontsetup16, x, y, glyph, 8, ROWS, fore, put8x16);
}

void EGA_hputORfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    EGA_orglyph(EGA_ORfontsetup16, x, y, glyph, 16, ROWS, fore, put16x16);
}
