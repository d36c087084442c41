// Text output: Johab strings at a position and bytes at the text cursor,
// with the control codes TAB, LF, CR (and BS at the cursor), wrapping at the
// right edge and line feeds, drawn through the window's per-glyph entries.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

#include <cstdlib>
#include <cstring>

// hsetwindowpxy copies the cell size, magnification and writers from _defputfont when it gets no
// template window, so changing that pointer affects windows set up afterwards, not existing ones.
putfont_t _putfont16 = {&_hputfont16x16, &_hputfont8x16, 8, 16, 1, 1};
putfont_t _putORfont16 = {&_hputORfont16x16, &_hputORfont8x16, 8, 16, 1, 1};
putfont_t* _defputfont = &_putfont16;
putchpair_t _putch16 = {_hputch16x16, _eputch8x16};
putchpair_t* _defputch = &_putch16;

// When set, LF also returns to the left edge; when clear, it keeps the column.
int16_t _islinefeednewline = 1;
// When set, every byte below 0x80 is drawn as a glyph, control codes included.
int16_t _noctrlcode = 0;
// When set, BS draws a space over the cell it steps back to.
int16_t _clearblank = 1;
// When set, hputch moves the cursor one cell on the first byte of a pair and takes the step back
// before drawing the character.
int16_t _allowhan1stcursormove = 0;
// Asked for a bitmap when the font has no glyph for a code; without the hook, or when it answers
// -1, a blank is drawn.
int16_t (*_hooknocode)(int16_t first, int16_t second, uint8_t* buf, int16_t width, int16_t height) = nullptr;
void (*_hookputch)(window_t* w, int16_t byte, int16_t x, int16_t y) = nullptr;
void (*_hookscroll)(rect_t* r, window_t* w) = nullptr;

namespace {

constexpr uint8_t BS = 0x08, TAB = 0x09, LF = 0x0A, CR = 0x0D, DEL = 0x7F;

rect_t windowRect(const window_t* w) {
    return {w->left, w->top, w->right, w->bottom, w->width, w->height};
}

// The step between tab stops, or 0 when the window has none that divides:
// a tab size or cell width of 0, or a product past 16 bits. Such a TAB is
// passed over like the other control codes that draw nothing.
int16_t tabStep(const window_t* w) {
    int step = int(w->tabsize) * int(w->charspace);
    return step >= 1 && step <= INT16_MAX ? int16_t(step) : 0;
}

int16_t nextTabStop(int16_t x, int16_t left, int16_t step) {
    // Goes to the next stop even from a position already on one: with step 64, offsets 64 and 70
    // both give 128. The step must not be 0.
    return int16_t(left + (int(x - left) / step) * step + step);
}

void lineFeedCursor(int16_t* y) {
    rect_t r = windowRect(_CW);
    _linefeed(&r, _CW, y);
}

void guardEntry(int16_t x, int16_t y, int16_t w, int16_t h) {
    if (!_mouhiddenlevel) mou__entry(x, y, w, h);
}

void guardExit() {
    if (!_mouhiddenlevel) mou__exit();
}

}  // namespace

// Moves y down one line if that whole line still fits, and otherwise leaves y where it was and
// scrolls if the window can. With bottom 479 and 16-pixel lines, 448 moves to 464, but 464 stays,
// so without autoscroll later text overwrites the last line. Callers reset x themselves.
void _linefeed(rect_t* r, window_t* w, int16_t* y) {
    *y = int16_t(*y + w->linespace);
    if (*y + w->linespace - 1 > w->bottom) {
        *y = int16_t(*y - w->linespace);
        if (w->autoscroll) {
            w->autoscroll();
            if (_hookscroll) _hookscroll(r, w);
        }
    }
}

// Draws up to n bytes or to the terminating zero, from a position relative to r. It works on its
// own x and y, so the window's text cursor does not move. An n of -1 arrives as 65535, in effect
// no limit.
void _hputsnpxy(rect_t* r, int16_t px, int16_t py, uint16_t n, const uint8_t* s) {
    window_t* w = _CW;
    const int16_t cs = w->charspace, ls = w->linespace;
    const int16_t tabw = tabStep(w);

    if (!w->vcoord) {
        // A start past the right edge is pulled back to the last cell, or the last two if the
        // string opens with a two-byte character: at width 640 with 8-pixel cells, 632 or 624.
        if (px >= r->width) px = int16_t(r->width - cs * (n > 0 && s[0] >= 0x80 ? 2 : 1));
        if (py >= r->height) py = int16_t(r->height - ls);
    }
    int16_t x = int16_t(r->left + px);
    int16_t y = int16_t(r->top + py);

    for (uint16_t i = 0; i < n && s[i] != 0; ++i) {
        const uint8_t c = s[i];
        if (c >= 0x80) {
            ++i;
            if (i >= n || s[i] == 0) return;   // a lone first byte is not drawn
            // Wraps before drawing when the second cell would start beyond the edge, so that a
            // character is not split between lines.
            if (!w->vcoord && x + cs > r->right) {
                x = r->left;
                _linefeed(r, w, &y);
            }
            hcode_t rec;
            _code->decode(&rec, c, s[i]);
            w->hputchapxy(&rec, x, y);
            x = int16_t(x + 2 * cs);
        } else if (_noctrlcode) {
            w->eputchapxy(c, x, y);
            x = int16_t(x + cs);
        } else if (c == TAB && tabw) {
            x = nextTabStop(x, r->left, tabw);
            // A stop inside the rectangle needs no edge check; one beyond it turns into a line
            // feed.
            if (x <= r->right) continue;
            _linefeed(r, w, &y);
            if (_islinefeednewline) {
                x = r->left;
                continue;
            }
        } else if (c == LF) {
            _linefeed(r, w, &y);
            if (_islinefeednewline) {
                x = r->left;
                continue;
            }
        } else if (c == CR) {
            x = r->left;
            continue;
        } else if (c < 0x20 || c == DEL) {
            // drawn as nothing
        } else {
            w->eputchapxy(c, x, y);
            x = int16_t(x + cs);
        }
        if (x > r->right && !w->vcoord) {
            x = r->left;
            _linefeed(r, w, &y);
        }
    }
}

