// The text output engine: layout of strings and cursor output (wrapping,
// the pending first byte, TAB, LF, CR, BS, justification, formatted text),
// checked through recording per-glyph entries, and the default entries
// drawing real glyphs in replace and OR mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hangul/gfxscreen.h"

namespace {

// What the per-glyph entries were asked to draw: a two-byte code (first
// byte << 8 | second) or a one-byte code, at an absolute pixel.
struct Drawn {
    char kind;   // 'h' or 'e'
    int code;
    int x, y;
    // Memberwise equality lets a test compare whole vectors, so a missing, extra or reordered
    // glyph fails as surely as a wrong position.
    bool operator==(const Drawn&) const = default;
};

// GoogleTest prints a mismatch through this operator. Hex is switched back to decimal before the
// coordinates, so H(0x8861, 624, 0) reads "h 8861 (624, 0)".
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << d.kind << " " << std::hex << d.code << std::dec << " (" << d.x << ", " << d.y << ")";
}

// Both recording entries append here and nothing empties it between outputs, so a test that draws
// several times must clear it before each expectation that starts from nothing.
std::vector<Drawn> drawn;
int16_t refuse = 0;   // what the recording two-byte entry answers

// The call is logged before the answer is given, so a refused code still appears in the list.
// Bytes 0x88 and 0x61 are joined as 0x8861.
int16_t recordH(hcode_t* rec, int16_t x, int16_t y) {
    drawn.push_back({'h', rec->first << 8 | rec->second, x, y});
    return refuse;
}

int16_t recordE(int16_t c, int16_t x, int16_t y) {
    drawn.push_back({'e', c, x, y});
    return 0;
}

Drawn H(int code, int x, int y) { return {'h', code, x, y}; }
Drawn E(int code, int x, int y) { return {'e', code, x, y}; }

// The fixture swaps the window's two drawing entries for recorders, so these tests check positions
// and order without depending on fonts or pixels.
class Output : public ::testing::Test {
protected:
    void SetUp() override {
        // The start comes first, so that the settings and recorders below are laid over whatever
        // state it leaves.
        gfx::start(gfx::Screen::Vga480);
        _islinefeednewline = 1;
        _noctrlcode = 0;
        _clearblank = 1;
        _allowhan1stcursormove = 0;
        _hooknocode = nullptr;
        _hookputch = nullptr;
        _hookscroll = nullptr;
        record(_CW);
    }
    // A test may point _CW at a window on its own stack, which is gone by now. Only the pointer is
    // overwritten here; the old window is not read.
    void TearDown() override { _CW = &_defwin; }

    // The entries belong to a window rather than to the library, so a test that makes its own
    // window has to call this for it as well.
    static void record(window_t* w) {
        w->hputchapxy = recordH;
        w->eputchapxy = recordE;
        drawn.clear();
        refuse = 0;
    }
};

// ---------------------------------------------------------------- strings

struct StringCase {
    const char* name;
    // Here n is a count of bytes, not of glyphs, and -1 means up to the terminator.
    int px, py, n;
    std::string s;
    std::vector<Drawn> want;
};

