// Lines, bars, image sizes, palette calls, colour maps and the mouse guard
// of the screen library, on the stand-in VGA in 640 x 480.
#include <gtest/gtest.h>

#include "hangul/gfxscreen.h"

namespace {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::start(gfx::Screen::Vga480);
        savedMax = _hmaxcolor;
        savedMax24 = _hmaxcolor24;
    }
    // The tests overwrite library globals that outlive the fixture, so the colour depth goes back
    // to what the mode set gave, the mouse guard is switched off and recording stops.
    void TearDown() override {
        _hmaxcolor = savedMax;
        _hmaxcolor24 = savedMax24;
        _mouhiddenlevel = -1;
        pc::vga().watch(false);
    }
    int16_t savedMax;
    int32_t savedMax24;
};

TEST_F(Graphics, ImageSizeForEveryColourDepth) {
    // The sizes include an 8-byte header. In 16 colours a row takes w / 8 + 1 bytes in each of
    // four planes: 640 x 64 gives 81 * 4 * 64 + 8 = 20744. Two colours need one plane, 256 colours
    // one byte a pixel, and the deeper modes two or three. A negative second corner is a size, so
    // -8, -16 means 8 x 16.
    struct {
        int16_t maxcolor;
        int32_t max24;
        int16_t x1, y1, x2, y2;
        int32_t size;
    } cases[] = {
        {15, 15, 0, 0, 639, 63, 20744},      {15, 15, 0, 0, 7, 15, 136},   {15, 15, 5, 5, 5, 5, 12},
        {15, 15, 0, 0, 639, 479, 155528},    {15, 15, 0, 0, -8, -16, 136}, {1, 1, 5, 5, 5, 5, 9},
        {1, 1, 0, 0, 639, 399, 32408},       {255, 255, 3, 3, 3, 3, 9},    {255, 255, 0, 0, 319, 199, 64008},
        {32767, 0x7FFF, 0, 0, 9, 9, 208},    {32767, 0x00FFFFFF, 0, 0, 9, 9, 308},
        {-1, 0xFFFF, 0, 0, 9, 9, 208},       {7, 7, 0, 0, 9, 9, -21},
    };
    for (auto c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.maxcolor) + " size " + std::to_string(c.size));
        _hmaxcolor = c.maxcolor;
        // Two depths share the maximum 32767, and this second value tells them apart: 10 x 10
        // pixels take 208 bytes with 0x7FFF but 308 with 0x00FFFFFF.
        _hmaxcolor24 = c.max24;
        // Cleared for each case, so that an error left by an earlier one cannot be taken for this
        // one's.
        _errorcode = 0;
        EXPECT_EQ(himagesize(c.x1, c.y1, c.x2, c.y2), c.size);
        EXPECT_EQ(_errorcode, c.size < 0 ? -21 : 0);
    }
    _hmaxcolor = 15;
    EXPECT_EQ(himagesize(10, 0, 9, 5), -21);   // no width
    EXPECT_EQ(_errorcode, -21);
}

TEST_F(Graphics, ImageSizeThatCannotBeGivenIsAnError) {
    _hmaxcolor = 32767;
    _hmaxcolor24 = 0x00FFFFFF;
    // 32767 * 32767 * 3 is 3221028867, more than the signed 32-bit result can hold.
    EXPECT_EQ(himagesize(0, 0, -32767, -32767), -21);
}

TEST_F(Graphics, GetImageTakesTheSecondCornerAsASize) {
    // The buffer is sized with the same corners as the call that fills it: 13 * 4 * 20 + 8 = 1048
    // bytes. The image then starts with its width and height as little-endian words.
    std::vector<uint8_t> img(size_t(himagesize(0, 0, -100, -20)), 0);
    EXPECT_EQ(hgetimage(0, 0, -100, -20, img.data()), 0);
    EXPECT_EQ(img[0] | img[1] << 8, 100);
    EXPECT_EQ(img[2] | img[3] << 8, 20);
}

