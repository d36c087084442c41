// Box fill and horizontal line in one colour through Set/Reset. Edge bytes
// are read-modify-written under their masks; whole bytes are stored without
// reading, as words on even addresses.
#include "hangul/ega/edgemask.h"
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

namespace {

// One row of n whole bytes from a: a leading byte when a is odd, then words,
// then a last byte when one remains.
void fillrun(uint16_t a, int16_t n) {
    if (a & 1) {
        EGA_write(a, 0xFF);
        ++a;
        --n;
    }
    for (; n >= 2; n -= 2, a += 2) EGA_writew(a, 0xFFFF);
    if (n == 1) EGA_write(a, 0xFF);
}

void rmwcolumn(uint16_t a, int16_t h) {
    for (int16_t row = 0; row < h; ++row, a += uint16_t(_bpsl)) EGA_rmw(a, 0xFF);
}

}  // namespace

void EGA_hclrscr(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color) {
    if (_isclip == 0 || _cliparea == nullptr || _cliparea(&x, &y, &w, &h)) {
        uint16_t a = EGA_calcaddr(x, y);
        EGA_gc(5, 0);
        EGA_gc(1, 0x0F);
        EGA_gc(0, uint8_t(color));

        int16_t s = x & 7;
        int16_t r = w;
        if (s != 0) {
            leftedge_t edge = EGA_leftedge(s, w);
            r = edge.rest;
            EGA_gc(8, edge.mask);
            rmwcolumn(a, h);
            ++a;
        }

        int16_t n = int16_t(r >> 3);
        if (n > 0) {
            EGA_gc(8, 0xFF);
            uint16_t row = a;
            for (int16_t i = 0; i < h; ++i, row += uint16_t(_bpsl)) fillrun(row, n);
            a = uint16_t(a + n);
        }

        int16_t q = r & 7;
        if (q != 0) {
            EGA_gc(8, EGA_rightedge(q));
            rmwcolumn(a, h);
        }
    }
    EGA_gc(0, 0);
    EGA_gc(1, 0);
    EGA_gc(8, 0xFF);
}

void EGA_hhline(int16_t x, int16_t y, int16_t len, int16_t color) { EGA_hclrscr(x, y, len, 1, color); }