// The window is 640 x 480 with cells of 8 x 16, so the last column starts at 632 and the last line
// at 464. A start past the width is pulled back by the size of the first code: 640 - 8 = 632 for
// one byte, 640 - 16 = 624 for two. Tab stops lie 64 pixels apart, so 10 goes to 64, 64 to 128,
// and 600 would reach 640 and becomes a line feed.
TEST_F(Output, StringLayout) {
    const std::string ga = "\x88\x61";   // a Hangul syllable
    // A two-byte code is allowed to hang over the edge a little: at 626 it ends two pixels past
    // and is still drawn, while at 632 half of it would be outside and it wraps. Some literals are
    // split because a hex escape would otherwise swallow a following letter such as A or B. A
    // first byte whose second is cut off by the count or the terminator is dropped.
    const StringCase cases[] = {
        {"two-byte code ending at the right edge", 624, 0, -1, ga + "A", {H(0x8861, 624, 0), E('A', 0, 16)}},
        {"two-byte code whose second cell would pass the edge", 632, 0, -1, ga, {H(0x8861, 0, 16)}},
        {"one-byte code in the last cell", 632, 0, -1, "AB", {E('A', 632, 0), E('B', 0, 16)}},
        {"two-byte code two pixels past the edge", 626, 0, -1, ga, {H(0x8861, 626, 0)}},
        {"x past the width, one-byte start", 700, 0, -1, "AB", {E('A', 632, 0), E('B', 0, 16)}},
        {"x past the width, two-byte start", 700, 0, -1, ga, {H(0x8861, 624, 0)}},
        {"y past the height", 0, 500, -1, "A", {E('A', 0, 464)}},
        {"TAB to the next stop", 10, 0, -1, "\tA", {E('A', 64, 0)}},
        {"TAB on a stop goes a full stop", 64, 0, -1, "\tA", {E('A', 128, 0)}},
        {"TAB past the edge is a line feed", 600, 0, -1, "\tA", {E('A', 0, 16)}},
        {"LF", 0, 0, -1, "A\nB", {E('A', 0, 0), E('B', 0, 16)}},
        {"LF on the last line stays there", 0, 464, -1, "A\nB", {E('A', 0, 464), E('B', 0, 464)}},
        {"CR", 0, 0, -1, "AB\rC", {E('A', 0, 0), E('B', 8, 0), E('C', 0, 0)}},
        {"control bytes draw nothing and do not move", 0, 0, -1, "A\x01\x08\x0b\x0c\x0e\x1f\x7f" "B",
         {E('A', 0, 0), E('B', 8, 0)}},
        {"lone first byte at the end", 0, 0, -1, "A\x88", {E('A', 0, 0)}},
        {"first byte at the count", 0, 0, 3, "AB" + ga, {E('A', 0, 0), E('B', 8, 0)}},
        {"count", 0, 0, 1, "AB", {E('A', 0, 0)}},
        {"count 0", 0, 0, 0, "AB", {}},
        {"graphic symbol D4 FF", 0, 0, -1, "\xD4\xFF", {H(0xD4FF, 0, 0)}},
        {"first byte with a control byte", 0, 0, -1, "\x88\x0a" "A", {H(0x880A, 0, 0), E('A', 16, 0)}},
        {"bytes 0x80-0xFF are first bytes", 0, 0, -1, "\xFF\x80", {H(0xFF80, 0, 0)}},
    };
    for (const StringCase& c : cases) {
        drawn.clear();
        hputsnpxy(int16_t(c.px), int16_t(c.py), int16_t(c.n), c.s.c_str());
        EXPECT_EQ(drawn, c.want) << c.name;
    }
    // The cases drew all over the screen, yet the cursor must still be at the corner.
    EXPECT_EQ(_CW->apx, 0);   // strings leave the cursor alone
    EXPECT_EQ(_CW->apy, 0);
}

