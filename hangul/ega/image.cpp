// Image body get and put. The body keeps whole screen bytes: an image put
// back at its own bit position is copied byte for byte with only its edge
// bytes under a mask; at another position the rotator shifts the bytes on
// their way and every inner byte is written in two passes under
// complementary masks.
#include "hangul/ega/edgemask.h"
#include "hangul/ega/ega.h"

#include "hangul/hangul.h"

namespace {

// One plane's copy: the screen byte and source byte of the current step,
// and how far each moves from one row to the next.
struct imagecopy_t {
    uint16_t a;          // screen byte offset
    const uint8_t* s;    // source byte
    int16_t rows;
    uint16_t bpsl;
    uint16_t B;          // source bytes per row
};

void step(imagecopy_t& c, int16_t k) {
    c.a = uint16_t(c.a + k);
    c.s += k;
}

// RMW one screen byte per row under the current Bit Mask.
void EGA_imagecolumn(const imagecopy_t& c) {
    uint16_t a = c.a;
    const uint8_t* s = c.s;
    for (int16_t r = 0; r < c.rows; r++, a = uint16_t(a + c.bpsl), s += c.B) EGA_rmw(a, *s);
}

// n source bytes per row onto n screen bytes without reading them: the
// bits outside the Bit Mask take the latches and are rewritten later.
void EGA_imagerun(const imagecopy_t& c, int16_t n) {
    uint16_t a = c.a;
    const uint8_t* s = c.s;
    for (int16_t r = 0; r < c.rows; r++, a = uint16_t(a + c.bpsl), s += c.B) {
        int16_t j = 0;
        if (a & 1) {
            EGA_write(a, s[0]);
            j = 1;
        }
        for (; j + 1 < n; j += 2) EGA_writew(uint16_t(a + j), uint16_t(s[j] | s[j + 1] << 8));
        if (j < n) EGA_write(uint16_t(a + j), s[j]);
    }
}

// n screen bytes per row, each read before it is written.
void EGA_imagerunrmw(const imagecopy_t& c, int16_t n) {
    uint16_t a = c.a;
    const uint8_t* s = c.s;
    for (int16_t r = 0; r < c.rows; r++, a = uint16_t(a + c.bpsl), s += c.B)
        for (int16_t j = 0; j < n; j++) EGA_rmw(uint16_t(a + j), s[j]);
}

// Same bit position on the screen as in the body: bytes go unchanged.
void EGA_imagealigned(imagecopy_t c, int16_t sx, int16_t w) {
    int16_t r = w;
    if (sx != 0) {
        leftedge_t edge = EGA_leftedge(sx, w);
        r = edge.rest;
        EGA_gc(8, edge.mask);
        EGA_imagecolumn(c);
        step(c, 1);
    }
    int16_t n = int16_t(r >> 3);
    if (n > 0) {
        EGA_gc(8, 0xFF);
        EGA_imagerun(c, n);
        step(c, n);
    }
    int16_t q = int16_t(r & 7);
    if (q != 0) {
        EGA_gc(8, EGA_rightedge(q));
        EGA_imagecolumn(c);
    }
}

// The screen position lies t bits right of the body's: screen byte j takes
// its low 8 - t bits from source byte j and its top t bits from byte j - 1.
void EGA_imageshiftright(imagecopy_t c, int16_t sx, int16_t t, int16_t w) {
    leftedge_t edge = EGA_leftedge(sx, w);
    int16_t R = edge.rest;
    EGA_gc(8, edge.mask);
    EGA_imagecolumn(c);
    step(c, 1);
    int16_t n = int16_t(R >> 3);
    if (n > 0) {
        EGA_gc(8, uint8_t(0xFF >> t));
        EGA_imagerun(c, n);
    }
    c.s -= 1;
    int16_t cnt = int16_t((R + 8 - t) >> 3);
    if (cnt > 0) {
        EGA_gc(8, uint8_t(~(0xFF >> t)));
        EGA_imagerunrmw(c, cnt);
        step(c, cnt);
    }
    int16_t q = int16_t(R & 7);
    if (q != 0 && q != t) {
        uint8_t mask = EGA_rightedge(q);
        if (q > t) {
            c.a = uint16_t(c.a - 1);
            mask = uint8_t(uint8_t(mask << t) >> t);
        }
        EGA_gc(8, mask);
        EGA_imagecolumn(c);
    }
}

// The screen position lies t bits left of the body's: screen byte j takes
// its top 8 - t bits from source byte j and its low t bits from byte j + 1.
void EGA_imageshiftleft(imagecopy_t c, int16_t b, int16_t t, int16_t w) {
    leftedge_t edge = EGA_leftedge(b, w);
    int16_t R = edge.rest;
    EGA_gc(8, uint8_t(edge.mask << t));
    EGA_imagecolumn(c);
    step(c, 1);
    int16_t n = int16_t(R >> 3);
    if (n > 0) {
        EGA_gc(8, uint8_t(0xFF << t));
        if (n > 1) EGA_imagerun(c, int16_t(n - 1));
        imagecopy_t last = c;
        step(last, int16_t(n - 1));
        EGA_imagecolumn(last);
    }
    c.a = uint16_t(c.a - 1);
    int16_t cnt = int16_t((R + 8 - t) >> 3);
    if (cnt > 0) {
        EGA_gc(8, uint8_t(~(0xFF << t)));
        EGA_imagerunrmw(c, cnt);
        step(c, cnt);
    }
    int16_t q = int16_t(R & 7);
    if (q != 0 && q != t) {
        uint8_t mask = EGA_rightedge(q);
        if (q < t) mask = uint8_t(mask >> (8 - t));
        if (q > t) {
            mask = uint8_t(mask << t);
            c.s -= 1;
        }
        EGA_gc(8, mask);
        EGA_imagecolumn(c);
    }
}

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

void EGA_hgetimage(int16_t x, int16_t y, int16_t w, int16_t h, void* body) {
    uint8_t* out = static_cast<uint8_t*>(body);
    uint16_t A = EGA_calcaddr(x, y);
    EGA_gc(5, 0);
    int16_t B = int16_t(((x + w - 1) >> 3) - (x >> 3) + 1);
    out[0] = uint8_t(x & 7);
    out[1] = 0;
    out[2] = uint8_t(B);
    out[3] = uint8_t(uint16_t(B) >> 8);
    uint8_t* d = out + 4;
    for (int p = 3; p >= 0; p--) {
        EGA_gc(4, uint8_t(p));
        uint16_t a = A;
        for (int16_t r = 0; r < h; r++, a = uint16_t(a + _bpsl))
            for (int16_t j = 0; j < B; j++) *d++ = EGA_read(uint16_t(a + j));
    }
    EGA_gc(4, 0);
}

void EGA_hputimage(int16_t x, int16_t y, int16_t w, int16_t h, void* body) {
    const uint8_t* img = static_cast<const uint8_t*>(body);
    uint16_t A = EGA_calcaddr(x, y);
    int16_t h0 = h;
    EGA_gc(5, 0);
    EGA_gc(1, 0);
    int16_t b = int16_t(get16(img) & 7);
    uint16_t B = get16(img + 2);
    uint8_t* S = const_cast<uint8_t*>(img + 4);
    int16_t rowskip = 0, byteskip = 0;
    bool visible = _isclip == 0 || _clipimage(&x, &y, &w, &h, &b, &rowskip, &byteskip, &S) != 0;
    if (visible) {
        int16_t sx = int16_t(x & 7);
        int16_t s = int16_t(sx - b);
        if (s > 0) EGA_gc(3, uint8_t(s));
        if (s < 0) EGA_gc(3, uint8_t(8 + s));
        imagecopy_t c;
        c.a = uint16_t(A + rowskip * _bpsl + byteskip);
        c.s = S + int32_t(rowskip) * B + byteskip;
        c.rows = h;
        c.bpsl = uint16_t(_bpsl);
        c.B = B;
        for (int p = 3; p >= 0; p--) {
            EGA_mapmask(uint8_t(1 << p));
            if (s == 0) EGA_imagealigned(c, sx, w);
            else if (s > 0) EGA_imageshiftright(c, sx, s, w);
            else EGA_imageshiftleft(c, b, int16_t(-s), w);
            c.s += uint32_t(B) * uint32_t(h0);  // the same rows of the next plane
        }
    }
    EGA_gc(1, 0);
    EGA_gc(3, 0);
    EGA_gc(8, 0xFF);
    EGA_mapmask(0x0F);
}
