// Windows and the coordinate rules: a position is relative to the current
// window, a negative one is absolute while `vcoord` is clear, and the second
// corner of a rectangle may be given as a size.
#include <cstdlib>

#include "hangul/hangul.h"

namespace {

// What a window holds before start-up: the whole 640 x 480 screen with
// usable cells and writers, so that no text call divides by a cell size of 0
// or calls through an empty entry (an unselected device still ends the
// program with its fatal message).
constexpr window_t loadwindow() {
    window_t w{};
    w.left = 0;
    w.top = 0;
    w.right = 639;
    w.bottom = 479;
    w.width = 640;
    w.height = 480;
    w.charspace = 8;
    w.linespace = 16;
    w.forecolor = 15;
    w.backcolor = 0;
    w.isnormattr = 1;
    w.xmag = 1;
    w.ymag = 1;
    w.hputchapxy = _hputch16x16;
    w.eputchapxy = _eputch8x16;
    w.hputfont = &_hputfont16x16;
    w.eputfont = &_hputfont8x16;
    w.tabsize = 8;
    return w;
}

// A font descriptor loaded as an image gets its body, tables and set counts
// from that image.
void completehanfont(hanfont_t h) {
    if (h == nullptr || h->body != nullptr || h->header == nullptr) return;
    uint8_t* image = static_cast<uint8_t*>(h->header);
    uint16_t bodyoffset = uint16_t(image[22] | image[23] << 8);
    h->body = image + 22 + bodyoffset;
    h->fontindex = reinterpret_cast<fontindex_t>(image + 22);
    h->initial = image[26];
    h->medial = image[27];
    h->final = image[28];
}

}  // namespace

window_t _defwin = loadwindow();
window_t _fullscrwin = loadwindow();
window_t* _CW = &_defwin;
window_t* _FW = &_fullscrwin;
window_t** _CCWp = &_FW;

int16_t hsetwindowpxy(window_t* w, int16_t l, int16_t t, int16_t r, int16_t b, int16_t forecolor,
                      int16_t backcolor, window_t* tmpl) {
    if (!_FW->vcoord) {
        if (l < 0 || t < 0 || l > _pxmax || t > _pymax || r == 0 || b == 0) return -1;
    }
    if (r <= 0) r = int16_t(l - r - 1);
    if (b <= 0) b = int16_t(t - b - 1);
    if (l > r || t > b) return -1;

    if (tmpl != nullptr) {
        *w = *tmpl;
    } else {
        const putfont_t& pf = *_defputfont;
        w->charspace = pf.charspace;
        w->linespace = pf.linespace;
        w->xmag = pf.xmag;
        w->ymag = pf.ymag;
        w->hputfont = pf.hputfont;
        w->eputfont = pf.eputfont;
        w->hputchapxy = _defputch->hputchapxy;
        w->eputchapxy = _defputch->eputchapxy;
        w->vcoord = 0;
        w->reserved1 = 0;
        w->isnormattr = 1;
        w->lastattr = 0;
        w->hanattr = attrfuncp_t{};
        w->engattr = attrfuncp_t{};
        completehanfont(_defhanfont);
        w->HAN = _defhanfont;
        w->ENG = _defengfont;
        w->AUX = nullptr;
        w->HGR = nullptr;
        w->EGR = nullptr;
        w->KSS = nullptr;
        w->USR = nullptr;
        w->HJA = nullptr;
        w->reserved2 = nullptr;
        w->autoscroll = nullptr;
        w->tabsize = 8;
        w->textjustify = 0;
    }
    w->left = l;
    w->top = t;
    w->right = r;
    w->bottom = b;
    w->width = int16_t(r - l + 1);
    w->height = int16_t(b - t + 1);
    w->apx = l;
    w->apy = t;
    w->forecolor = forecolor;
    w->backcolor = backcolor;
    w->hputchbuf = 0;
    return 0;
}

void hgotoxy(int16_t x, int16_t y) {
    window_t* w = _CW;
    if (w->charspace < 1 || w->linespace < 1) return;
    if (x < 1 || x > w->width / w->charspace || y < 1 || y > w->height / w->linespace) return;
    w->apx = int16_t(w->left + (x - 1) * w->charspace);
    w->apy = int16_t(w->top + (y - 1) * w->linespace);
    w->hputchbuf = 0;
}

void hclrscr() {
    window_t* w = _CW;
    if (_mouhiddenlevel == 0) mou__entry(w->left, w->top, w->width, w->height);
    _hclrscr(w->left, w->top, w->width, w->height, w->backcolor);
    if (_mouhiddenlevel == 0) mou__exit();
    hgotoxy(1, 1);
}

namespace {

int16_t toabsolute(int16_t p, int16_t origin, bool vcoord) {
    if (vcoord || p >= 0) return int16_t(origin + p);
    return int16_t(-p);
}

int16_t magnitude(int16_t p) { return int16_t(p < 0 ? -p : p); }

// One axis of a corner-and-corner-or-size rectangle: returns the size.
int16_t rectaxis(int16_t a, int16_t* c) {
    if (*c >= 0) return int16_t(*c - a + 1);
    int16_t size = int16_t(-*c);
    *c = int16_t(a - *c - 1);
    return size;
}

}  // namespace

void _calcpxy(int16_t* outx, int16_t* outy, int16_t px, int16_t py) {
    bool v = _CW->vcoord != 0;
    *outx = toabsolute(px, _CW->left, v);
    *outy = toabsolute(py, _CW->top, v);
}

int16_t _calcrectpsize(int16_t px1, int16_t py1, int16_t* px2, int16_t* py2, int16_t* w, int16_t* h) {
    int16_t a = px1, b = py1;
    if (!_CW->vcoord) {
        a = magnitude(px1);
        b = magnitude(py1);
    }
    *w = rectaxis(a, px2);
    *h = rectaxis(b, py2);
    return (*w > 0 && *h > 0) ? 0 : -1;
}

void _calcwin(int16_t px, int16_t py, rect_t* out, window_t* w) {
    const window_t& xsrc = (px >= 0 || w->vcoord) ? *w : *_FW;
    const window_t& ysrc = (py >= 0 || w->vcoord) ? *w : *_FW;
    out->left = xsrc.left;
    out->right = xsrc.right;
    out->width = xsrc.width;
    out->top = ysrc.top;
    out->bottom = ysrc.bottom;
    out->height = ysrc.height;
}
