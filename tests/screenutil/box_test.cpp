// Bevelled boxes and the notice box on the stand-in VGA.
#include <gtest/gtest.h>

#include <string>

#include "hangul/gfxscreen.h"
#include "screenutil/keyscript.h"
#include "screenutil/screenutil.h"

namespace {

// A colour that the boxes, shadows and notice text of these tests do not use, so a pixel of this
// colour was left undrawn.
constexpr int BG = 3;

class Boxes : public ::testing::Test {
protected:
    // The whole screen is painted because a started screen does not hold BG, and grab() prints BG
    // as a dot.
    void SetUp() override {
        gfx::start(gfx::Screen::Vga480);
        hsetoutputmode(&_putORfont16);
        hsolidbarpxy(0, 0, 639, 479, BG);
    }

    // The pixels of a rectangle as text: '.' background, hex digits else.
    static std::vector<std::string> grab(int x1, int y1, int x2, int y2) {
        // Both corners are included, so a box from 10 to 20 is grabbed from 9 to 21 to show that
        // nothing is drawn outside it.
        std::vector<std::string> rows;
        for (int y = y1; y <= y2; y++) {
            std::string r;
            for (int x = x1; x <= x2; x++) {
                int c = pc::vga().pixel(x, y);
                r += c == BG ? '.' : "0123456789ABCDEF"[c];
            }
            rows.push_back(r);
        }
        return rows;
    }
};

TEST_F(Boxes, Box2IsRaisedWithTheDarkLinesDrawnLast) {
    // The light and dark lines share the pixels (19, 11) and (11, 13). Both come out 0, which is
    // how the picture shows the drawing order.
    box2(10, 10, 20, 14, _colormap[7]);
    std::vector<std::string> want = {
        ".............",
        ".77777777777.",
        ".7FFFFFFFF07.",
        ".7F777777707.",
        ".70000000007.",
        ".77777777777.",
        ".............",
    };
    EXPECT_EQ(grab(9, 9, 21, 15), want);
}

TEST_F(Boxes, Box1IsEtched) {
    // Outer band one pixel in: top and left dark, then bottom and right
    // light; inner band 3 pixels in: top and left light, then bottom and
    // right dark.
    box1(0, 0, 12, 10, _colormap[7], 3);
    std::vector<std::string> want = {
        "7777777777777",
        "70000000000F7",
        "70777777777F7",
        "707FFFFFF07F7",
        "707F7777707F7",
        "707F7777707F7",
        "707F7777707F7",
        "70700000007F7",
        "70777777777F7",
        "7FFFFFFFFFFF7",
        "7777777777777",
    };
    EXPECT_EQ(grab(0, 0, 12, 10), want);
}

TEST_F(Boxes, Box3NotchesTheBandAtEveryCorner) {
    // For band width 5 the notches start 10 pixels in from each edge: columns 10 and 128 - 10 =
    // 118, rows 10 and 80 - 10 = 70. Each is a dark line with a light one beside it.
    box3(0, 0, 128, 80, _colormap[7], 5);
    auto px = [](int x, int y) { return pc::vga().pixel(x, y); };
    struct {
        int x, y, c;
    } want[] = {
        {0, 0, 7},     {128, 80, 7},   {64, 3, 7},     // face outside the lines
        {64, 1, 15},   {1, 40, 15},    {64, 79, 0},    {127, 40, 0},   {127, 1, 0},   {1, 79, 0},
        {5, 5, 0},     {122, 5, 0},    {5, 74, 0},     {64, 5, 0},     {5, 40, 0},    // inner dark
        {5, 75, 15},   {123, 5, 15},   {123, 40, 15},  {123, 75, 15},  {64, 75, 15},  // inner light, drawn later
        // Vertical notches, 4 pixels, from the outer edge (rows 1-4) and from
        // the inner edge (rows 75-78).
        {10, 1, 0},    {10, 4, 0},     {11, 1, 15},    {11, 4, 15},    {10, 5, 0},    {11, 5, 0},
        {118, 1, 0},   {119, 4, 15},   {10, 75, 0},    {11, 78, 15},   {118, 75, 0},  {119, 75, 15},
        {10, 79, 0},   {11, 79, 0},    {12, 2, 7},     {9, 2, 7},
        // Horizontal notches at rows 10/11 and 70/71, from x 1 and 123.
        {1, 10, 0},    {4, 10, 0},     {1, 11, 15},    {4, 11, 15},    {5, 10, 0},    {123, 10, 0},
        {126, 10, 0},  {126, 11, 15},  {127, 10, 0},   {1, 70, 0},     {4, 71, 15},   {123, 70, 0},
        {126, 71, 15}, {2, 12, 7},     {2, 9, 7},
    };
    for (auto w : want) EXPECT_EQ(px(w.x, w.y), w.c) << w.x << ", " << w.y;
}

TEST_F(Boxes, DrawboxAndShadow) {
    drawbox(20, 20, 24, 23, 9);
    // The rectangle 30..33 by 30..32 is moved by 2 to 32..35 by 32..34. Pixel (31, 31) keeps the
    // background because just the shadow is drawn, not the box itself.
    shadow_box(30, 30, 33, 32, 8, 2);
    EXPECT_EQ(grab(19, 19, 25, 24), (std::vector<std::string>{
                                         ".......",
                                         ".99999.",
                                         ".9...9.",
                                         ".9...9.",
                                         ".99999.",
                                         ".......",
                                     }));
    EXPECT_EQ(pc::vga().pixel(31, 31), BG);
    EXPECT_EQ(pc::vga().pixel(32, 32), 8);
    EXPECT_EQ(pc::vga().pixel(35, 34), 8);
    EXPECT_EQ(pc::vga().pixel(36, 34), BG);
}

TEST_F(Boxes, EmptyBoxesDrawOnlyWhatTheirLengthsAllow) {
    gfx::Planes before = gfx::planes();
    out_upperline(10, 10, 11, 11);   // lengths 0
    out_lowerline(10, 10, 11, 11);
    // A band of 2 on both sides uses up the 3-pixel span, so no length is left to draw. Nothing
    // may be plotted, not even a single pixel.
    in_upperline(10, 10, 13, 13, 2);
    in_lowerline(10, 10, 13, 13, 2);
    EXPECT_TRUE(gfx::planes() == before);
}

uint8_t DAT_ERROR[] = "DAT Reading Memory Error";

TEST_F(Boxes, NoticeBoxShowsTheTextCentredAndPutsTheScreenBack) {
    // Stripes under the notice. Rows 164, 180 and 196 have colour 4, the colour of the text, so
    // the count of such pixels outside the text also shows that the box covers what was there.
    for (int y = 150; y < 220; y += 2) hhline(130, int16_t(y), 380, int16_t(y % 16));
    // The keys must be queued before the call, because NoticeBox waits for one. The script also
    // keeps a copy of the screen at the wait, which is the one chance to see the box before it is
    // removed.
    gfx::KeyScript keys({gfx::KEY_SPACE});
    NoticeBox(DAT_ERROR);
    ASSERT_EQ(keys.shots.size(), 1u);
    gfx::load(keys.shots[0]);   // the screen while the notice waited
    auto px = [](int x, int y) { return pc::vga().pixel(x, y); };
    EXPECT_EQ(px(144, 160), 7);
    EXPECT_EQ(px(496, 208), 7);
    EXPECT_EQ(px(145, 161), 15);
    EXPECT_EQ(px(495, 207), 0);
    EXPECT_NE(px(143, 160), 7);
    EXPECT_NE(px(497, 190), 7);
    // The text on row 12 from cell 29: pixels 224 .. 415, rows 176 .. 191.
    int inside = 0, outside = 0;
    for (int y = 162; y < 207; y++)
        for (int x = 146; x < 495; x++)
            if (px(x, y) == 4) (x >= 224 && x < 224 + 24 * 8 && y >= 176 && y < 192 ? inside : outside)++;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Somewhere in the first cell, and the last.
    bool first = false, last = false;
    for (int y = 176; y < 192; y++)
        for (int x = 0; x < 8; x++) {
            first |= px(224 + x, y) == 4;
            last |= px(224 + 23 * 8 + x, y) == 4;
        }
    EXPECT_TRUE(first);
    EXPECT_TRUE(last);
    EXPECT_EQ(_CW->forecolor, _colormap[4]);
}

TEST_F(Boxes, NoticeBoxRestoresTheScreenAfterTheKey) {
    // Bands of three rows in changing colours, so a part restored at the wrong height or in the
    // wrong planes would show up in the comparison.
    for (int y = 150; y < 220; y++) hhline(130, int16_t(y), 380, int16_t((y / 3) % 16));
    gfx::Planes before = gfx::planes();
    gfx::KeyScript keys({gfx::KEY_A});
    uint8_t odd[] = "An odd text: 21 bytes";
    NoticeBox(odd);
    EXPECT_TRUE(keys.done());
    EXPECT_TRUE(gfx::planes() == before);
    EXPECT_EQ(pc::keyboard().count(), 0);   // the key was taken
    EXPECT_EQ(_CW->forecolor, 4);
}

TEST_F(Boxes, NoticeOfOddLengthStartsAtCell31) {
    gfx::KeyScript keys({gfx::KEY_A});
    uint8_t odd[] = "An odd text: 21 bytes";
    NoticeBox(odd);
    gfx::load(keys.shots.at(0));
    int leftmost = 640;
    for (int y = 176; y < 192; y++)
        for (int x = 146; x < 495; x++)
            if (pc::vga().pixel(x, y) == 4 && x < leftmost) leftmost = x;
    // Half of 21 rounds down to 10, so 40 - 10 = 30 cells lie to the left and the text starts at
    // pixel 240. The range of 8 allows for blank columns at the left of the first letter.
    EXPECT_GE(leftmost, 240);   // cell 31 starts at pixel 240
    EXPECT_LT(leftmost, 248);
}

TEST_F(Boxes, NoticeOnAWindowTooNarrowForTheBoxStillWaitsForTheKey) {
    // The default window is shared by later tests. It is put back before the checks, so a failure
    // cannot leave the narrow one behind.
    window_t saved = _defwin;
    hsetwindowpxy(&_defwin, 0, 0, 199, 479, 15, 0, nullptr);   // 25 columns: the box would end at 56
    gfx::KeyScript keys({gfx::KEY_A});
    NoticeBox(DAT_ERROR);
    _defwin = saved;
    EXPECT_TRUE(keys.done());
    EXPECT_EQ(keys.shots.size(), 1u);
}

TEST_F(Boxes, NoticeWithoutMemoryEndsTheProgram) {
    // Starts the screen with a limit of 1000 on memory, too little for NoticeBox to keep what lies
    // under the box.
    gfx::start(gfx::Screen::Vga480, 1000);
    try {
        // The program's exit arrives here as an exception carrying the exit code. Reaching the
        // next line means the call returned, which is the failure.
        NoticeBox(DAT_ERROR);
        FAIL() << "NoticeBox returned";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
}

}  // namespace
