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

// Replace writers: no register is written before the path chooses its
// mode. (The path flag is not consulted: both adapters take the same path.)
glyphsetup_t EGA_fontsetupnm(int16_t x, int16_t y, const uint8_t* glyph) { return EGA_glyphcell(x, y, glyph); }

glyphsetup_t EGA_ORfontsetupnm(int16_t x, int16_t y, const uint8_t* glyph) { return EGA_fontsetup16(x, y, glyph); }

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

// Calls line(addr, bytes, n) for every scan line of the magnified cell,
// top to bottom, with the n bytes its glyph row emits.
template <typename Line>
void eachScanLine(const magcell_t& c, Line line) {
    uint8_t bytes[MAX_LINE_BYTES];
    uint16_t addr = c.g.addr;
    for (int r = 0; r < ROWS; ++r) {
        const int n = lineBytes(c, glyphRow(c, r), bytes);
        for (int copy = 0; copy < c.ymag; ++copy, addr = uint16_t(addr + c.g.stride)) line(addr, bytes, n);
    }
}

// Aligned: one latch byte of back serves the whole glyph; every byte is then
// written once without a read, its 1-bits taking fore from Set/Reset.
void replaceAligned(const magcell_t& c, uint8_t fore, uint8_t back) {
    EGA_gc(5, 0);
    EGA_gc(1, 0x0F);
    EGA_loadbacklatches(c.g.addr, fore, back);
    eachScanLine(c, [](uint16_t line, const uint8_t* bytes, int n) {
        for (int j = 0; j < n; ++j) {
            EGA_gc(8, bytes[j]);
            EGA_write(uint16_t(line + j), 0xFF);
        }
    });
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
    eachScanLine(c, [&](uint16_t line, const uint8_t* bytes, int n) {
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
    });
}

// OR mode: each emitted byte, edge bytes and empty ones included, is read
// and written under its bits as the Bit Mask; Set/Reset holds fore.
void orPath(const magcell_t& c, uint8_t fore) {
    EGA_gc(0, fore);
    eachScanLine(c, [](uint16_t line, const uint8_t* bytes, int n) {
        for (int j = 0; j < n; ++j) {
            EGA_gc(8, bytes[j]);
            EGA_rmw(uint16_t(line + j), 0xFF);
        }
    });
}

template <int BITS, bool REPLACE>
void magWriter(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag, int16_t ymag) {
    // The magnifications are 8-bit repeat counts; a count of 0 draws nothing.
    const int xm = uint8_t(xmag), ym = uint8_t(ymag);
    if (xm == 0 || ym == 0) return;
    EGA_glyphwriter(
        REPLACE ? EGA_fontsetupnm : EGA_ORfontsetupnm, x, y, glyph, BITS, ROWS, fore, back, REPLACE,
        [&](const glyphsetup_t& g) {
            const magcell_t c{g, BITS, xm, ym};
            if (!REPLACE)
                orPath(c, uint8_t(fore));
            else if (c.g.shift == 0)
                replaceAligned(c, uint8_t(fore), uint8_t(back));
            else
                replaceUnaligned(c, uint8_t(fore), uint8_t(back));
        },
        int16_t(xm), int16_t(ym));
}

}  // namespace

void EGA_hputfont8nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag, int16_t ymag) {
    magWriter<8, true>(x, y, glyph, fore, back, xmag, ymag);
}

void EGA_hputfont16nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag, int16_t ymag) {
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
