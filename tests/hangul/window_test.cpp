// Windows and the coordinate rules.
#include "hangul/core_fixture.h"

#include <cstring>
#include <vector>

namespace {

// The library as after start-up in the 640 x 480 mode, without a machine:
// only the screen state and the default window.
void screen640x480() {
    // The reset comes first, so that nothing an earlier test stored in the library's globals
    // survives. The screen size has to be set before the window call, which checks corners against
    // it.
    core::resetLibrary();
    _hanmode = 3;
    _pxwidth = 640;
    _pyheight = 480;
    _pxmax = 639;
    _pymax = 479;
    ASSERT_EQ(hsetwindowpxy(&_defwin, 0, 0, 639, 479, 15, 0, nullptr), 0);
    // Copied after the default window has been placed, since negative positions are resolved
    // against this one.
    _fullscrwin = _defwin;
}

// A test's own window as the current one, until the test ends: the library's
// _CW is not left pointing at a window that is gone.
struct CurrentWindow {
    // The initializer runs before the constructor's body, so the old pointer is saved before it is
    // replaced. Declared after the window it is given, the guard is destroyed first, also when an
    // ASSERT leaves the test early.
    window_t* was = _CW;
    explicit CurrentWindow(window_t* w) { _CW = w; }
    ~CurrentWindow() { _CW = was; }
};

TEST(Window, LoadValuesAreUsable) {
    const window_t& w = core::kLoadWindow;
    EXPECT_EQ(w.charspace, 8);
    EXPECT_EQ(w.linespace, 16);
    EXPECT_EQ(w.xmag, 1);
    EXPECT_EQ(w.ymag, 1);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    EXPECT_EQ(w.hputfont, &_hputfont16x16);
    EXPECT_EQ(w.eputfont, &_hputfont8x16);
    EXPECT_EQ(w.hputchapxy, _hputch16x16);
    EXPECT_EQ(w.eputchapxy, _eputch8x16);
    EXPECT_EQ(w.tabsize, 8);
    EXPECT_NE(w.isnormattr, 0);
    EXPECT_EQ(_CW, &_defwin);
    EXPECT_EQ(_FW, &_fullscrwin);
    // The chain runs through two pointers: _CCWp leads to _FW, which leads to the full-screen
    // window.
    EXPECT_EQ(_CCWp, &_FW);
}

// Nothing but the load values is in place here, so a zero cell size among them would mean a
// division by zero. Cell (3, 2) gives 2 * 8 = 16 and 1 * 16 = 16.
TEST(Window, GotoBeforeStartUpDividesByUsableCells) {
    core::resetLibrary();
    hgotoxy(3, 2);
    EXPECT_EQ(_CW->apx, 16);
    EXPECT_EQ(_CW->apy, 16);
}

// Cells count from 1, and 640 / 8 = 80 columns by 480 / 16 = 30 lines fit, so (80, 30) is the last
// one, at (632, 464). Zero, negative and larger values are ignored.
TEST(HGotoXY, CellsInsideAndOutsideTheWindow) {
    screen640x480();
    struct Case {
        int16_t x, y;
        bool moves;
        int16_t apx, apy;
    };
    for (Case c : {Case{80, 30, true, 632, 464}, Case{1, 1, true, 0, 0}, Case{81, 1, false, 0, 0},
                   Case{1, 31, false, 0, 0}, Case{0, 5, false, 0, 0}, Case{5, 0, false, 0, 0},
                   Case{-1, 1, false, 0, 0}, Case{40, 15, true, 312, 224}}) {
        // No cell has these coordinates, so a refused call that still writes the cursor is
        // noticed. The pending byte, too, is dropped by a successful move and kept by a refused
        // one.
        _CW->apx = -7;
        _CW->apy = -9;
        _CW->hputchbuf = 0xB0;
        hgotoxy(c.x, c.y);
        if (c.moves) {
            EXPECT_EQ(_CW->apx, c.apx) << c.x << "," << c.y;
            EXPECT_EQ(_CW->apy, c.apy) << c.x << "," << c.y;
            EXPECT_EQ(_CW->hputchbuf, 0);
        } else {
            EXPECT_EQ(_CW->apx, -7) << c.x << "," << c.y;
            EXPECT_EQ(_CW->apy, -9) << c.x << "," << c.y;
            EXPECT_EQ(_CW->hputchbuf, 0xB0);
        }
    }
}

TEST(HGotoXY, CountsFromTheWindowsCorner) {
    screen640x480();
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 100, 50, 299, 149, 7, 1, nullptr), 0);
    CurrentWindow current(&w);
    hgotoxy(25, 6);
    EXPECT_EQ(w.apx, 100 + 24 * 8);
    EXPECT_EQ(w.apy, 50 + 5 * 16);
    // The refused column leaves the cursor where the call before put it.
    hgotoxy(26, 1);   // 200 / 8 = 25 cells
    EXPECT_EQ(w.apx, 100 + 24 * 8);
}

