// Page 1 of the 640 x 350 mode is the upper 32 KB of video memory (A800h).
// With clipping off, drawing off the screen below it stays in that page:
// offsets wrap to the page's start and never reach the memory past the end
// of video memory (B000h, the text memory of a monochrome adapter).
#include "hangul/ega/driver_fixture.h"

#include <functional>

namespace {

constexpr uint16_t kPage1 = 0x8000;   // offset of page 1 in video memory

struct Draw {
    const char* name;
    std::function<void(int16_t y)> fn;   // draws with its top row at y
};

uint8_t glyph[72] = {0x81, 0x42, 0x24, 0x18, 0xFF, 0x00, 0xA5, 0x5A, 0x81, 0x42, 0x24, 0x18,
                     0xFF, 0x00, 0xA5, 0x5A, 0x81, 0x42, 0x24, 0x18, 0xFF, 0x00, 0xA5, 0x5A};
uint8_t body[4096];
uint8_t spritePixels[256], spriteMask[64];

const Draw kDraws[] = {
    {"hclrscr", [](int16_t y) { EGA_hclrscr(3, y, 70, 5, 5); }},
    {"hhline", [](int16_t y) { EGA_hhline(9, y, 100, 3); }},
    {"hvline", [](int16_t y) { EGA_hvline(17, y, 30, 9); }},
    {"hputpixel", [](int16_t y) { EGA_hputpixel(100, y, 12); }},
    {"hgetpixel", [](int16_t y) { (void)EGA_hgetpixel(100, y); }},
    {"hputfont8x16", [](int16_t y) { EGA_hputfont8x16(11, y, glyph, 14, 1, 1, 1); }},
    {"hputfont16x16", [](int16_t y) { EGA_hputfont16x16(16, y, glyph, 14, 1, 1, 1); }},
    {"hputfont24x24", [](int16_t y) { EGA_hputfont24x24(13, y, glyph, 14, 1, 1, 1); }},
    {"hputfont16nx16m", [](int16_t y) { EGA_hputfont16nx16m(5, y, glyph, 14, 1, 2, 2); }},
    {"hputORfont16x16", [](int16_t y) { EGA_hputORfont16x16(21, y, glyph, 6, 1, 1, 1); }},
    {"hputORfont12x24", [](int16_t y) { EGA_hputORfont12x24(8, y, glyph, 6, 1, 1, 1); }},
    {"hgetimage", [](int16_t y) { EGA_hgetimage(6, y, 40, 6, body); }},
    {"hputimage", [](int16_t y) { EGA_hputimage(6, y, 40, 6, body); }},
    {"hputsprite", [](int16_t y) { EGA_hputsprite(7, y, 12, 8, spritePixels, spriteMask); }},
    {"hscroll", [](int16_t y) { EGA_hscroll(8, y, 64, 10, 3); }},
    {"hbackscroll", [](int16_t y) { EGA_hbackscroll(8, y, 64, 10, 3); }},
};

class Page1 : public ::testing::Test {
protected:
    void SetUp() override {
        drv::start(drv::Adapter::Ega, 1);
        ASSERT_EQ(_dispseg, 0xA800);
        drv::noise(7);
        for (uint32_t off = 0; off < 0x10000; ++off) pc::pokeb(0xB000, uint16_t(off), uint8_t(off * 7 + 3));
        for (size_t i = 0; i < sizeof spritePixels; ++i) spritePixels[i] = uint8_t(i * 37);
        for (size_t i = 0; i < sizeof spriteMask; ++i) spriteMask[i] = uint8_t(0xF0 ^ i);
        EGA_hgetimage(6, 20, 40, 6, body);
    }
    static bool textMemoryKept() {
        for (uint32_t off = 0; off < 0x10000; ++off)
            if (pc::peekb(0xB000, uint16_t(off)) != uint8_t(off * 7 + 3)) return false;
        return true;
    }
};

// Row 400 starts at offset 32000 in the page: the drawings below start on
// it and run past the page's 32 KB.
TEST_F(Page1, OffTheScreenEveryAccessStaysInThePage) {
    for (const Draw& d : kDraws)
        for (int16_t y : {int16_t(400), int16_t(409), int16_t(500), int16_t(800)}) {
            // The same drawing on the screen, for the number of accesses it makes.
            size_t onScreen = drv::watched([&] { d.fn(int16_t(y % 100)); }).size();
            auto record = drv::watched([&] { d.fn(y); });
            EXPECT_EQ(record.size(), onScreen) << d.name << " at row " << y;
            for (const pc::Access& a : record)
                if (a.kind == pc::Access::MemRead || a.kind == pc::Access::MemWrite) {
                    ASSERT_GE(a.where, kPage1) << d.name << " at row " << y;
                }
            EXPECT_TRUE(textMemoryKept()) << d.name << " at row " << y;
            EXPECT_EQ(drv::restingState(), "") << d.name;
        }
}

// A pixel past the page's end lands where its offset wraps to, and reads
// back from there.
TEST_F(Page1, AnOffsetPastThePageWrapsToItsStart) {
    for (auto [x, y] : {std::pair<int16_t, int16_t>{100, 500}, {639, 409}, {0, 410}, {333, 819}}) {
        uint16_t at = uint16_t(kPage1 + ((y * 80 + (x >> 3)) & 0x7FFF));
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        EGA_hputpixel(x, y, 10);
        for (int k = 0; k < 4; ++k) EXPECT_EQ((pc::vga().plane(k)[at] & bit) != 0, (10 >> k & 1) != 0) << x << "," << y;
        EXPECT_EQ(EGA_hgetpixel(x, y), 10);
        EGA_hputpixel(x, y, 5);
        EXPECT_EQ(EGA_hgetpixel(x, y), 5);
    }
    EXPECT_TRUE(textMemoryKept());
}

// On the screen nothing changes: page 1's rows are where they always were.
TEST_F(Page1, OnTheScreenThePixelsAreWhereTheyWere) {
    for (auto [x, y] : {std::pair<int16_t, int16_t>{0, 0}, {639, 349}, {320, 200}}) {
        EGA_hputpixel(x, y, 9);
        uint16_t at = uint16_t(kPage1 + y * 80 + (x >> 3));
        EXPECT_NE(pc::vga().plane(0)[at] & (0x80 >> (x & 7)), 0);
        EXPECT_NE(pc::vga().plane(3)[at] & (0x80 >> (x & 7)), 0);
    }
}

}  // namespace