// The engine tests its count before it reads a byte: a string that is not
// terminated is read up to n bytes and no further (the sanitizer build
// catches a read past the heap block).
TEST_F(Output, CountIsTestedBeforeTheByte) {
    struct Case {
        std::string bytes;
        std::vector<Drawn> want;
    };
    const Case cases[] = {
        {"AB", {E('A', 0, 0), E('B', 8, 0)}},
        {"A\x88", {E('A', 0, 0)}},
        {"\x88\x61", {H(0x8861, 0, 0)}},
        {"\x88", {}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        // The block is exactly as long as the text, with no terminator, so one byte read too many
        // already leaves the allocation.
        auto block = std::make_unique<uint8_t[]>(c.bytes.size());
        std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
        rect_t r = {0, 0, 639, 479, 640, 480};
        // This inner entry takes the rectangle to lay out in and an unsigned count, so there is no
        // -1 form here.
        _hputsnpxy(&r, 0, 0, uint16_t(c.bytes.size()), block.get());
        EXPECT_EQ(drawn, c.want);
    }
    // The last case above draws nothing, so the list is already empty and the check below needs no
    // clearing. An x of 700 would call for clamping, which depends on whether the first code has
    // one or two bytes, and that is why the null pointer is a useful probe.
    rect_t r = {0, 0, 639, 479, 640, 480};
    _hputsnpxy(&r, 700, 0, 0, nullptr);   // count 0 reads nothing, not even for clamping
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Output, StringSettings) {
    // Control bytes now go to the one-byte entry like letters, and each takes a cell of 8 pixels.
    _noctrlcode = 1;
    drawn.clear();
    hputsnpxy(0, 0, -1, "\t\n\r\x01");
    EXPECT_EQ(drawn, (std::vector<Drawn>{E('\t', 0, 0), E('\n', 8, 0), E('\r', 16, 0), E(1, 24, 0)}));
    _noctrlcode = 0;

    // A line feed without the return keeps the column: after A the position is 8, so B lands at
    // (8, 16) and not at (0, 16).
    _islinefeednewline = 0;
    drawn.clear();
    hputsnpxy(0, 0, -1, "A\nB");
    EXPECT_EQ(drawn, (std::vector<Drawn>{E('A', 0, 0), E('B', 8, 16)}));
    _islinefeednewline = 1;

    // Positions simply add up past the edge: 632, then 632 + 8 = 640, then 648 for the two-byte
    // code.
    _CW->vcoord = 1;   // no clamping and no wrapping
    drawn.clear();
    hputsnpxy(632, 0, -1, "AB\x88\x61");
    EXPECT_EQ(drawn, (std::vector<Drawn>{E('A', 632, 0), E('B', 640, 0), H(0x8861, 648, 0)}));
    _CW->vcoord = 0;
}

// None of these sizes gives a usable step with 8-pixel cells: 0 gives no step, -3 a negative one,
// and 5000 * 8 = 40000 does not fit in 16 bits. The TAB must then be skipped, leaving the next
// glyph at 8, both in strings and at the cursor.
TEST_F(Output, TabWithoutAStepIsPassedOver) {
    for (int16_t tabsize : {0, 5000, -3}) {
        _CW->tabsize = tabsize;
        drawn.clear();
        hputsnpxy(8, 0, -1, "\tA");
        EXPECT_EQ(drawn, (std::vector<Drawn>{E('A', 8, 0)})) << tabsize;
        drawn.clear();
        // The string above did not move the cursor, so it is placed by hand for the second half.
        _CW->apx = 8;
        _CW->apy = 0;
        hputch('\t');
        hputch('B');
        EXPECT_EQ(drawn, (std::vector<Drawn>{E('B', 8, 0)})) << tabsize;
    }
}

// The window is 100 pixels wide and starts at 100, so an x of 100 is just outside and is clamped
// to 100 - 8 = 92, which is 192 on the screen. B would start at 200, past the right edge 199, and
// goes to the next line at 50 + 16 = 66. The two X calls pass cell 0, which is no cell, and draw
// nothing.
TEST_F(Output, StringsInASmallerWindow) {
    window_t w;
    ASSERT_EQ(hsetwindowpxy(&w, 100, 50, 199, 149, 15, 0, nullptr), 0);
    _CW = &w;
    record(&w);
    hputsnpxy(100, 0, -1, "ABC");  // clamped to the last cell, then wraps
    hputsnpxy(-5, 7, -1, "D");     // x from the full screen, y from the window
    hputsnxy(-1, 1, -1, "E");      // the full screen's first column
    hputsnxy(1, -2, -1, "F");      // the full screen's second line
    hputsnxy(0, 1, -1, "X");
    hputsnxy(1, 0, -1, "X");
    EXPECT_EQ(drawn, (std::vector<Drawn>{E('A', 192, 50), E('B', 100, 66), E('C', 108, 66), E('D', 5, 57),
                                          E('E', 0, 50), E('F', 100, 16)}));
}

// "ABCD" is 32 pixels wide and cell 40 covers 312 to 319. Centred, it starts at 312 + 4 - 16 =
// 300; right-aligned, at 320 - 32 = 288. From pixel 320 the results are 320 - 16 = 304 and 320 -
// 32 - 1 = 287, so the cell and pixel forms differ by one when right-aligned.
TEST_F(Output, Justification) {
    struct Case {
        int justify;
        bool cell;
        int at;
        int wantX;
    };
    const Case cases[] = {
        {1, true, 40, 300},    // centred on the middle of cell 40
        {2, true, 40, 288},    // ending at the right edge of cell 40
        {0, true, 40, 312},
        {1, false, 320, 304},  // pixel position less half the width
        {2, false, 320, 287},  // pixel position less the width and one
    };
    for (const Case& c : cases) {
        _CW->textjustify = int16_t(c.justify);
        drawn.clear();
        if (c.cell)
            hputsnxy(int16_t(c.at), 1, -1, "ABCD");
        else
            hputsnpxy(int16_t(c.at), 0, -1, "ABCD");
        // A shortfall must stop the test here, because the next line reads the first element.
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(drawn[0].x, c.wantX) << c.justify << (c.cell ? " cell" : " pixel");
    }
}

TEST_F(Output, FormattedTextIsCutAt255Characters) {
    std::string longer(300, 'A');
    drawn.clear();
    // The result is the number of characters after the cut, not the 300 that were asked for.
    EXPECT_EQ(hprintfxy(1, 1, "%s", longer.c_str()), 255);
    EXPECT_EQ(drawn.size(), 255u);
    EXPECT_EQ(drawn.back(), E('A', 8 * (254 % 80), 16 * (254 / 80)));
    drawn.clear();
    EXPECT_EQ(hprintfpxy(16, 32, "%d-%s", 42, "x"), 4);
    EXPECT_EQ(drawn, (std::vector<Drawn>{E('4', 16, 32), E('2', 24, 32), E('-', 32, 32), E('x', 40, 32)}));
}

// ---------------------------------------------------------------- cursor

struct CursorCase {
    const char* name;
    int x, y;                 // cursor before
    // Plain ints, because the cases include values that are no byte, such as -1 and 256.
    std::vector<int> bytes;   // handed to hputch one by one
    std::vector<Drawn> want;
    int endX, endY;
};

// Unlike a string, the cursor does not let a code hang over the edge: at 626 it would end at 642,
// so it wraps before drawing. A glyph that ends exactly at 640 is drawn where it is and the cursor
// moves to the next line at once. Negative values stand for the upper bytes: -80 is 0xB0 and -95
// is 0xA1.
TEST_F(Output, CursorOutput) {
    const CursorCase cases[] = {
        {"a pending first byte draws with its second", 0, 0, {0xB0, 0xA1}, {H(0xB0A1, 0, 0)}, 16, 0},
        {"negative values are bytes 0x80-0xFE", 0, 0, {-80, -95}, {H(0xB0A1, 0, 0)}, 16, 0},
        {"-1 drops the pending byte", 0, 0, {0xB0, -1, 'A'}, {E('A', 0, 0)}, 8, 0},
        {"256 drops it too", 0, 0, {0xB0, 256, 'A'}, {E('A', 0, 0)}, 8, 0},
        {"a first byte followed by LF is one code", 0, 0, {0xB0, '\n'}, {H(0xB00A, 0, 0)}, 16, 0},
        {"the code that does not fit wraps first", 626, 0, {0x88, 0x61}, {H(0x8861, 0, 16)}, 16, 16},
        {"the code that fills the line", 624, 0, {0x88, 0x61}, {H(0x8861, 624, 0)}, 0, 16},
        {"a character in the last cell", 632, 0, {'A', 'B'}, {E('A', 632, 0), E('B', 0, 16)}, 8, 16},
        {"a character that does not fit wraps first", 636, 0, {'A'}, {E('A', 0, 16)}, 8, 16},
        {"BS draws a space in the cell it moves to", 16, 0, {8}, {E(' ', 8, 0)}, 8, 0},
        {"BS at the left of the top line", 0, 0, {8}, {}, 0, 0},
        {"BS at the left of a lower line", 0, 32, {8}, {E(' ', 632, 16)}, 632, 16},
        {"TAB", 10, 0, {9}, {}, 64, 0},
        {"TAB on a stop", 64, 0, {9}, {}, 128, 0},
        {"TAB past the edge", 600, 0, {9}, {}, 0, 16},
        {"LF", 40, 0, {10}, {}, 0, 16},
        {"LF on the last line", 40, 464, {10}, {}, 0, 464},
        {"CR", 40, 16, {13}, {}, 0, 16},
        {"other control bytes", 40, 16, {1, 7, 0x1B, 0x7F}, {}, 40, 16},
    };
    for (const CursorCase& c : cases) {
        drawn.clear();
        // The cursor fields are set directly because starts such as 626 and 636 are not on a cell
        // boundary, and hgotoxy takes whole cells.
        _CW->apx = int16_t(c.x);
        _CW->apy = int16_t(c.y);
        // A first byte left over from an earlier case would pair with this one's first value.
        _CW->hputchbuf = 0;
        for (int b : c.bytes) hputch(int16_t(b));
        EXPECT_EQ(drawn, c.want) << c.name;
        EXPECT_EQ(_CW->apx, c.endX) << c.name;
        EXPECT_EQ(_CW->apy, c.endY) << c.name;
        EXPECT_EQ(_CW->hputchbuf, 0) << c.name;
    }
}

TEST_F(Output, HputchResults) {
    // A first byte is accepted and echoed but only held; the glyph waits for the second.
    EXPECT_EQ(hputch(0xB0), 0xB0);
    EXPECT_EQ(_CW->hputchbuf, 0xB0);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(hputch(0xA1), 0xA1);
    EXPECT_EQ(hputch('A'), 'A');
    // These three are refused with 0: 256 and -129 lie outside the range of a byte, and -1 is
    // excluded although it would otherwise be 0xFF. The neighbour -128 is accepted below, echoed
    // as it was given and held as 0x80.
    EXPECT_EQ(hputch(-1), 0);
    EXPECT_EQ(hputch(256), 0);
    EXPECT_EQ(hputch(-129), 0);
    EXPECT_EQ(hputch(-128), -128);
    EXPECT_EQ(_CW->hputchbuf, 0x80);
    hgotoxy(1, 1);   // drops the pending byte
    EXPECT_EQ(_CW->hputchbuf, 0);
}

// BS still moves back, from the left of the second line to the last cell of the first, 640 - 8 =
// 632, but no space is drawn over that cell.
TEST_F(Output, BackspaceWithoutClearBlank) {
    _clearblank = 0;
    _CW->apx = 0;
    _CW->apy = 16;
    hputch(8);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(_CW->apx, 632);
    EXPECT_EQ(_CW->apy, 0);
}

TEST_F(Output, RefusedCodeLeavesTheCursor) {
    // Set after the fixture has reset it to 0, so this test alone sees a refusal.
    refuse = -1;
    _CW->apx = 100;
    _CW->apy = 32;
    EXPECT_EQ(_hputch(0x88, 0x61), -1);
    EXPECT_EQ(_CW->apx, 100);
    EXPECT_EQ(_CW->apy, 32);
    // The entry was asked once, so the refusal is passed on without another try; the cursor stays
    // at 100 instead of going to 116.
    EXPECT_EQ(drawn.size(), 1u);
}

// With this setting the cursor advances by half a code for the pending byte, from 624 to 632. The
// glyph must still be drawn from where the pair began, at 624, and the second half then fills the
// line. Starting at 632, the whole code would end at 648, so the wrap happens on the first byte:
// the cursor shows 0 + 8 on the next line.
TEST_F(Output, FirstByteMayMoveTheCursor) {
    _allowhan1stcursormove = 1;
    _CW->apx = 624;
    _CW->apy = 0;
    hputch(0x88);
    EXPECT_EQ(_CW->apx, 632);
    EXPECT_TRUE(drawn.empty());
    hputch(0x61);
    EXPECT_EQ(drawn, (std::vector<Drawn>{H(0x8861, 624, 0)}));
    EXPECT_EQ(_CW->apx, 0);
    EXPECT_EQ(_CW->apy, 16);
    drawn.clear();
    _CW->apx = 632;   // does not fit: the pending byte already goes to the next line
    _CW->apy = 0;
    hputch(0x88);
    EXPECT_EQ(_CW->apx, 8);
    EXPECT_EQ(_CW->apy, 16);
    hputch(0x61);
    EXPECT_EQ(drawn, (std::vector<Drawn>{H(0x8861, 0, 16)}));
}

// These live outside the test because the hooks are plain function pointers, and a lambda can
// become one only if it captures nothing.
int scrolls = 0;
rect_t scrolledRect;
window_t* scrolledWindow = nullptr;

// The last line starts at 480 - 16 = 464. The first LF goes from 448 to 464 and scrolls nothing;
// the second has no line left, so the cursor stays and the contents scroll.
TEST_F(Output, LineFeedPastTheBottomScrolls) {
    scrolls = 0;
    _CW->autoscroll = [] { ++scrolls; };
    _hookscroll = [](rect_t* r, window_t* w) {
        scrolledRect = *r;
        scrolledWindow = w;
    };
    _CW->apx = 0;
    _CW->apy = 448;
    hputch('\n');
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(_CW->apy, 464);
    hputch('\n');
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(_CW->apy, 464);
    EXPECT_EQ(scrolledWindow, _CW);
    EXPECT_EQ(scrolledRect.bottom, 479);
    // A string scrolls in the same way, although it has its own position and not the cursor's.
    hputsnpxy(0, 464, -1, "\n");
    EXPECT_EQ(scrolls, 2);
    // The fixture's setup does not clear autoscroll itself, so the test takes it out again.
    _CW->autoscroll = nullptr;
    _hookscroll = nullptr;
}

TEST_F(Output, OutputMode) {
    window_t saved = *_CW;
    putfont_t mode = {&_hputORfont16x16, &_hputORfont8x16, 10, 20, 2, 3};
    int16_t hanmode = _hanmode;
    // While _hanmode is 0 the call must leave the window as it was; the same call takes effect
    // once the mode is back.
    _hanmode = 0;
    hsetoutputmode(&mode);
    EXPECT_EQ(_CW->charspace, saved.charspace);
    _hanmode = hanmode;
    hsetoutputmode(&mode);
    EXPECT_EQ(_CW->hputfont, &_hputORfont16x16);
    EXPECT_EQ(_CW->eputfont, &_hputORfont8x16);
    EXPECT_EQ(_CW->charspace, 10);
    EXPECT_EQ(_CW->linespace, 20);
    EXPECT_EQ(_CW->xmag, 2);
    EXPECT_EQ(_CW->ymag, 3);
    hsetoutputmode(&_putfont16);
    EXPECT_EQ(_CW->hputfont, &_hputfont16x16);
    EXPECT_EQ(_CW->charspace, 8);
}

// ---------------------------------------------------------------- drawing

// The default entries draw real glyphs: a composed syllable and an English
// letter, in replace and in OR mode, against their bitmaps.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::start(gfx::Screen::Vga480);
        _hooknocode = nullptr;
        _hookputch = nullptr;
        registerhanfont(&_han8gd1);
        registerengfont(_ENGGD5_font);
        registerhgrfont(_ISPC_font);
        registerkssfont(_IKS_font);
        _CW->forecolor = 14;
        _CW->backcolor = 1;
        // The same picture is loaded on the screen and used as the base of the expected one, so a
        // pixel changed outside the glyph's cell also fails the comparison.
        before = gfx::noise(31);
        gfx::load(before);
    }

    // `base` with a 16- or 8-pixel-wide bitmap put at (x, y).
    static gfx::Planes with(gfx::Planes s, const uint8_t* glyph, int width, int x, int y, bool replace) {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < width; ++c) {
                // Rows are width / 8 bytes long and the leftmost pixel is the top bit. For width
                // 16, row 2 and column 9 this is byte 2 * 2 + 1 = 5, bit 7 - 1 = 6.
                bool bit = (glyph[r * (width / 8) + c / 8] >> (7 - c % 8)) & 1;
                if (bit) s.set(x + c, y + r, 14);
                else if (replace) s.set(x + c, y + r, 1);
            }
        return s;
    }

    // The expected syllable is built with the library's own decoder and composer, so the tests
    // that use it check how a glyph reaches the screen, not its shape.
    static std::vector<uint8_t> composed(int b1, int b2) {
        std::vector<uint8_t> g(32);
        hcode_t rec;
        _code->decode(&rec, int16_t(b1), int16_t(b2));
        EXPECT_EQ(_hmakefont(g.data(), &rec, 32), 0);
        return g;
    }

    gfx::Planes before;
};