// With vcoord clear, a negative value is a distance from the full screen's corner: -5 gives 5,
// while the 7 beside it still counts from the window and gives 57. With vcoord set it is an
// ordinary offset: 100 - 5 = 95 and 50 - 7 = 43. Zero belongs to the window in both cases.
TEST(CalcPxy, NegativePositions) {
    screen640x480();
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 100, 50, 299, 149, 7, 1, nullptr), 0);
    CurrentWindow current(&w);
    struct Case {
        char vcoord;
        int16_t px, py, x, y;
    };
    for (Case c : {Case{0, -5, 7, 5, 57}, Case{1, -5, 7, 95, 57}, Case{0, 10, 20, 110, 70},
                   Case{0, -5, -7, 5, 7}, Case{1, -5, -7, 95, 43}, Case{0, 0, 0, 100, 50},
                   Case{1, 0, 0, 100, 50}}) {
        w.vcoord = c.vcoord;
        int16_t x = 0, y = 0;
        _calcpxy(&x, &y, c.px, c.py);
        EXPECT_EQ(x, c.x) << int(c.vcoord) << ": " << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << int(c.vcoord) << ": " << c.px << "," << c.py;
    }
}

// A negative second value is a size, so 10 with -20 ends at 10 + 20 - 1 = 29. With vcoord clear
// the first value loses its sign: -10 to 30 is measured from 10 and gives 21. With it set the sign
// counts: -10 to 5 is 16 wide, and a size of 20 from -10 ends at 9.
TEST(CalcRectPSize, CornerOrSize) {
    screen640x480();
    struct Case {
        char vcoord;
        int16_t px1, py1, px2, py2;
        int16_t result, w, h, cx, cy;
    };
    for (Case c : {
             Case{0, 10, 10, -20, -30, 0, 20, 30, 29, 39},
             Case{0, 10, 10, 9, 20, -1, 0, 11, 9, 20},
             Case{0, 10, 10, 10, 10, 0, 1, 1, 10, 10},
             Case{0, 10, 10, -1, -1, 0, 1, 1, 10, 10},
             Case{0, 0, 0, 639, 479, 0, 640, 480, 639, 479},
             Case{0, -10, -10, -20, -30, 0, 20, 30, 29, 39},   // magnitudes when vcoord is clear
             Case{0, -10, 5, 30, 9, 0, 21, 5, 30, 9},
             Case{1, -10, -10, -20, -30, 0, 20, 30, 9, 19},    // the corner itself when set
             Case{1, -10, 0, 5, 3, 0, 16, 4, 5, 3},
             Case{0, 10, 10, 20, 5, -1, 11, -4, 20, 5},
         }) {
        _CW->vcoord = c.vcoord;
        // The second corner is both input and output. The odd start values show that width and
        // height are written even when the call fails, as with the height of -4.
        int16_t px2 = c.px2, py2 = c.py2, w = -99, h = -99;
        EXPECT_EQ(_calcrectpsize(c.px1, c.py1, &px2, &py2, &w, &h), c.result) << c.px1 << "," << c.px2;
        EXPECT_EQ(w, c.w) << c.px1 << "," << c.px2;
        EXPECT_EQ(h, c.h) << c.py1 << "," << c.py2;
        EXPECT_EQ(px2, c.cx) << c.px1 << "," << c.px2;
        EXPECT_EQ(py2, c.cy) << c.py1 << "," << c.py2;
    }
}

