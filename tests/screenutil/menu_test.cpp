// The pop-up list menu driven by scripts of keys.
#include <gtest/gtest.h>

#include <string>

#include "hangul/gfxscreen.h"
#include "screenutil/keyscript.h"
#include "screenutil/screenutil.h"

namespace {

using namespace gfx;

// The longest entry stands in the middle, so a box sized by the first or the last entry would come
// out too narrow. The lengths set the pixel positions checked below.
uint8_t E0[] = "First one.";       // 10 bytes
uint8_t E1[] = "Second entry..";   // 14 bytes
uint8_t E2[] = "Third entry.";     // 12 bytes
uint8_t* LIST[] = {E0, E1, E2};

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        start(Screen::Vga480);
        hsetoutputmode(&_putORfont16);
        // The stripes use colours 1 to 5, none of which the checks look for in the menu (0, 7, 8
        // and 15). They change from row to row, so a background put back at the wrong height is
        // noticed.
        for (int y = 0; y < 120; y++) hhline(0, int16_t(y), 200, int16_t(1 + y % 5));
        before = planes();
    }

    // Colours drawn in the text cell row of entry i of a menu at (1, 1).
    static std::set<int> entryColours(const Planes& s, int i) {
        std::set<int> c;
        // Entry 0 is in text row 2, which starts at pixel row 16. The scan is 14 cells wide, the
        // length of the longest entry.
        int y0 = 16 * (i + 1);
        for (int y = y0; y < y0 + 16; y++)
            for (int x = 8; x < 8 + 14 * 8; x++) c.insert(s.pixel(x, y));
        return c;
    }
    // The entry drawn in colour 15: the highlight.
    static int highlighted(const Planes& s) {
        // Colour 15 marks the highlighted entry and colour 8 the others; an entry showing both, or
        // neither, fails. The result is -1 when nothing is highlighted. It looks at three entries,
        // so it suits only menus of that size at (1, 1).
        int found = -1;
        for (int i = 0; i < 3; i++) {
            std::set<int> c = entryColours(s, i);
            if (c.count(15)) {
                EXPECT_EQ(found, -1) << "two entries highlighted";
                EXPECT_FALSE(c.count(8));
                found = i;
            } else {
                EXPECT_TRUE(c.count(8)) << "entry " << i << " not drawn";
            }
        }
        return found;
    }

    Planes before;
};

