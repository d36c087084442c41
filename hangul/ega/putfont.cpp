// Glyph writers in replace mode, 8 x 16 and 16 x 16: every pixel of the cell
// is written, 1-bits in fore and 0-bits in back.
//
// Screen bytes that lie wholly inside the cell are written by the latch
// method: one byte is filled with back and read, so the latches hold back in
// every plane; then each byte is written once without being read, its glyph
// bits taking fore (write mode 3, or the bits in the Bit Mask on an EGA) and
// the rest the latches. Any read in between would reload the latches, so
// interrupts are off from that read until the last such byte is written.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 16;

void put8x16(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    if (s == 0) {
        EGA_loadbacklatches(g.addr, fore, back);
        if (!g.ega) EGA_gc(5, 3);
        for (int r = 0; r < ROWS; ++r) EGA_latchbyte(g, EGA_glyphaddr(g, 0, r), glyph[r]);
        pc::enable();
        return;
    }
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));
    EGA_gc(0, back);
    EGA_backfill(g, 0, L, ROWS);
    EGA_backfill(g, 1, R, ROWS);
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    EGA_partialcolumn(g, 0, L, ROWS, [&](int r) { return uint8_t(glyph[r] >> s); });
    EGA_partialcolumn(g, 1, R, ROWS, [&](int r) { return uint8_t(glyph[r] << (8 - s)); });
}

void put16x16(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    if (s == 0) {
        EGA_loadbacklatches(g.addr, fore, back);
        if (!g.ega) {
            EGA_gc(5, 3);
            for (int r = 0; r < ROWS; ++r)
                EGA_writew(EGA_glyphaddr(g, 0, r), uint16_t(glyph[2 * r] | glyph[2 * r + 1] << 8));
        } else {
            for (int r = 0; r < ROWS; ++r) {
                EGA_latchbyte(g, EGA_glyphaddr(g, 0, r), glyph[2 * r]);
                EGA_latchbyte(g, EGA_glyphaddr(g, 1, r), glyph[2 * r + 1]);
            }
        }
        pc::enable();
        return;
    }
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));
    EGA_gc(0, back);
    EGA_backfill(g, 0, L, ROWS);
    EGA_backfill(g, 2, R, ROWS);

    // Column 1 lies wholly inside the cell.
    EGA_loadbacklatches(EGA_glyphaddr(g, 1, 0), fore, back, !g.ega);
    for (int r = 0; r < ROWS; ++r)
        EGA_latchbyte(g, EGA_glyphaddr(g, 1, r), uint8_t((glyph[2 * r] << 8 | glyph[2 * r + 1]) >> s));
    pc::enable();

    EGA_partialcolumn(g, 0, L, ROWS, [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    EGA_partialcolumn(g, 2, R, ROWS, [&](int r) { return uint8_t(glyph[2 * r + 1] << (8 - s)); });
}

}  // namespace

void EGA_hputfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    EGA_replaceglyph(EGA_fontsetup16, x, y, glyph, 8, ROWS, fore, back, put8x16);
}

void EGA_hputfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    EGA_replaceglyph(EGA_fontsetup16, x, y, glyph, 16, ROWS, fore, back, put16x16);
}
