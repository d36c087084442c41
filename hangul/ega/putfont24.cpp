// Glyph writers in replace mode, 12 x 24 and 24 x 24: every pixel of the
// cell is written, 1-bits in fore and 0-bits in back. One drawing path
// serves every bit offset: partly covered bytes are back-filled through
// their mask and then read-modify-written, whole bytes go by the latch
// method (see putfont.cpp), with interrupts off from the latch read until
// the last whole byte is written.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 24;

void put12x24(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    auto G = [&](int r) { return uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]); };
    const uint8_t L = uint8_t(0xFF >> s);
    // The last, partly covered byte: column 1 for s = 0..3, column 2 (or
    // none when its mask is 0) for s = 4..7.
    const uint16_t N = uint16_t(~(0x0FFF >> s));
    const bool lastInColumn1 = (N >> 8) != 0xFF;
    const uint8_t M = lastInColumn1 ? uint8_t(N >> 8) : uint8_t(N);
    const int lastColumn = lastInColumn1 ? 1 : 2;
    auto lastBits = [&](int r) {
        uint16_t g4 = uint16_t(G(r) >> 4);
        return uint8_t(lastInColumn1 ? g4 << (4 - s) : g4 << (12 - s));
    };

    EGA_gc(5, 0);
    EGA_gc(0, back);
    if (s != 0) EGA_backfill(g, 0, L, ROWS);
    if (M != 0) EGA_backfill(g, lastColumn, M, ROWS);
    if (!g.ega) EGA_gc(5, 3);

    if (s != 0) {
        EGA_gc(0, fore);
        EGA_partialcolumn(g, 0, L, ROWS, [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    }
    if (s == 0 || s >= 4) {
        const int column = s == 0 ? 0 : 1;
        EGA_loadbacklatches(EGA_glyphaddr(g, column, 0), fore, back);
        for (int r = 0; r < ROWS; ++r)
            EGA_latchbyte(g, EGA_glyphaddr(g, column, r), s == 0 ? glyph[2 * r] : uint8_t(G(r) >> s));
        pc::enable();
    }
    if (M != 0) EGA_partialcolumn(g, lastColumn, M, ROWS, lastBits);
}

void put24x24(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));

    EGA_gc(5, 0);
    EGA_gc(0, back);
    EGA_backfill(g, 0, L, ROWS);
    if (s != 0) EGA_backfill(g, 3, R, ROWS);
    if (!g.ega) EGA_gc(5, 3);

    // Columns 1 and 2 lie wholly inside the cell for every s; the latch
    // byte is row 0 of the first whole column.
    EGA_loadbacklatches(EGA_glyphaddr(g, s == 0 ? 0 : 1, 0), fore, back);
    for (int r = 0; r < ROWS; ++r) {
        const uint8_t* row = glyph + 3 * r;
        EGA_latchbyte(g, EGA_glyphaddr(g, 1, r), uint8_t((row[0] << 8 | row[1]) >> s));
        EGA_latchbyte(g, EGA_glyphaddr(g, 2, r), uint8_t((row[1] << 8 | row[2]) >> s));
    }
    pc::enable();

    EGA_partialcolumn(g, 0, L, ROWS, [&](int r) { return uint8_t(glyph[3 * r] >> s); });
    if (s != 0) EGA_partialcolumn(g, 3, R, ROWS, [&](int r) { return uint8_t(glyph[3 * r + 2] << (8 - s)); });
}

}  // namespace

void EGA_hputfont12x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    EGA_replaceglyph(EGA_fontsetup24, x, y, glyph, 12, ROWS, fore, back, put12x24);
}

void EGA_hputfont24x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    EGA_replaceglyph(EGA_fontsetup24, x, y, glyph, 24, ROWS, fore, back, put24x24);
}