TEST_F(Drawing, SyllablesAndLettersInBothModes) {
    for (bool orMode : {false, true}) {
        hsetoutputmode(orMode ? &_putORfont16 : &_putfont16);
        auto ga = composed(0x88, 0x61);
        // Cell (3, 2) is pixel (16, 16), and the letter follows 16 pixels further on, at 32.
        gfx::Planes want = with(before, ga.data(), 16, 16, 16, !orMode);
        want = with(want, _ENGGD5_font[uint8_t('A')], 8, 32, 16, !orMode);
        // Each mode starts from the same picture; in OR mode, pixels left by the replace pass
        // would otherwise stay.
        gfx::load(before);
        hputsnxy(3, 2, -1, "\x88\x61" "A");
        EXPECT_TRUE(gfx::planes() == want) << (orMode ? "OR" : "replace");
        gfx::expectResting();
    }
}

TEST_F(Drawing, PageMarkAndInvalidCodes) {
    hputsnpxy(0, 0, -1, "\xD4\xFA");
    // The glyph index is the second byte without its top bit: 0xFA - 0x80 = 0x7A.
    gfx::Planes want = with(before, _ISPC_font[0x7A], 16, 0, 0, true);
    EXPECT_TRUE(gfx::planes() == want);

    // An invalid code with no hook is a blank cell: background in replace
    // mode, nothing in OR mode.
    static const uint8_t zeros[32] = {};
    gfx::load(before);
    hputsnpxy(40, 0, -1, "\xD8\x31");
    EXPECT_TRUE(gfx::planes() == with(before, zeros, 16, 40, 0, true));
    hsetoutputmode(&_putORfont16);
    gfx::load(before);
    hputsnpxy(40, 0, -1, "\xD8\x31");
    EXPECT_TRUE(gfx::planes() == before);
}