// The left and top corner must lie on the screen, but the right and bottom may lie beyond it. A
// size of -100 from 10 ends at 109. A right or bottom of 0 is a coordinate, not a size, and is
// refused here because it lies before the corner.
TEST(HSetWindowPxy, RectanglesAndSizes) {
    screen640x480();
    struct Case {
        int16_t l, t, r, b, result, right, bottom;
    };
    for (Case c : {
             Case{10, 20, -100, -50, 0, 109, 69},
             Case{10, 20, 0, 50, -1, 0, 0},
             Case{10, 20, 50, 0, -1, 0, 0},
             Case{640, 0, 700, 10, -1, 0, 0},
             Case{0, 480, 10, 500, -1, 0, 0},
             Case{-1, 0, 10, 10, -1, 0, 0},
             Case{0, -1, 10, 10, -1, 0, 0},
             Case{5, 6, -1, -1, 0, 5, 6},
             Case{639, 479, 639, 479, 0, 639, 479},
             Case{600, 400, 900, 700, 0, 900, 700},   // edges beyond the screen are allowed
             Case{50, 50, 40, 60, -1, 0, 0},
             Case{50, 50, 60, 40, -1, 0, 0},
             Case{10, 10, -32768, 20, -1, 0, 0},      // a size that wraps is refused
         }) {
        window_t w;
        // A fill pattern and a full copy make it possible to prove, byte by byte, that a refused
        // call wrote nothing.
        std::memset(&w, 0x5A, sizeof w);
        window_t before = w;
        int16_t result = hsetwindowpxy(&w, c.l, c.t, c.r, c.b, 4, 2, nullptr);
        EXPECT_EQ(result, c.result) << c.l << "," << c.t << "," << c.r << "," << c.b;
        if (result != 0) {
            EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0) << "window changed on refusal";
            // For refused rows the expected right and bottom are only placeholders, so the checks
            // below are skipped.
            continue;
        }
        EXPECT_EQ(w.left, c.l);
        EXPECT_EQ(w.top, c.t);
        EXPECT_EQ(w.right, c.right);
        EXPECT_EQ(w.bottom, c.bottom);
        EXPECT_EQ(w.width, c.right - c.l + 1);
        EXPECT_EQ(w.height, c.bottom - c.t + 1);
        EXPECT_EQ(w.apx, c.l);
        EXPECT_EQ(w.apy, c.t);
        EXPECT_EQ(w.forecolor, 4);
        EXPECT_EQ(w.backcolor, 2);
        EXPECT_EQ(w.hputchbuf, 0);
    }
}

// A left edge of -20 is now accepted and the width is 30 + 20 + 1 = 51. Sizes work as before, 700
// + 5 - 1 = 704, and reversed edges are still refused.
TEST(HSetWindowPxy, VirtualFullScreenSkipsTheBoundsCheck) {
    screen640x480();
    _fullscrwin.vcoord = 1;
    window_t w;
    EXPECT_EQ(hsetwindowpxy(&w, -20, -10, 30, 40, 1, 0, nullptr), 0);
    EXPECT_EQ(w.left, -20);
    EXPECT_EQ(w.width, 51);
    EXPECT_EQ(hsetwindowpxy(&w, 700, 10, -5, -5, 1, 0, nullptr), 0);
    EXPECT_EQ(w.right, 704);
    EXPECT_EQ(hsetwindowpxy(&w, 30, 10, 20, 40, 1, 0, nullptr), -1);
}

