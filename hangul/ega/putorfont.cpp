// Glyph writers in OR mode, 8 x 16 and 16 x 16: only the glyph's 1-bits
// change the screen, each to exactly fore. Every byte touched is read and
// then written, so its other pixels come back from the latches unchanged.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 16;

uint16_t rowAddr(const glyphsetup_t& g, int column, int r) {
    return uint16_t(g.addr + column + r * g.stride);
}

// One byte in OR mode: write mode 3 takes the pixels from the value itself,
// the EGA's write mode 0 from the Bit Mask.
void orByte(const glyphsetup_t& g, uint16_t addr, uint8_t bits) {
    if (g.ega) EGA_gc(8, bits);
    EGA_rmw(addr, bits);
}

// One column in all rows; on the VGA path the Bit Mask is the column's mask.
template <typename Bits>
void orColumn(const glyphsetup_t& g, int column, uint8_t mask, Bits bits) {
    if (!g.ega) EGA_gc(8, mask);
    for (int r = 0; r < ROWS; ++r) orByte(g, rowAddr(g, column, r), bits(r));
}

void put8x16(const glyphsetup_t& g, uint8_t fore) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    if (s == 0) {
        orColumn(g, 0, 0xFF, [&](int r) { return glyph[r]; });
        return;
    }
    orColumn(g, 0, uint8_t(0xFF >> s), [&](int r) { return uint8_t(glyph[r] >> s); });
    orColumn(g, 1, uint8_t(0xFF << (8 - s)), [&](int r) { return uint8_t(glyph[r] << (8 - s)); });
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
            orByte(g, rowAddr(g, 0, r), glyph[2 * r]);
            orByte(g, rowAddr(g, 1, r), glyph[2 * r + 1]);
        }
        return;
    }
    EGA_gc(8, 0xFF);
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    for (int r = 0; r < ROWS; ++r)
        orByte(g, rowAddr(g, 1, r), uint8_t((glyph[2 * r] << 8 | glyph[2 * r + 1]) >> s));
    orColumn(g, 0, uint8_t(0xFF >> s), [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    orColumn(g, 2, uint8_t(0xFF << (8 - s)), [&](int r) { return uint8_t(glyph[2 * r + 1] << (8 - s)); });
}

template <int W, void (*Put)(const glyphsetup_t&, uint8_t)>
void orWriter(int16_t x, int16_t y, uint8_t* glyph, int16_t fore) {
    int16_t clip[4];
    if (EGA_glyphclipped(x, y, W, ROWS, clip)) {
        glyphsetup_t g = EGA_ORfontsetup16(x, y, glyph);
        EGA_clippedglyph(g, x, y, W, ROWS, fore, 0, false, clip);
    } else {
        Put(EGA_ORfontsetup16(x, y, glyph), uint8_t(fore));
    }
    EGA_glyphexit();
}

}  // namespace

void EGA_hputORfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    orWriter<8, put8x16>(x, y, glyph, fore);
}

void EGA_hputORfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t, int16_t, int16_t) {
    orWriter<16, put16x16>(x, y, glyph, fore);
}
