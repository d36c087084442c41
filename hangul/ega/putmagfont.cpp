// Magnified glyph writers: every bit of an 8 x 16 or 16 x 16 glyph becomes a
// block of xmag x ymag pixels. One bit stream turns each glyph row into
// whole screen bytes (the first and last byte of an unaligned scan line hold
// only the cell's part); the replace writers put them through the latch
// method, the OR writers read-modify-write each of them. Both adapters take
// the same path: only write modes 0 and 2 are used.
#include "hangul/ega/ega.h"
#include "hangul/ega/glyphpath.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr int ROWS = 16;
// 16 bits of 255 copies each, plus the unaligned line's extra byte.
constexpr int MAX_LINE_BYTES = 16 * 255 / 8 + 1;

struct magcell_t {
    glyphsetup_t g;
    int bits;      // glyph bits a row: 8 or 16
    int xmag, ymag;
};

// Replace writers: no register is written before the path chooses its mode.
glyphsetup_t EGA_fontsetupnm(int16_t x, int16_t y, const uint8_t* glyph) {
    glyphsetup_t g;
    g.ega = false;   // not consulted: both adapters take the same path
    g.addr = EGA_calcaddr(x, y);
    g.stride = _bpsl;
    g.glyph = glyph;
    g.shift = int16_t(x & 7);
    return g;
}

glyphsetup_t EGA_ORfontsetupnm(int16_t x, int16_t y, const uint8_t* glyph) {
    glyphsetup_t g = EGA_fontsetupnm(x, y, glyph);
    EGA_gc(5, 0);
    EGA_gc(1, 0x0F);
    return g;
}

uint16_t glyphRow(const magcell_t& c, int r) {
    const uint8_t* glyph = c.g.glyph;
    return c.bits == 8 ? glyph[r] : uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]);
}

// The bytes one scan line of glyph row `row` emits. Each bit enters the
// assembled byte xmag times at its low end; the counter starts at the bit
// offset, so an unaligned line's first byte holds 8 - s bits under s zero
// bits, and its s left-over bits are moved to the top of a last byte.
int lineBytes(const magcell_t& c, uint16_t row, uint8_t* out) {
    const int s = c.g.shift;
    int n = 0, counter = s;
    uint8_t d = 0;
    for (int b = c.bits - 1; b >= 0; --b) {
        const uint8_t bit = (row >> b) & 1;
        for (int copy = 0; copy < c.xmag; ++copy) {
            d = uint8_t(d << 1 | bit);
            if (++counter == 8) {
                out[n++] = d;
                counter = 0;
            }
        }
    }
    if (s != 0) out[n++] = uint8_t(d << (8 - s));
    return n;
}

// Aligned: one latch byte of back serves the whole glyph; every byte is then
// written once without a read, its 1-bits taking fore from Set/Reset.
void replaceAligned(const magcell_t& c, uint8_t fore, uint8_t back) {
    EGA_gc(5, 0);
    EGA_gc(1, 0x0F);
    EGA_gc(0, back);
    EGA_gc(8, 0xFF);
    EGA_write(c.g.addr, 0xFF);
    pc::disable();
    (void)EGA_read(c.g.addr);
    EGA_gc(0, fore);
    uint8_t bytes[MAX_LINE_BYTES];
    uint16_t line = c.g.addr;
    for (int r = 0; r < ROWS; ++r) {
        const int n = lineBytes(c, glyphRow(c, r), bytes);
        for (int copy = 0; copy < c.ymag; ++copy, line = uint16_t(line + c.g.stride))
            for (int j = 0; j < n; ++j) {
                EGA_gc(8, bytes[j]);
                EGA_write(uint16_t(line + j), 0xFF);
            }
    }
    pc::enable();
}