TEST(HSetWindowPxy, DefaultsWithoutATemplate) {
    screen640x480();
    hanfontinfo_t han = {nullptr, nullptr, nullptr, 8, 4, 4};
    static uint8_t body[4];
    han.body = body;
    static uint8_t eng[16];
    _defhanfont = &han;
    _defengfont = eng;
    window_t w;
    // The pattern makes a field that the call forgets to set show up as a wrong default.
    std::memset(&w, 0x5A, sizeof w);
    ASSERT_EQ(hsetwindowpxy(&w, 8, 16, 87, 63, 9, 3, nullptr), 0);
    EXPECT_EQ(w.charspace, 8);
    EXPECT_EQ(w.linespace, 16);
    EXPECT_EQ(w.xmag, 1);
    EXPECT_EQ(w.ymag, 1);
    EXPECT_EQ(w.hputfont, _defputfont->hputfont);
    EXPECT_EQ(w.eputfont, _defputfont->eputfont);
    EXPECT_EQ(w.hputchapxy, _defputch->hputchapxy);
    EXPECT_EQ(w.eputchapxy, _defputch->eputchapxy);
    EXPECT_EQ(w.vcoord, 0);
    EXPECT_EQ(w.reserved1, 0);
    EXPECT_EQ(w.isnormattr, 1);
    EXPECT_EQ(w.lastattr, 0);
    attrfuncp_t none{};
    EXPECT_EQ(std::memcmp(&w.hanattr, &none, sizeof none), 0);
    EXPECT_EQ(std::memcmp(&w.engattr, &none, sizeof none), 0);
    EXPECT_EQ(w.HAN, &han);
    EXPECT_EQ(w.ENG, eng);
    EXPECT_EQ(w.AUX, nullptr);
    EXPECT_EQ(w.HGR, nullptr);
    EXPECT_EQ(w.EGR, nullptr);
    EXPECT_EQ(w.KSS, nullptr);
    EXPECT_EQ(w.USR, nullptr);
    EXPECT_EQ(w.HJA, nullptr);
    EXPECT_EQ(w.reserved2, nullptr);
    EXPECT_EQ(w.autoscroll, nullptr);
    EXPECT_EQ(w.tabsize, 8);
    EXPECT_EQ(w.textjustify, 0);
}

// The two windows differ on purpose: the current one has no English font but has an HGR table. The
// new one must get the library's default and a null table, and the current one must keep both of
// its values.
TEST(HSetWindowPxy, ANewWindowDoesNotTouchTheCurrentOnesFonts) {
    screen640x480();
    static uint8_t eng[16], hgr[32];
    _defengfont = eng;
    _defwin.HGR = hgr;
    _defwin.ENG = nullptr;
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 0, 0, 99, 99, 1, 0, nullptr), 0);
    EXPECT_EQ(w.ENG, eng);
    EXPECT_EQ(w.HGR, nullptr);
    EXPECT_EQ(_CW->ENG, nullptr);
    EXPECT_EQ(_CW->HGR, hgr);
}

// These exist for their addresses, which the template test compares; neither is called there.
void dummyAttr(uint8_t*) {}
void dummyScroll() {}

// Spacing, attributes, scroll function and tab size come from the template. Position, colours,
// cursor and pending byte are set afterwards, so the template's 999 and 0xB0 must not survive. The
// sizes end at 20 + 40 - 1 = 59 and 30 + 50 - 1 = 79.
TEST(HSetWindowPxy, TemplateIsCopiedThenPlaced) {
    screen640x480();
    window_t tmpl = _defwin;
    tmpl.charspace = 12;
    tmpl.linespace = 24;
    tmpl.hanattr.bold = dummyAttr;
    tmpl.autoscroll = dummyScroll;
    tmpl.tabsize = 4;
    tmpl.hputchbuf = 0xB0;
    tmpl.apx = 999;
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 20, 30, -40, -50, 6, 5, &tmpl), 0);
    EXPECT_EQ(w.charspace, 12);
    EXPECT_EQ(w.linespace, 24);
    EXPECT_EQ(w.hanattr.bold, dummyAttr);
    EXPECT_EQ(w.autoscroll, dummyScroll);
    EXPECT_EQ(w.tabsize, 4);
    EXPECT_EQ(w.left, 20);
    EXPECT_EQ(w.right, 59);
    EXPECT_EQ(w.bottom, 79);
    EXPECT_EQ(w.apx, 20);
    EXPECT_EQ(w.apy, 30);
    EXPECT_EQ(w.forecolor, 6);
    EXPECT_EQ(w.backcolor, 5);
    EXPECT_EQ(w.hputchbuf, 0);
}