TEST_F(Drawing, HooksForMissingGlyphsAndDrawnBytes) {
    // Static, so that the capture-free hooks can reach them, and therefore cleared by hand at the
    // start.
    static std::vector<std::vector<int>> asked, told;
    asked.clear();
    told.clear();
    _hooknocode = [](int16_t first, int16_t second, uint8_t* buf, int16_t w, int16_t h) -> int16_t {
        asked.push_back({first, second, w, h});
        // The buffer holds w / 8 * h bytes: 32 for a two-byte cell and 16 for a one-byte cell.
        for (int i = 0; i < w / 8 * h; ++i) buf[i] = 0xF0;
        return 0;
    };
    _hookputch = [](window_t*, int16_t byte, int16_t x, int16_t y) { told.push_back({byte, x, y}); };
    // Without an English font the letter also counts as missing, so the hook is asked for it with
    // a second byte of 0.
    registerengfont(nullptr);
    hputsnpxy(0, 0, -1, "\xD8\x31" "A");
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{0xD8, 0x31, 16, 16}, {'A', 0, 8, 16}}));
    // A two-byte code is reported as two bytes, 8 pixels apart, although it is drawn as one glyph.
    EXPECT_EQ(told, (std::vector<std::vector<int>>{{0xD8, 0, 0}, {0x31, 8, 0}, {'A', 16, 0}}));
    uint8_t stripes[32];
    std::fill(std::begin(stripes), std::end(stripes), 0xF0);
    gfx::Planes want = with(before, stripes, 16, 0, 0, true);
    want = with(want, stripes, 8, 16, 0, true);
    EXPECT_TRUE(gfx::planes() == want);
    registerengfont(_ENGGD5_font);
}