// Unaligned, in write mode 2: the edge bytes are back-filled under their
// masks and then take the fore bits, both by read-modify-write; the whole
// bytes between them take their pixels from a latch byte of back prepared
// on each scan line.
void replaceUnaligned(const magcell_t& c, uint8_t fore, uint8_t back) {
    const int s = c.g.shift;
    const uint8_t leftMask = uint8_t(0xFF >> s), rightMask = uint8_t(0xFF << (8 - s));
    EGA_gc(5, 2);
    uint8_t bytes[MAX_LINE_BYTES];
    uint16_t line = c.g.addr;
    for (int r = 0; r < ROWS; ++r) {
        const int n = lineBytes(c, glyphRow(c, r), bytes);
        for (int copy = 0; copy < c.ymag; ++copy, line = uint16_t(line + c.g.stride)) {
            EGA_gc(8, leftMask);
            EGA_rmw(line, back);
            EGA_gc(8, bytes[0]);
            EGA_rmw(line, fore);
            if (n > 2) {
                const uint16_t latchByte = uint16_t(line + 1);
                EGA_gc(8, 0xFF);
                EGA_write(latchByte, back);
                pc::disable();
                (void)EGA_read(latchByte);
                for (int j = 1; j < n - 1; ++j) {
                    EGA_gc(8, bytes[j]);
                    EGA_write(uint16_t(line + j), fore);
                }
                pc::enable();
            }
            const uint16_t last = uint16_t(line + n - 1);
            EGA_gc(8, rightMask);
            EGA_rmw(last, back);
            EGA_gc(8, bytes[n - 1]);
            EGA_rmw(last, fore);
        }
    }
}

// OR mode: each emitted byte, edge bytes and empty ones included, is read
// and written under its bits as the Bit Mask; Set/Reset holds fore.
void orPath(const magcell_t& c, uint8_t fore) {
    EGA_gc(0, fore);
    uint8_t bytes[MAX_LINE_BYTES];
    uint16_t line = c.g.addr;
    for (int r = 0; r < ROWS; ++r) {
        const int n = lineBytes(c, glyphRow(c, r), bytes);
        for (int copy = 0; copy < c.ymag; ++copy, line = uint16_t(line + c.g.stride))
            for (int j = 0; j < n; ++j) {
                EGA_gc(8, bytes[j]);
                EGA_rmw(uint16_t(line + j), 0xFF);
            }
    }
}

template <int BITS, bool REPLACE>
void magWriter(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag, int16_t ymag) {
    // The magnifications are 8-bit repeat counts; a count of 0 draws nothing.
    const int xm = uint8_t(xmag), ym = uint8_t(ymag);
    if (xm == 0 || ym == 0) return;
    const int16_t W = int16_t(BITS * xm), H = int16_t(ROWS * ym);
    auto setup = [&] { return REPLACE ? EGA_fontsetupnm(x, y, glyph) : EGA_ORfontsetupnm(x, y, glyph); };
    int16_t clip[4];
    if (EGA_glyphclipped(x, y, W, H, clip)) {
        glyphsetup_t g = setup();
        EGA_clippedglyph(g, x, y, BITS, ROWS, fore, back, REPLACE, clip, int16_t(xm), int16_t(ym));
    } else {
        const magcell_t c{setup(), BITS, xm, ym};
        if (!REPLACE)
            orPath(c, uint8_t(fore));
        else if (c.g.shift == 0)
            replaceAligned(c, uint8_t(fore), uint8_t(back));
        else
            replaceUnaligned(c, uint8_t(fore), uint8_t(back));
    }
    EGA_glyphexit();
}

}  // namespace

void EGA_hputfont8nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                        int16_t ymag) {
    magWriter<8, true>(x, y, glyph, fore, back, xmag, ymag);
}

void EGA_hputfont16nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                         int16_t ymag) {
    magWriter<16, true>(x, y, glyph, fore, back, xmag, ymag);
}

void EGA_hputORfont8nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                          int16_t ymag) {
    magWriter<8, false>(x, y, glyph, fore, back, xmag, ymag);
}

void EGA_hputORfont16nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                           int16_t ymag) {
    magWriter<16, false>(x, y, glyph, fore, back, xmag, ymag);
}
