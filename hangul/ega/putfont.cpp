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

uint16_t rowAddr(const glyphsetup_t& g, int column, int r) {
    return uint16_t(g.addr + column + r * g.stride);
}

// Latch method steps 1 to 5: the latch byte becomes back and is read back
// into the latches with interrupts off; Set/Reset then holds fore.
void loadBackLatches(uint16_t latchByte, uint8_t fore, uint8_t back, bool writeMode3) {
    EGA_gc(0, back);
    EGA_gc(8, 0xFF);
    if (writeMode3) EGA_gc(5, 3);
    EGA_write(latchByte, 0xFF);
    pc::disable();
    (void)EGA_read(latchByte);
    EGA_gc(0, fore);
}

// Fills the cell's part of a partial column with back: Bit Mask `mask`,
// every row read and written.
void backFill(const glyphsetup_t& g, int column, uint8_t mask) {
    EGA_gc(8, mask);
    for (int r = 0; r < ROWS; ++r) EGA_rmw(rowAddr(g, column, r), 0xFF);
}

// Draws the fore bits of a partial column over its back fill: `bits(r)` are
// the glyph bits of row r in this column, inside `mask`.
template <typename Bits>
void partialColumn(const glyphsetup_t& g, int column, uint8_t mask, Bits bits) {
    if (!g.ega) {
        EGA_gc(8, mask);
        for (int r = 0; r < ROWS; ++r) EGA_rmw(rowAddr(g, column, r), bits(r));
    } else {
        for (int r = 0; r < ROWS; ++r) {
            EGA_gc(8, bits(r));
            EGA_rmw(rowAddr(g, column, r), 0xFF);
        }
    }
}

void put8x16(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    if (s == 0) {
        loadBackLatches(g.addr, fore, back, false);
        if (!g.ega) {
            EGA_gc(5, 3);
            for (int r = 0; r < ROWS; ++r) EGA_write(rowAddr(g, 0, r), glyph[r]);
        } else {
            for (int r = 0; r < ROWS; ++r) {
                EGA_gc(8, glyph[r]);
                EGA_write(rowAddr(g, 0, r), 0xFF);
            }
        }
        pc::enable();
        return;
    }
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));
    EGA_gc(0, back);
    backFill(g, 0, L);
    backFill(g, 1, R);
    EGA_gc(0, fore);
    if (!g.ega) EGA_gc(5, 3);
    partialColumn(g, 0, L, [&](int r) { return uint8_t(glyph[r] >> s); });
    partialColumn(g, 1, R, [&](int r) { return uint8_t(glyph[r] << (8 - s)); });
}

void put16x16(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    if (s == 0) {
        loadBackLatches(g.addr, fore, back, false);
        if (!g.ega) {
            EGA_gc(5, 3);
            for (int r = 0; r < ROWS; ++r)
                EGA_writew(rowAddr(g, 0, r), uint16_t(glyph[2 * r] | glyph[2 * r + 1] << 8));
        } else {
            for (int r = 0; r < ROWS; ++r) {
                EGA_gc(8, glyph[2 * r]);
                EGA_write(rowAddr(g, 0, r), 0xFF);
                EGA_gc(8, glyph[2 * r + 1]);
                EGA_write(rowAddr(g, 1, r), 0xFF);
            }
        }
        pc::enable();
        return;
    }
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));
    EGA_gc(0, back);
    backFill(g, 0, L);
    backFill(g, 2, R);

    // Column 1 lies wholly inside the cell.
    loadBackLatches(rowAddr(g, 1, 0), fore, back, !g.ega);
    for (int r = 0; r < ROWS; ++r) {
        uint8_t m = uint8_t((glyph[2 * r] << 8 | glyph[2 * r + 1]) >> s);
        if (!g.ega) {
            EGA_write(rowAddr(g, 1, r), m);
        } else {
            EGA_gc(8, m);
            EGA_write(rowAddr(g, 1, r), 0xFF);
        }
    }
    pc::enable();

    partialColumn(g, 0, L, [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    partialColumn(g, 2, R, [&](int r) { return uint8_t(glyph[2 * r + 1] << (8 - s)); });
}

template <int W, void (*Put)(const glyphsetup_t&, uint8_t, uint8_t)>
void replaceWriter(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back) {
    int16_t clip[4];
    if (EGA_glyphclipped(x, y, W, ROWS, clip)) {
        glyphsetup_t g = EGA_fontsetup16(x, y, glyph);
        EGA_clippedglyph(g, x, y, W, ROWS, fore, back, true, clip);
    } else {
        Put(EGA_fontsetup16(x, y, glyph), uint8_t(fore), uint8_t(back));
    }
    EGA_glyphexit();
}

}  // namespace

void EGA_hputfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    replaceWriter<8, put8x16>(x, y, glyph, fore, back);
}

void EGA_hputfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    replaceWriter<16, put16x16>(x, y, glyph, fore, back);
}