TEST_F(Menu, KeysMoveTheHighlightWithoutWrapping) {
    struct {
        const char* name;
        std::vector<uint16_t> keys;
        // A shot is taken before each key, so this list is as long as the keys, and its last value
        // is the highlight when the closing key arrives. In the last script the first three keys
        // move nothing, while 50E0h moves down as 5000h does.
        std::vector<int> seen;   // the highlight before each key
        int16_t result;
    } scripts[] = {
        {"Enter at once", {KEY_ENTER}, {0}, 0},
        {"Up at the top", {KEY_UP, KEY_ENTER}, {0, 0}, 0},
        {"Down past the end", {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, {0, 1, 2, 2}, 2},
        {"down and up again", {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_ENTER}, {0, 1, 2, 1}, 1},
        {"Esc after moving", {KEY_DOWN, KEY_ESC}, {0, 1}, -1},
        {"other keys swallowed", {KEY_A, KEY_SPACE, 0x3B00, KEY_CURSOR_DOWN, KEY_ENTER}, {0, 0, 0, 0, 1}, 1},
    };
    for (auto& sc : scripts) {
        SCOPED_TRACE(sc.name);
        load(before);
        KeyScript keys(sc.keys);
        EXPECT_EQ(ListMenu(1, 1, LIST, 3), sc.result);
        EXPECT_TRUE(keys.done());
        ASSERT_EQ(keys.shots.size(), sc.seen.size());
        for (size_t k = 0; k < sc.seen.size(); k++) EXPECT_EQ(highlighted(keys.shots[k]), sc.seen[k]) << k;
        EXPECT_TRUE(planes() == before);
        // The menu leaves the current window's text colour at 15 however it was closed.
        EXPECT_EQ(_CW->forecolor, _colormap[15]);
    }
}

TEST_F(Menu, BoxIsSizedByTheLongestEntryInFixedCells) {
    KeyScript keys({KEY_ENTER});
    ListMenu(1, 1, LIST, 3);
    const Planes& s = keys.shots.at(0);
    // (0, 0)-(128, 80): face at the corners, the band's lines inside.
    EXPECT_EQ(s.pixel(0, 0), 7);
    // Width 14 x 8 + 16 = 128 and height 3 x 16 + 32 = 80. The far corner belongs to the box, so
    // the background starts again at column 129 and row 81.
    EXPECT_EQ(s.pixel(128, 80), 7);
    EXPECT_EQ(s.pixel(64, 1), 15);
    EXPECT_EQ(s.pixel(127, 40), 0);
    EXPECT_EQ(s.pixel(5, 40), 0);
    EXPECT_EQ(s.pixel(123, 40), 15);
    EXPECT_EQ(s.pixel(129, 40), before.pixel(129, 40));
    EXPECT_EQ(s.pixel(64, 81), before.pixel(64, 81));
    // The entries from cell (2, 2) down; nothing of them past their lengths.
    EXPECT_TRUE(entryColours(s, 0).count(15));
    // Entry 0 has 10 characters, so the last four of the 14 cells must show the plain face.
    for (int y = 16; y < 32; y++)
        for (int x = 8 + 10 * 8; x < 8 + 14 * 8; x++) EXPECT_EQ(s.pixel(x, y), 7);
}

TEST_F(Menu, ElsewhereOnTheScreen) {
    KeyScript keys({KEY_DOWN, KEY_ENTER});
    // Cell (11, 4) counts from 1, so the corner is at (10 x 8, 3 x 16) = (80, 48). The count of 2
    // leaves out the third entry.
    EXPECT_EQ(ListMenu(11, 4, LIST, 2), 1);
    const Planes& s = keys.shots.at(0);
    // (80, 48)-(80 + 14 * 8 + 16, 48 + 2 * 16 + 32).
    EXPECT_EQ(s.pixel(80, 48), 7);
    EXPECT_EQ(s.pixel(208, 112), 7);
    EXPECT_EQ(s.pixel(79, 48), before.pixel(79, 48));
    EXPECT_EQ(s.pixel(209, 112), before.pixel(209, 112));
    EXPECT_EQ(s.pixel(80, 113), before.pixel(80, 113));
    EXPECT_TRUE(planes() == before);
}

TEST_F(Menu, NoEntriesShowsNothing) {
    KeyScript keys({KEY_ENTER});
    EXPECT_EQ(ListMenu(1, 1, LIST, 0), -1);
    EXPECT_EQ(ListMenu(1, 1, nullptr, 3), -1);
    EXPECT_EQ(ListMenu(1, 1, LIST, -2), -1);
    EXPECT_TRUE(planes() == before);
    EXPECT_FALSE(keys.done());   // no key was asked for
}

TEST_F(Menu, WindowCellsMoveTheEntriesButNotTheBox) {
    window_t saved = *_CW;
    // The text follows the window's cell size, while the box is still reckoned in cells of 8 x 16.
    // The window is restored before the checks.
    _CW->charspace = 16;
    _CW->linespace = 20;
    KeyScript keys({KEY_ENTER});
    ListMenu(1, 1, LIST, 1);
    *_CW = saved;
    const Planes& s = keys.shots.at(0);
    EXPECT_EQ(s.pixel(0, 0), 7);
    EXPECT_EQ(s.pixel(96, 48), 7);        // (0, 0)-(10 * 8 + 16, 16 + 32)
    EXPECT_EQ(s.pixel(97, 48), before.pixel(97, 48));
    // Entry 0 at cell (2, 2) of 16 x 20 cells: from pixel (16, 20).
    int lit = 0, early = 0;
    // The margins of 6 pixels keep the frame's own lines of colour 15 out of the count. What is
    // left is text, counted as lit from (16, 20) on and as early when it lies before that.
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 96; x++)
            if (s.pixel(x, y) == 15 && x >= 6 && y >= 6 && x < 90 && y < 42) (x >= 16 && y >= 20 ? lit : early)++;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(early, 0);
}

TEST_F(Menu, NoMemoryForTheBackgroundEndsTheProgram) {
    start(Screen::Vga480, 2000);
    KeyScript keys({KEY_ENTER});
    // The program's exit arrives here as an exception carrying the exit code, so the test can go
    // on. No shot may exist, since the menu has to give up before it waits for a key.
    try {
        ListMenu(1, 1, LIST, 3);
        FAIL() << "ListMenu returned";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_TRUE(keys.shots.empty());
}

}  // namespace