TEST_F(Graphics, BadRectanglesAndImagesDrawNothing) {
    // The fill pattern shows whether a refused hgetimage wrote to the buffer.
    std::vector<uint8_t> img(64, 0xAB);
    pc::vga().watch(true);
    pc::vga().clearRecord();
    _errorcode = 0;
    EXPECT_EQ(hgetimage(10, 0, 9, 5, img.data()), -21);
    EXPECT_EQ(_errorcode, -21);
    EXPECT_EQ(img, std::vector<uint8_t>(64, 0xAB));
    _errorcode = 0;
    // The bottom, 9, is one above the top, 10, so the height is 0. As 9 is not negative, it is not
    // read as a size.
    EXPECT_EQ(hsolidbarpxy(10, 10, 20, 9, 4), -21);
    EXPECT_EQ(_errorcode, -21);
    // The first word is the width, here 0 with a height of 5; in the next image it is 0xFFFF,
    // which is -1 as a signed word.
    std::vector<uint8_t> flat = {0, 0, 5, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> negative = {0xFF, 0xFF, 5, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    _errorcode = 0;
    EXPECT_EQ(hputimage(0, 0, flat.data()), -21);
    EXPECT_EQ(hputimage(0, 0, negative.data()), -21);
    EXPECT_EQ(_errorcode, -21);
    for (int16_t len : {0, -3}) {
        hhline(5, 5, len, 15);
        hvline(5, 5, len, 15);
    }
    // The record was cleared before the first call, so this covers the refused images and bars as
    // well as the lines.
    EXPECT_TRUE(pc::vga().record().empty());
}

TEST_F(Graphics, LinesAndBarsLandWhereTheWindowPutsThem) {
    hhline(10, 20, 5, 9);
    hvline(30, 40, 3, 12);
    EXPECT_EQ(hsolidbarpxy(100, 100, -4, -2, 6), 0);
    // The loops look one pixel past each end, so a length that is off by one fails. The bar given
    // as -4, -2 covers columns 100 to 103 and rows 100 to 101.
    for (int x = 9; x <= 15; x++) EXPECT_EQ(pc::vga().pixel(x, 20), (x >= 10 && x <= 14) ? 9 : 0) << x;
    for (int y = 39; y <= 43; y++) EXPECT_EQ(pc::vga().pixel(30, y), (y >= 40 && y <= 42) ? 12 : 0) << y;
    for (int y = 99; y <= 102; y++)
        for (int x = 99; x <= 104; x++)
            EXPECT_EQ(pc::vga().pixel(x, y), (x >= 100 && x <= 103 && y >= 100 && y <= 101) ? 6 : 0);
    // A negative position is absolute while the window's coordinates are not virtual.
    window_t saved = _defwin;
    // With the origin at 200, 200 the point 5, 5 lands at 205, 205, while -5, -6 lands at 5, 6 of
    // the screen.
    hsetwindowpxy(&_defwin, 200, 200, 400, 300, 15, 0, nullptr);
    hhline(5, 5, 2, 3);
    hhline(-5, -6, 2, 4);
    EXPECT_EQ(pc::vga().pixel(205, 205), 3);
    EXPECT_EQ(pc::vga().pixel(206, 205), 3);
    EXPECT_EQ(pc::vga().pixel(5, 6), 4);
    // TearDown does not restore the default window, so a later test would otherwise draw relative
    // to 200, 200.
    _defwin = saved;
}

TEST_F(Graphics, PaletteRegistersAndDacThroughTheBios) {
    EXPECT_EQ(hgetpalette(6), 0x14);   // the BIOS default after the mode set
    EXPECT_EQ(hgetpalette(0), 0);
    EXPECT_EQ(hgetpalette(15), 0x3F);
    EXPECT_EQ(hgetpalette(16), -1);
    EXPECT_EQ(hgetpalette(-1), -1);
    rgbpalette_t orange = {255, 128, 0};
    hsetrgbpalette(0x14, &orange);
    // The DAC holds six bits a channel, so the 8-bit values lose their low two: 255 becomes 63 and
    // 128 becomes 32.
    EXPECT_EQ(pc::vga().dac(0x14)[0], 63);
    EXPECT_EQ(pc::vga().dac(0x14)[1], 32);
    EXPECT_EQ(pc::vga().dac(0x14)[2], 0);
    // In 16 colours register 64 is the first out of reach, so the call must leave it as it was.
    // The values are copied to have something to compare with.
    uint8_t before[3] = {pc::vga().dac(64)[0], pc::vga().dac(64)[1], pc::vga().dac(64)[2]};
    hsetrgbpalette(64, &orange);
    hsetrgbpalette(-1, &orange);
    EXPECT_EQ(pc::vga().dac(64)[0], before[0]);
    EXPECT_EQ(pc::vga().dac(64)[1], before[1]);
    EXPECT_EQ(pc::vga().dac(64)[2], before[2]);
    // In 256 colours every DAC register is reachable, and none past them.
    _hmaxcolor = 255;
    EXPECT_EQ(hgetpalette(3), -1);
    hsetrgbpalette(200, &orange);
    EXPECT_EQ(pc::vga().dac(200)[0], 63);
}

TEST_F(Graphics, PlainEgaLeavesThePaletteAlone) {
    // This boots again over the VGA machine that SetUp started.
    gfx::start(gfx::Screen::Ega350);
    ASSERT_NE(_isega, 0);
    EXPECT_EQ(hgetpalette(3), -1);
    const uint8_t* dac = pc::vga().dac(3);
    uint8_t before[3] = {dac[0], dac[1], dac[2]};
    rgbpalette_t white = {255, 255, 255};
    hsetrgbpalette(3, &white);
    EXPECT_EQ(pc::vga().dac(3)[0], before[0]);
    EXPECT_EQ(pc::vga().dac(3)[1], before[1]);
    EXPECT_EQ(pc::vga().dac(3)[2], before[2]);
}

TEST_F(Graphics, ColourMapForEveryDepth) {
    // At 15 bits colour 7 is 21 in each channel, 0x56B5; at 16 bits green has six bits and doubles
    // to 42, giving 0xAD55. In two colours all but 0 become 1, and at 24 bits entry i is -1 - i.
    struct {
        int16_t maxcolor;
        int32_t max24;
        int16_t e0, e1, e7, e15;
    } cases[] = {
        {15, 15, 0, 1, 7, 15},
        {255, 255, 0, 1, 7, 15},
        {1, 1, 0, 1, 1, 1},
        {32767, 0x7FFF, 0x0000, 0x0015, 0x56B5, 0x7FFF},
        {-1, 0xFFFF, 0x0000, 0x0015, int16_t(0xAD55), int16_t(0xFFFF)},
        {32767, 0x00FFFFFF, -1, -2, -8, -16},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.maxcolor);
        // The marker 99 is in none of the maps, so an entry left over from the previous depth
        // cannot pass.
        for (int i = 0; i < 16; i++) _colormap[i] = 99;
        _hmaxcolor = c.maxcolor;
        _hmaxcolor24 = c.max24;
        hsetallcolormap();
        EXPECT_EQ(_colormap[0], c.e0);
        EXPECT_EQ(_colormap[1], c.e1);
        EXPECT_EQ(_colormap[7], c.e7);
        EXPECT_EQ(_colormap[15], c.e15);
    }
    for (int i = 0; i < 16; i++) _colormap[i] = 99;
    _hmaxcolor = 3;
    hsetallcolormap();
    EXPECT_EQ(_colormap[5], 99);   // no map for that depth: kept
    EXPECT_EQ(_cmap_hc15[12], 0x7D4A);
    EXPECT_EQ(_cmap_hc16[9], 0x52BF);
}

// A mouse module's hooks, counting their calls.
int hides, shows;
int16_t overlapping;
// One fake serves both area checks, and the test decides through the variable whether the cursor
// is in the way.
int16_t checkArea() { return overlapping; }
void hide() { hides++; }
void show() { shows++; }

TEST_F(Graphics, MouseGuardRunsOnlyWhenAMouseModuleTurnsItOn) {
    hides = shows = 0;
    overlapping = 1;
    _mou__checkinhidarea0p = checkArea;
    _mou__checkinhidareap = checkArea;
    _mou__hidep = hide;
    _mou__showp = show;
    hhline(10, 10, 5, 1);
    EXPECT_EQ(hides, 0);   // off at load (-1)

    _mouhiddenlevel = 0;
    _moureentrancecnt = 0;
    _mouinhidarea = 0;
    hhline(10, 12, 5, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(_mouhidarea0[0], 0);   // inactive again after the step
    // The guarded area is the line itself with inclusive corners: five pixels from column 10 end
    // at 14, all on row 12.
    EXPECT_EQ(_mouhidarea0[1], 10);
    EXPECT_EQ(_mouhidarea0[2], 12);
    EXPECT_EQ(_mouhidarea0[3], 14);
    EXPECT_EQ(_mouhidarea0[4], 12);
    EXPECT_EQ(_mouinhidarea, 1);     // still over the cursor: not shown again
    EXPECT_EQ(shows, 0);
    overlapping = 0;
    // This line is clear of the cursor, which is still hidden from the line before, so the guard
    // must show it again once.
    hvline(20, 20, 4, 1);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(_mouinhidarea, 0);
    EXPECT_EQ(_mouautohidden, 0);
    EXPECT_EQ(_moureentrancecnt, 0);
    // An exit without an entry counts.
    mou__exit();
    EXPECT_EQ(_moureentrancecnt, 1);
    EXPECT_EQ(_moufrozenlevel, 0);

    // TearDown leaves the hooks alone, so they are unset here before another test can run into
    // these counters.
    _mou__checkinhidarea0p = nullptr;
    _mou__checkinhidareap = nullptr;
    _mou__hidep = nullptr;
    _mou__showp = nullptr;
    hhline(10, 14, 5, 1);   // unset hooks count as "not over the cursor"
    EXPECT_EQ(_mouinhidarea, 0);
}

TEST_F(Graphics, MouseGuardOnAPlainEgaCoversTheWholeScreen) {
    gfx::start(gfx::Screen::Ega350);
    _mouhiddenlevel = 0;
    mou__entry(100, 100, 5, 5);
    // The entry asked for a 5 x 5 area, yet the whole 640 x 350 screen is guarded.
    EXPECT_EQ(_mouhidarea0[1], 0);
    EXPECT_EQ(_mouhidarea0[2], 0);
    EXPECT_EQ(_mouhidarea0[3], 639);
    EXPECT_EQ(_mouhidarea0[4], 349);
    // A second entry while the first is still open brings the count to 1, not 2.
    mou__entry(1, 1, 1, 1);
    EXPECT_EQ(_moureentrancecnt, 1);
    mou__exit();
    // One exit does not match two entries, so the guard's state is put back by hand.
    _mouhiddenlevel = -1;
    _moureentrancecnt = 0;
}

}  // namespace