// Draws one two-byte character at the cursor, wrapping first if both cells do not fit. The cursor
// is written back only at the end, so a -1 from the window's entry leaves it unmoved.
int16_t _hputch(int16_t first, int16_t second) {
    window_t* w = _CW;
    const int16_t cs = w->charspace;
    int16_t x = w->apx, y = w->apy;
    if (x + 2 * cs - 1 > w->right) {
        x = w->left;
        lineFeedCursor(&y);
    }
    hcode_t rec;
    _code->decode(&rec, first, second);
    if (w->hputchapxy(&rec, x, y) == -1) return -1;
    x = int16_t(x + 2 * cs);
    if (x > w->right) {
        x = w->left;
        lineFeedCursor(&y);
    }
    w->apx = x;
    w->apy = y;
    return 0;
}

// Handles one single-byte code at the cursor. Position changes are made on local copies and stored
// once at the end, after any wrap or scroll.
void _eputch(int16_t c) {
    window_t* w = _CW;
    const int16_t cs = w->charspace, ls = w->linespace;
    int16_t x = w->apx, y = w->apy;
    const uint8_t code = uint8_t(c);
    const int16_t tabw = tabStep(w);
    bool draw = false;

    if (_noctrlcode) {
        draw = true;
    } else if (code == BS) {
        x = int16_t(x - cs);
        if (x >= w->left) {
            if (_clearblank) w->eputchapxy(0x20, x, y);
        } else if (y - ls >= w->top) {
            // Stepping back past the left edge goes to the end of the line above: with left 0,
            // right 639 and 8-pixel cells, x becomes 632. On the top line the cursor stays at the
            // left edge instead.
            y = int16_t(y - ls);
            // The last whole cell of the line above.
            x = cs > 0 ? int16_t(w->left + (int(w->right - w->left + 1 - cs) / cs) * cs) : w->left;
            if (_clearblank) w->eputchapxy(0x20, x, y);
        } else {
            x = w->left;
        }
    } else if (code == TAB) {
        if (tabw) {
            x = nextTabStop(x, w->left, tabw);
            if (x > w->right) {
                x = w->left;
                lineFeedCursor(&y);
            }
        }
    } else if (code == LF) {
        lineFeedCursor(&y);
        if (_islinefeednewline) x = w->left;
    } else if (code == CR) {
        x = w->left;
    } else if (code >= 0x20 && code != DEL) {
        draw = true;
    }

    if (draw) {
        // Needed as well as the wrap after drawing, because the width may not be a multiple of the
        // cell. With right 643, a glyph at 632 leaves x at 640, which is not past the edge, yet
        // the next 8-pixel cell does not fit.
        if (x + cs - 1 > w->right) {
            x = w->left;
            lineFeedCursor(&y);
        }
        w->eputchapxy(c, x, y);
        x = int16_t(x + cs);
        if (x > w->right) {
            x = w->left;
            lineFeedCursor(&y);
        }
    }
    w->apx = x;
    w->apy = y;
}

// Takes text one byte at a time and keeps the first byte of a pair in the window's hputchbuf until
// the second arrives.
int16_t hputch(int16_t c) {
    window_t* w = _CW;
    const int16_t cs = w->charspace;
    // Accepts bytes passed as signed or unsigned char, so -120 and 0x88 mean the same. Anything
    // else, -1 included, drops a waiting first byte and returns 0.
    if (c >= 256 || c < -128 || c == -1) {
        w->hputchbuf = 0;
        return 0;
    }
    // Zero can mean that nothing is waiting because a stored first byte is at least 0x80. Whatever
    // byte comes next completes the pair, even a control code.
    if (w->hputchbuf) {
        if (_allowhan1stcursormove && w->apx >= cs) w->apx = int16_t(w->apx - cs);
        _hputch(w->hputchbuf, c);
        w->hputchbuf = 0;
        return c;
    }
    if ((c & 0xFF) >= 0x80) {
        w->hputchbuf = uint8_t(c);
        if (_allowhan1stcursormove) {
            // Wraps before the one-cell step so that both halves of the character fall on the same
            // line.
            if (w->apx + 2 * cs - 1 > w->right) {
                w->apx = w->left;
                lineFeedCursor(&w->apy);
            }
            w->apx = int16_t(w->apx + cs);
        }
        return c;
    }
    _eputch(c);
    return c;
}