TEST(HSetWindowPxy, LoadedFontImageIsCompleted) {
    screen640x480();
    static uint8_t image[200] = {};
    // The offset is stored low byte first and counts from the index at byte 22, so the body starts
    // at 22 + 40 = 62. The three values at 26 to 28 differ from each other, so a swap would be
    // noticed.
    image[22] = 40;   // body 40 bytes after the tables
    image[23] = 0;
    image[26] = 8;
    image[27] = 4;
    image[28] = 2;
    hanfontinfo_t font = {image, nullptr, nullptr, 0, 0, 0};
    _defhanfont = &font;
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 0, 0, 9, 9, 1, 0, nullptr), 0);
    EXPECT_EQ(w.HAN, &font);
    EXPECT_EQ(font.body, image + 22 + 40);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(font.fontindex), image + 22);
    EXPECT_EQ(font.initial, 8);
    EXPECT_EQ(font.medial, 4);
    EXPECT_EQ(font.final, 2);
}

// The two axes are decided separately, so one rectangle can take its left, right and width from
// the full screen and its top, bottom and height from the window. The window is passed in and need
// not be the current one.
TEST(CalcWin, NegativePositionsUseTheFullScreen) {
    screen640x480();
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 100, 50, 299, 149, 7, 1, nullptr), 0);
    struct Case {
        char vcoord;
        int16_t px, py;
        bool xFromFull, yFromFull;
    };
    for (Case c : {Case{0, 5, 5, false, false}, Case{0, -5, 5, true, false}, Case{0, 5, -5, false, true},
                   Case{0, -5, -5, true, true}, Case{1, -5, -5, false, false}, Case{0, 0, 0, false, false}}) {
        w.vcoord = c.vcoord;
        rect_t r;
        _calcwin(c.px, c.py, &r, &w);
        const window_t& xs = c.xFromFull ? _fullscrwin : w;
        const window_t& ys = c.yFromFull ? _fullscrwin : w;
        EXPECT_EQ(r.left, xs.left);
        EXPECT_EQ(r.right, xs.right);
        EXPECT_EQ(r.width, xs.width);
        EXPECT_EQ(r.top, ys.top);
        EXPECT_EQ(r.bottom, ys.bottom);
        EXPECT_EQ(r.height, ys.height);
    }
}

struct FillCall {
    int16_t x, y, w, h, color;
};
std::vector<FillCall> fills;
// Stands in for the library's fill routine, so that clearing can be checked without a screen.
void recordFill(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color) { fills.push_back({x, y, w, h, color}); }

// The fill gets a corner and a size, not two corners: 100 to 299 is 200 wide and 50 to 149 is 100
// high. Its colour is the window's background, 3.
TEST(HClrScr, FillsTheWindowAndHomesTheCursor) {
    screen640x480();
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 100, 50, 299, 149, 7, 3, nullptr), 0);
    CurrentWindow current(&w);
    w.apx = 180;
    w.apy = 90;
    fills.clear();
    _hclrscr = recordFill;
    hclrscr();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x, 100);
    EXPECT_EQ(fills[0].y, 50);
    EXPECT_EQ(fills[0].w, 200);
    EXPECT_EQ(fills[0].h, 100);
    EXPECT_EQ(fills[0].color, 3);
    EXPECT_EQ(w.apx, 100);
    EXPECT_EQ(w.apy, 50);
}

// The window is 5 pixels wide and 5 / 8 gives no column, so there is no first cell to go home to.
// The area is filled all the same.
TEST(HClrScr, WindowNarrowerThanACellKeepsTheCursor) {
    screen640x480();
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 10, 10, 14, 40, 7, 6, nullptr), 0);
    CurrentWindow current(&w);
    w.apx = 12;
    w.apy = 20;
    fills.clear();
    _hclrscr = recordFill;
    hclrscr();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].w, 5);
    EXPECT_EQ(w.apx, 12);
    EXPECT_EQ(w.apy, 20);
}

}  // namespace

namespace {

// A zero cell width or height leaves no way to count cells, so the call must return before
// dividing. Each direction is tried with the other one valid.
TEST(HGotoXY, WindowWithoutACellSizeIgnoresTheCall) {
    screen640x480();
    window_t w = _defwin;
    w.charspace = 0;
    CurrentWindow current(&w);
    w.apx = 33;
    hgotoxy(1, 1);
    EXPECT_EQ(w.apx, 33);
    w.charspace = 8;
    w.linespace = 0;
    hgotoxy(1, 1);
    EXPECT_EQ(w.apx, 33);
}

}  // namespace