TEST_F(Drawing, AttributesWorkOnACopy) {
    static int calls = 0;
    calls = 0;
    auto invert16 = [](uint8_t* g) {
        ++calls;
        for (int i = 0; i < 16; ++i) g[i] = uint8_t(~g[i]);
    };
    uint8_t fontA[16];
    // A snapshot from before the drawing. If the attribute worked on the font itself, the letter
    // would stay inverted there and the comparison below would fail.
    std::copy(std::begin(_ENGGD5_font[uint8_t('A')]), std::end(_ENGGD5_font[uint8_t('A')]), fontA);
    _CW->engattr.reverse = invert16;
    _CW->isnormattr = 0;
    hputsnpxy(0, 0, -1, "A");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(std::equal(std::begin(fontA), std::end(fontA), _ENGGD5_font[uint8_t('A')]));
    uint8_t inverted[16];
    for (int i = 0; i < 16; ++i) inverted[i] = uint8_t(~fontA[i]);
    EXPECT_TRUE(gfx::planes() == with(before, inverted, 8, 0, 0, true));
    // Back to normal attributes: the second drawing must not call the function, so the count stays
    // at 1.
    hnormattr();
    hputsnpxy(0, 0, -1, "A");
    EXPECT_EQ(calls, 1);
}

TEST_F(Drawing, MouseGuardCoversEachCell) {
    static std::vector<std::vector<int>> areas;
    areas.clear();
    _mouhiddenlevel = 0;
    _mou__checkinhidarea0p = []() -> int16_t {
        // Elements 1 to 4 are left, top, right and bottom, with both edges included: the letter at
        // (8, 16) gives 8 to 15 and 16 to 31.
        areas.push_back({_mouhidarea0[1], _mouhidarea0[2], _mouhidarea0[3], _mouhidarea0[4]});
        return 0;
    };
    hputsnpxy(8, 16, -1, "A\x88\x61");
    _mouhiddenlevel = -1;
    _mou__checkinhidarea0p = nullptr;
    EXPECT_EQ(areas, (std::vector<std::vector<int>>{{8, 16, 15, 31}, {16, 16, 31, 31}}));
}

}  // namespace
