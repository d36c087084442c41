// Scrolling: the pixels of a rectangle move up (EGA_hscroll) or down
// (EGA_hbackscroll) by n scan lines inside it; the n lines uncovered keep
// their old pixels. Whole bytes move all four planes at once through the
// latches (write mode 1); the partly covered edge bytes move one plane at a
// time under their mask, each destination read first so that its pixels
// outside the rectangle come back from the latches.
#include "hangul/ega/edgemask.h"
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

namespace {

struct scrollpass_t {
    uint16_t src, dst;   // first row's bytes
    int16_t step;        // from one row to the next: +_bpsl or -_bpsl
    int16_t rows;
};

// One edge column under `mask`, plane by plane from plane 3 down.
void edgeColumn(const scrollpass_t& p, uint8_t mask) {
    EGA_gc(8, mask);
    EGA_gc(5, 0);
    for (int plane = 3; plane >= 0; --plane) {
        EGA_gc(4, uint8_t(plane));
        EGA_mapmask(uint8_t(1 << plane));
        uint16_t src = p.src, dst = p.dst;
        for (int16_t r = 0; r < p.rows; ++r, src = uint16_t(src + p.step), dst = uint16_t(dst + p.step))
            EGA_rmw(dst, EGA_read(src));
    }
}

// m whole bytes a row, left to right: each read loads the latches with the
// source's four planes, each write stores them.
void middleBytes(const scrollpass_t& p, int16_t m) {
    EGA_gc(5, 1);
    EGA_mapmask(0x0F);
    uint16_t src = p.src, dst = p.dst;
    for (int16_t r = 0; r < p.rows; ++r, src = uint16_t(src + p.step), dst = uint16_t(dst + p.step))
        for (int16_t j = 0; j < m; ++j) {
            (void)EGA_read(uint16_t(src + j));
            EGA_write(uint16_t(dst + j), 0);
        }
}

// k rows from the source rows to the destination rows, x .. x + w - 1.
void move(scrollpass_t p, int16_t x, int16_t w) {
    EGA_gc(1, 0);
    const int16_t s = x & 7;
    int16_t rest = w;
    if (s != 0) {
        leftedge_t edge = EGA_leftedge(s, w);
        rest = edge.rest;
        edgeColumn(p, edge.mask);
        p.src = uint16_t(p.src + 1);
        p.dst = uint16_t(p.dst + 1);
    }
    const int16_t m = int16_t(rest >> 3);
    if (m != 0) {
        middleBytes(p, m);
        p.src = uint16_t(p.src + m);
        p.dst = uint16_t(p.dst + m);
    }
    const int16_t r = rest & 7;
    if (r != 0) edgeColumn(p, EGA_rightedge(r));
}

void scrollExit() {
    EGA_gc(4, 0);
    EGA_gc(5, 0);
    EGA_gc(8, 0xFF);
    EGA_mapmask(0x0F);
}

// Cuts the rectangle to the clip window; false when nothing moves.
bool scrollArea(int16_t& x, int16_t& y, int16_t& w, int16_t& h, int16_t n) {
    // A negative width or distance moves nothing.
    if (w < 0 || n < 0) return false;
    if (_isclip && _cliparea && !_cliparea(&x, &y, &w, &h)) return false;
    return h > n;
}

}  // namespace

void EGA_hscroll(int16_t x, int16_t y, int16_t w, int16_t h, int16_t n) {
    if (scrollArea(x, y, w, h, n)) {
        const int16_t k = int16_t(h - n);
        move({EGA_calcaddr(x, int16_t(y + n)), EGA_calcaddr(x, y), _bpsl, k}, x, w);
    }
    scrollExit();
}

void EGA_hbackscroll(int16_t x, int16_t y, int16_t w, int16_t h, int16_t n) {
    if (scrollArea(x, y, w, h, n)) {
        const int16_t k = int16_t(h - n);
        move({EGA_calcaddr(x, int16_t(y + h - 1 - n)), EGA_calcaddr(x, int16_t(y + h - 1)), int16_t(-_bpsl), k},
             x, w);
    }
    scrollExit();
}
