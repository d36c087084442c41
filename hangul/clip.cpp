// Clipping to the clip window, the window that _CCWp leads to. The driver
// asks these routines before it draws while _isclip is set.
//
// The arithmetic is 32-bit: coordinates near the ends of the 16-bit range
// must not wrap into a "visible" answer.
#include "hangul/hangul.h"

int16_t _isclip = 0;
int16_t _isfardataptr = 0;
checkarea_fn _checkarea = nullptr;
cliparea_fn _cliparea = nullptr;
clippnt_fn _clippnt = nullptr;

void hsetclip(int16_t on) {
    _isclip = on;
    _checkarea = __checkarea;
    _cliparea = __cliparea;
    _clippnt = __clippnt;
}

namespace {

struct clipwin {
    int32_t left, top, right, bottom;
};

clipwin clipwindow() {
    const window_t& w = **_CCWp;
    return {w.left, w.top, w.right, w.bottom};
}

// Cuts the low end of one axis [p, p + n) at lo; false when nothing is
// left. cut receives how much was taken off.
bool cutaxis(int32_t& p, int32_t& n, int32_t lo, int32_t& cut) {
    cut = 0;
    int32_t d = lo - p;
    if (d > 0) {
        n -= d;
        if (n <= 0) return false;
        cut = d;
        p = lo;
    }
    return true;
}

// Cuts the high end at hi; false when nothing is left.
bool cuthigh(int32_t p, int32_t& n, int32_t hi) {
    if (p > hi) return false;
    if (hi - p + 1 < n) n = hi - p + 1;
    return true;
}

}  // namespace

int16_t __checkarea(int16_t x, int16_t y, int16_t w, int16_t h, int16_t* x1, int16_t* y1, int16_t* x2,
                    int16_t* y2) {
    clipwin c = clipwindow();
    *x1 = int16_t(c.left);
    *y1 = int16_t(c.top);
    *x2 = int16_t(c.right);
    *y2 = int16_t(c.bottom);
    int32_t rx = c.right - x, by = c.bottom - y;
    return c.left <= x && c.top <= y && rx >= 0 && rx + 1 >= w && by >= 0 && by + 1 >= h;
}

int16_t __cliparea(int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
    clipwin c = clipwindow();
    int32_t px = *x, py = *y, pw = *w, ph = *h, cut;
    if (!cutaxis(px, pw, c.left, cut)) return 0;
    if (!cutaxis(py, ph, c.top, cut)) return 0;
    if (!cuthigh(px, pw, c.right)) return 0;
    if (!cuthigh(py, ph, c.bottom)) return 0;
    *x = int16_t(px);
    *y = int16_t(py);
    *w = int16_t(pw);
    *h = int16_t(ph);
    return 1;
}

int16_t _clipimage(int16_t* x, int16_t* y, int16_t* w, int16_t* h, int16_t* b, int16_t* rowskip,
                   int16_t* byteskip, uint8_t** S) {
    clipwin c = clipwindow();
    int32_t px = *x, py = *y, pw = *w, ph = *h, cut;
    int32_t x0 = px;
    if (!cutaxis(px, pw, c.left, cut)) return 0;
    int32_t bit = *b, skipbytes = *byteskip;
    uint8_t* src = *S;
    if (cut > 0) {
        int32_t e = bit + (px & 7) - (x0 & 7);
        if (e >= 8) ++src;
        if (e < 0) --src;
        bit = e & 7;
        skipbytes = (px >> 3) - (x0 >> 3);
    }
    if (!cutaxis(py, ph, c.top, cut)) return 0;
    int32_t skiprows = cut > 0 ? cut : *rowskip;
    if (!cuthigh(px, pw, c.right)) return 0;
    if (!cuthigh(py, ph, c.bottom)) return 0;
    *x = int16_t(px);
    *y = int16_t(py);
    *w = int16_t(pw);
    *h = int16_t(ph);
    *b = int16_t(bit);
    *byteskip = int16_t(skipbytes);
    *rowskip = int16_t(skiprows);
    *S = src;
    return 1;
}

int16_t __clippnt(int16_t x, int16_t y) {
    clipwin c = clipwindow();
    return c.left <= x && x <= c.right && c.top <= y && y <= c.bottom;
}