void hputsnpxy(int16_t px, int16_t py, int16_t n, const char* s) {
    window_t* w = _CW;
    rect_t r;
    // Must run before the signs are removed, since a negative coordinate selects the full-screen
    // window for its axis.
    _calcwin(px, py, &r, w);
    if (!w->vcoord) {
        px = int16_t(std::abs(px));
        py = int16_t(std::abs(py));
    }
    if (w->textjustify == 1 || w->textjustify == 2) {
        const int16_t len = int16_t(std::strlen(s));
        // Bytes can stand for cells here because a two-byte character is two cells wide. Four
        // bytes at 8 pixels make 32, so centring starts 16 pixels left of px.
        const int16_t width = int16_t(w->charspace * len);
        px = w->textjustify == 1 ? int16_t(px - width / 2) : int16_t(px - (width + 1));
    }
    _hputsnpxy(&r, px, py, uint16_t(n), reinterpret_cast<const uint8_t*>(s));
}

void hputsnxy(int16_t x, int16_t y, int16_t n, const char* s) {
    window_t* w = _CW;
    rect_t r;
    _calcwin(x, y, &r, w);
    if (!w->vcoord && (x == 0 || y == 0)) return;
    const int16_t cs = w->charspace;
    // Cells count from 1, and a negative number counts on the full-screen window with that
    // window's cell size: 3 and -3 both give pixel 16 with 8-pixel cells. Zero was refused above
    // unless vcoord is set.
    int16_t px = x > 0 || w->vcoord ? int16_t(cs * (x - 1)) : int16_t(_FW->charspace * (-x - 1));
    int16_t py = y > 0 || w->vcoord ? int16_t(w->linespace * (y - 1)) : int16_t(_FW->linespace * (-y - 1));
    if (w->textjustify == 1 || w->textjustify == 2) {
        const int16_t len = int16_t(std::strlen(s));
        const int16_t width = int16_t(cs * len);
        px = w->textjustify == 1 ? int16_t(px + cs / 2 - width / 2) : int16_t(px + cs - width);
    }
    _hputsnpxy(&r, px, py, uint16_t(n), reinterpret_cast<const uint8_t*>(s));
}

void hsetoutputmode(putfont_t* pf) {
    // Without a mode selected the window keeps its writers and cell size.
    if (_hanmode == 0) return;
    _CW->hputfont = pf->hputfont;
    _CW->eputfont = pf->eputfont;
    _CW->charspace = pf->charspace;
    _CW->linespace = pf->linespace;
    _CW->xmag = pf->xmag;
    _CW->ymag = pf->ymag;
}

int16_t _hputch16x16(hcode_t* rec, int16_t x, int16_t y) {
    window_t* w = _CW;
    uint8_t buf[32];
    if (_hmakefont(buf, rec, 32) == -1) {
        if (!_hooknocode || _hooknocode(rec->first, rec->second, buf, 16, 16) == -1) std::memset(buf, 0, sizeof buf);
    }
    if (!w->isnormattr) _hmakefontattr(buf);
    // The guard must enclose the device write and be closed by guardExit, so that a mouse cursor
    // is hidden while its pixels change.
    guardEntry(x, y, int16_t(2 * w->charspace), w->linespace);
    (*w->hputfont)(x, y, buf, w->forecolor, w->backcolor, w->xmag, w->ymag);
    guardExit();
    if (_hookputch) {
        // Reported as two single bytes, one per cell, so the hook sees the same cell grid as for
        // single-byte text.
        _hookputch(w, rec->first, x, y);
        _hookputch(w, rec->second, int16_t(x + w->charspace), y);
    }
    return 0;
}

int16_t _eputch8x16(int16_t c, int16_t x, int16_t y) {
    window_t* w = _CW;
    uint8_t buf[16];
    uint8_t* p = _emakefont(c, 16);
    if (!p) {
        if (!_hooknocode || _hooknocode(c, 0, buf, 8, 16) == -1) std::memset(buf, 0, sizeof buf);
        p = buf;
    }
    if (!w->isnormattr) {
        // Attributes work on a copy: the font block is never changed.
        if (p != buf) farmemcpy(buf, p, sizeof buf);
        p = buf;
        _emakefontattr(buf);
    }
    guardEntry(x, y, w->charspace, w->linespace);
    (*w->eputfont)(x, y, p, w->forecolor, w->backcolor, w->xmag, w->ymag);
    guardExit();
    if (_hookputch) _hookputch(w, c, x, y);
    return 0;
}
