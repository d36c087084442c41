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

uint16_t rowAddr(const glyphsetup_t& g, int column, int r) {
    return uint16_t(g.addr + column + r * g.stride);
}

// A partly covered column in back: Bit Mask `mask`, every row read and
// written (write mode 0, Set/Reset holds back).
void backFill(const glyphsetup_t& g, int column, uint8_t mask) {
    EGA_gc(8, mask);
    for (int r = 0; r < ROWS; ++r) EGA_rmw(rowAddr(g, column, r), 0xFF);
}

// The fore bits of a partly covered column over its back fill; `bits(r)`
// are row r's glyph bits for it, inside `mask`.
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

// The latch byte (row 0 of `firstColumn`) becomes back and is read into the
// latches with interrupts off; Set/Reset then holds fore.
void loadBackLatches(const glyphsetup_t& g, int firstColumn, uint8_t fore, uint8_t back) {
    EGA_gc(0, back);
    EGA_gc(8, 0xFF);
    EGA_write(rowAddr(g, firstColumn, 0), 0xFF);
    pc::disable();
    (void)EGA_read(rowAddr(g, firstColumn, 0));
    EGA_gc(0, fore);
}

// One whole byte from the latches: its 1-bits take fore, the rest back.
void latchByte(const glyphsetup_t& g, uint16_t addr, uint8_t bits) {
    if (!g.ega) {
        EGA_write(addr, bits);
    } else {
        EGA_gc(8, bits);
        EGA_write(addr, 0xFF);
    }
}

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
    if (s != 0) backFill(g, 0, L);
    if (M != 0) backFill(g, lastColumn, M);
    if (!g.ega) EGA_gc(5, 3);

    if (s != 0) {
        EGA_gc(0, fore);
        partialColumn(g, 0, L, [&](int r) { return uint8_t(glyph[2 * r] >> s); });
    }
    if (s == 0 || s >= 4) {
        const int column = s == 0 ? 0 : 1;
        loadBackLatches(g, column, fore, back);
        for (int r = 0; r < ROWS; ++r)
            latchByte(g, rowAddr(g, column, r), s == 0 ? glyph[2 * r] : uint8_t(G(r) >> s));
        pc::enable();
    }
    if (M != 0) partialColumn(g, lastColumn, M, lastBits);
}

void put24x24(const glyphsetup_t& g, uint8_t fore, uint8_t back) {
    const uint8_t* glyph = g.glyph;
    const int s = g.shift;
    const uint8_t L = uint8_t(0xFF >> s), R = uint8_t(0xFF << (8 - s));

    EGA_gc(5, 0);
    EGA_gc(0, back);
    backFill(g, 0, L);
    if (s != 0) backFill(g, 3, R);
    if (!g.ega) EGA_gc(5, 3);

    // Columns 1 and 2 lie wholly inside the cell for every s.
    loadBackLatches(g, s == 0 ? 0 : 1, fore, back);
    for (int r = 0; r < ROWS; ++r) {
        const uint8_t* row = glyph + 3 * r;
        latchByte(g, rowAddr(g, 1, r), uint8_t((row[0] << 8 | row[1]) >> s));
        latchByte(g, rowAddr(g, 2, r), uint8_t((row[1] << 8 | row[2]) >> s));
    }
    pc::enable();

    partialColumn(g, 0, L, [&](int r) { return uint8_t(glyph[3 * r] >> s); });
    if (s != 0) partialColumn(g, 3, R, [&](int r) { return uint8_t(glyph[3 * r + 2] << (8 - s)); });
}

template <int W, void (*Put)(const glyphsetup_t&, uint8_t, uint8_t)>
void replaceWriter(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back) {
    int16_t clip[4];
    if (EGA_glyphclipped(x, y, W, ROWS, clip)) {
        glyphsetup_t g = EGA_fontsetup24(x, y, glyph);
        EGA_clippedglyph(g, x, y, W, ROWS, fore, back, true, clip);
    } else {
        Put(EGA_fontsetup24(x, y, glyph), uint8_t(fore), uint8_t(back));
    }
    EGA_glyphexit();
}

}  // namespace

void EGA_hputfont12x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    replaceWriter<12, put12x24>(x, y, glyph, fore, back);
}

void EGA_hputfont24x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t, int16_t) {
    replaceWriter<24, put24x24>(x, y, glyph, fore, back);
}
