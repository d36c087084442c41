// The clip window and the four clip routines.
#include "hangul/core_fixture.h"

namespace {

// The right and bottom edges are the last visible column and row, not one past them, so 0, 0, 639,
// 479 gives a window of 640 by 480 pixels. The edges are written after the reset, so each call
// starts from the library's reset state and differs from it by this window alone.
void clipWindow(int16_t l, int16_t t, int16_t r, int16_t b) {
    core::resetLibrary();
    _fullscrwin.left = l;
    _fullscrwin.top = t;
    _fullscrwin.right = r;
    _fullscrwin.bottom = b;
}

// After a reset _cliparea is null, so nothing may be called through it before hsetclip has run.
// Even hsetclip(0) installs the routines; its argument shows up in _isclip alone, and switching
// back to 0 leaves the pointer in place.
TEST(HSetClip, InstallsTheHooksEitherWay) {
    core::resetLibrary();
    EXPECT_EQ(_isclip, 0);
    EXPECT_EQ(_cliparea, nullptr);
    hsetclip(0);
    EXPECT_EQ(_isclip, 0);
    EXPECT_EQ(_checkarea, __checkarea);
    EXPECT_EQ(_cliparea, __cliparea);
    EXPECT_EQ(_clippnt, __clippnt);
    hsetclip(1);
    EXPECT_EQ(_isclip, 1);
    hsetclip(0);
    EXPECT_EQ(_isclip, 0);
    EXPECT_EQ(_cliparea, __cliparea);
}

// The first four numbers go in; cx, cy, cw and ch are what must be left afterwards. They are
// compared only for a visible area, so the zeros in the other rows are fillers.
struct AreaCase {
    int16_t x, y, w, h;
    bool visible;
    int16_t cx, cy, cw, ch;
};

TEST(ClipArea, CutsToTheClipWindow) {
    clipWindow(0, 0, 639, 479);
    // An area at x 630, 20 wide, covers 630 to 649 and keeps 10 columns. One at -3, -2 of 10 by 10
    // loses 3 columns and 2 rows, leaving 7 by 8 at 0, 0. In the extreme rows the sum matters:
    // 32767 + 100 does not fit in 16 bits, while -32000 + 32767 = 767 reaches past the right edge,
    // so all 640 columns stay.
    for (AreaCase c : {
             AreaCase{630, 10, 20, 5, true, 630, 10, 10, 5},
             AreaCase{-3, -2, 10, 10, true, 0, 0, 7, 8},
             AreaCase{640, 0, 5, 5, false, 0, 0, 0, 0},
             AreaCase{639, 479, 1, 1, true, 639, 479, 1, 1},
             AreaCase{-10, 0, 10, 1, false, 0, 0, 0, 0},
             AreaCase{0, -1, 5, 1, false, 0, 0, 0, 0},
             AreaCase{0, 480, 5, 1, false, 0, 0, 0, 0},
             AreaCase{-5, -5, 700, 600, true, 0, 0, 640, 480},
             AreaCase{100, 100, 50, 50, true, 100, 100, 50, 50},
             AreaCase{0, 470, 640, 20, true, 0, 470, 640, 10},
             // Ends of the 16-bit range must not wrap into a visible answer.
             AreaCase{-32768, 0, 100, 1, false, 0, 0, 0, 0},
             AreaCase{0, -32768, 1, 100, false, 0, 0, 0, 0},
             AreaCase{32767, 0, 100, 1, false, 0, 0, 0, 0},
             AreaCase{-32768, -32768, 32767, 32767, false, 0, 0, 0, 0},
             AreaCase{-32000, 0, 32767, 1, true, 0, 0, 640, 1},
             AreaCase{-32768, 5, 32767, 1, false, 0, 0, 0, 0},
         }) {
        // The routine cuts in place through the pointers, so it gets copies and the case keeps its
        // input for the failure text.
        int16_t x = c.x, y = c.y, w = c.w, h = c.h;
        bool visible = __cliparea(&x, &y, &w, &h) != 0;
        EXPECT_EQ(visible, c.visible) << c.x << "," << c.y << "," << c.w << "," << c.h;
        if (visible && c.visible) {
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
            EXPECT_EQ(w, c.cw);
            EXPECT_EQ(h, c.ch);
        }
        if (visible) {
            EXPECT_GE(w, 1);
            EXPECT_GE(h, 1);
        }
    }
}

TEST(ClipArea, InnerClipWindow) {
    // This window is 200 by 100 pixels and starts away from zero, so a cut measured from 0 instead
    // of from the left and top edges would fail here.
    clipWindow(100, 50, 299, 149);
    for (AreaCase c : {
             AreaCase{90, 40, 20, 20, true, 100, 50, 10, 10},
             AreaCase{290, 140, 20, 20, true, 290, 140, 10, 10},
             AreaCase{300, 60, 1, 1, false, 0, 0, 0, 0},
             AreaCase{99, 60, 1, 5, false, 0, 0, 0, 0},
             AreaCase{150, 149, 1, 1, true, 150, 149, 1, 1},
             AreaCase{150, 150, 1, 1, false, 0, 0, 0, 0},
         }) {
        int16_t x = c.x, y = c.y, w = c.w, h = c.h;
        bool visible = __cliparea(&x, &y, &w, &h) != 0;
        ASSERT_EQ(visible, c.visible) << c.x << "," << c.y;
        if (visible) {
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
            EXPECT_EQ(w, c.cw);
            EXPECT_EQ(h, c.ch);
        }
    }
}

TEST(CheckArea, WhollyInsideAndTheClipWindowHandedBack) {
    clipWindow(0, 0, 639, 479);
    struct Case {
        int16_t x, y, w, h;
        bool inside;
    };
    // A box that sticks out is refused, not cut: 624 + 16 - 1 = 639 still fits, while 625 ends at
    // 640 and does not.
    for (Case c : {Case{624, 0, 16, 16, true}, Case{625, 0, 16, 16, false}, Case{0, 464, 16, 16, true},
                   Case{0, 465, 16, 16, false}, Case{-1, 0, 8, 16, false}, Case{0, -1, 8, 16, false},
                   Case{640, 0, 8, 16, false}, Case{-32768, 0, 8, 16, false}, Case{32767, 0, 8, 16, false},
                   Case{0, 32767, 8, 16, false}}) {
        int16_t x = c.x, y = c.y, w = c.w, h = c.h;
        // Starting from -1 proves that the window's edges are handed back for refused boxes too.
        int16_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        EXPECT_EQ(__checkarea(x, y, w, h, &x1, &y1, &x2, &y2) != 0, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(x1, 0);
        EXPECT_EQ(y1, 0);
        EXPECT_EQ(x2, 639);
        EXPECT_EQ(y2, 479);
    }
}

TEST(CheckArea, WideClipWindowDoesNotWrap) {
    clipWindow(-32768, -32768, 32767, 32767);
    int16_t x1, y1, x2, y2;
    EXPECT_TRUE(__checkarea(-32768, -32768, 16, 16, &x1, &y1, &x2, &y2));
    EXPECT_TRUE(__checkarea(32752, 32752, 16, 16, &x1, &y1, &x2, &y2));
    // The last column would be 32753 + 15 = 32768, one more than 16 bits hold. Wrapped to -32768
    // it would seem to lie left of the right edge and be accepted.
    EXPECT_FALSE(__checkarea(32753, 0, 16, 16, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, -32768);
    EXPECT_EQ(y2, 32767);
}

TEST(ClipPnt, InsideAndOutside) {
    clipWindow(0, 0, 639, 479);
    struct Case {
        int16_t x, y;
        bool inside;
    };
    for (Case c : {Case{639, 0, true}, Case{640, 0, false}, Case{0, -1, false}, Case{0, 0, true},
                   Case{0, 479, true}, Case{0, 480, false}, Case{-32768, 5, false}, Case{32767, 5, false}})
        EXPECT_EQ(__clippnt(c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
}

TEST(ClipWindow, FollowsTheFullScreenWindowAndItsPointer) {
    clipWindow(0, 0, 639, 479);
    EXPECT_TRUE(__clippnt(5, 5));
    _fullscrwin.left = 10;
    EXPECT_FALSE(__clippnt(5, 5));
    // The copy differs only in its left edge. The point becomes visible again although _fullscrwin
    // still starts at 10, so the routine must go through _FW.
    window_t other = _fullscrwin;
    other.left = 0;
    _FW = &other;
    EXPECT_TRUE(__clippnt(5, 5));
}

// The first visible source pixel is (sourceMove + byteskip) * 8 + cbit, counted from bit 0 of the
// byte S pointed to. rowskip counts the rows cut off at the top; cuts at the right or bottom only
// shrink the size.
struct ImageCase {
    int16_t l, t, r, b;          // clip window
    int16_t x, y, w, h, bit;     // in
    bool visible;
    int16_t cx, cy, cw, ch, cbit, rowskip, byteskip;
    int sourceMove;              // bytes S moves
};

TEST(ClipImage, SourcePositionKeptInStep) {
    // In the first row 2 pixels are cut from bit 6, giving bit 8: bit 0 of the next byte. Both x 1
    // and x 3 lie in screen byte 0, so byteskip stays 0 and S moves by 1. In the third row the cut
    // from 7 to 8 enters a new screen byte, so byteskip is 1 and S steps back by 1 to make up for
    // it.
    for (ImageCase c : {
             ImageCase{3, 0, 639, 479, 1, 0, 20, 5, 6, true, 3, 0, 18, 5, 0, 0, 0, +1},
             ImageCase{0, 0, 639, 479, -5, 0, 20, 5, 3, true, 0, 0, 15, 5, 0, 0, 1, 0},
             ImageCase{8, 0, 639, 479, 7, 0, 20, 5, 0, true, 8, 0, 19, 5, 1, 0, 1, -1},
             ImageCase{0, 0, 639, 479, 0, -10, 20, 500, 0, true, 0, 0, 20, 480, 0, 10, 0, 0},
             ImageCase{0, 0, 639, 479, 10, 10, 20, 5, 2, true, 10, 10, 20, 5, 2, 0, 0, 0},
             ImageCase{0, 0, 639, 479, 630, 470, 20, 20, 0, true, 630, 470, 10, 10, 0, 0, 0, 0},
             ImageCase{0, 0, 639, 479, -20, 0, 20, 5, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
             ImageCase{0, 0, 639, 479, 640, 0, 20, 5, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
             ImageCase{0, 0, 639, 479, 0, -5, 20, 5, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
             ImageCase{0, 0, 639, 479, -32768, 0, 100, 5, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
             ImageCase{0, 0, 639, 479, 0, -32768, 8, 100, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
             ImageCase{100, 50, 299, 149, 80, 30, 300, 300, 4, true, 100, 50, 200, 100, 0, 20, 2, +1},
         }) {
        clipWindow(c.l, c.t, c.r, c.b);
        uint8_t body[64];
        // S can move back a byte, so it starts inside the array.
        uint8_t* start = body + 8;
        uint8_t* S = start;
        int16_t x = c.x, y = c.y, w = c.w, h = c.h, b = c.bit, rowskip = 0, byteskip = 0;
        bool visible = _clipimage(&x, &y, &w, &h, &b, &rowskip, &byteskip, &S) != 0;
        ASSERT_EQ(visible, c.visible) << c.x << "," << c.y << "," << c.w << "," << c.h;
        if (!visible) continue;
        EXPECT_EQ(x, c.cx) << c.x;
        EXPECT_EQ(y, c.cy) << c.y;
        EXPECT_EQ(w, c.cw) << c.x;
        EXPECT_EQ(h, c.ch) << c.y;
        EXPECT_EQ(b, c.cbit) << c.x;
        EXPECT_EQ(rowskip, c.rowskip) << c.y;
        EXPECT_EQ(byteskip, c.byteskip) << c.x;
        EXPECT_EQ(S - start, c.sourceMove) << c.x;
    }
}

// The first visible pixel of a row must be where the cut says: bit b of
// source byte S + byte skip, for every bit offset and cut.
TEST(ClipImage, FirstVisiblePixelIsTheRightSourceBit) {
    for (int16_t left = 0; left < 24; ++left) {
        // x0 stays below left, so at least one pixel is cut; the largest cut is 23 + 12 = 35 of
        // 40, so some of the row stays visible.
        for (int16_t x0 = -12; x0 < left; ++x0) {
            for (int16_t b0 = 0; b0 < 8; ++b0) {
                clipWindow(left, 0, 639, 479);
                uint8_t body[16];
                uint8_t* S = body + 4;
                int16_t x = x0, y = 0, w = 40, h = 1, b = b0, rowskip = 0, byteskip = 0;
                ASSERT_TRUE(_clipimage(&x, &y, &w, &h, &b, &rowskip, &byteskip, &S));
                // Source pixel index of the first visible pixel, counted from bit 0 of body + 4.
                long sourcePixel = (S + byteskip - (body + 4)) * 8L + b;
                // Only the sum of the S move and the byte skip is checked here; how it is split
                // between them is pinned by the table in the test before.
                EXPECT_EQ(sourcePixel, b0 + (left - x0)) << left << " " << x0 << " " << b0;
                EXPECT_EQ(x, left);
                EXPECT_EQ(w, 40 - (left - x0));
            }
        }
    }
}

}  // namespace
