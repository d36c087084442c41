// Vertical line and pixel read and write, on both adapters, at every bit
// offset, clipped and unclipped.
#include "hangul/ega/driver_fixture.h"

namespace {

using drv::Adapter;

// Each test has drv::noise fill video memory and return the same picture as a reference, sets in
// it the pixels the call should draw, then runs the driver call and compares rows. drv::watched
// adds the list of port and memory accesses, from which the tests check the order of reads and
// writes and the values sent to single Graphics Controller registers. The noise has to come before
// the drawing call, since it overwrites the screen. No test undoes drv::clipTo, so those that draw
// outside its window depend on the fresh start in SetUp.
class Pixels : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override { drv::start(GetParam()); }
};

// Sixteen columns cover two neighbouring bytes, so each bit offset is met in both an even and an
// odd byte.
TEST_P(Pixels, VerticalLineEveryBitOffset) {
    uint32_t seed = 1;
    for (int16_t x = 0; x < 16; ++x)
        for (int16_t len : {1, 2, 17}) {
            drv::Planes ref = drv::noise(seed++);
            for (int y = 10; y < 10 + len; ++y) ref.set(x, y, 11);
            auto record = drv::watched([&] { EGA_hvline(x, 10, len, 11); });
            // One row above and one below the line are compared too, so a line a row too long
            // shows up: length 17 draws rows 10 to 26 and rows 9 to 27 are checked.
            EXPECT_EQ(drv::compare(ref, 9, 10 + len), "") << x << "," << len;
            EXPECT_EQ(drv::restingState(), "");
            EXPECT_EQ(drv::readBeforeWrite(record), "");
            // One read per row loads the latches, which supply the seven neighbouring pixels when
            // the byte is written back under the mask.
            EXPECT_EQ(drv::count(record, pc::Access::MemRead), size_t(len));
            // The Bit Mask is the same for all rows, so it is set once before the loop and put
            // back to 0xFF once at the end.
            EXPECT_EQ(drv::gcWrites(record, 8), (std::vector<uint8_t>{uint8_t(0x80 >> (x & 7)), 0xFF}));
        }
}

// Column 639 is bit 0x01 of byte 79, the last pixel of each row, where an address one too high
// would land in the next row.
TEST_P(Pixels, VerticalLineDownTheWholeScreen) {
    drv::Planes ref = drv::noise(5);
    for (int y = 0; y < drv::height(); ++y) ref.set(639, y, 6);
    EGA_hvline(639, 0, int16_t(drv::height()), 6);
    EXPECT_EQ(drv::compare(ref, 0, drv::height() - 1), "");
}

// 13 & 7 is 5, and 0x80 >> 5 gives 0x04.
TEST_P(Pixels, VerticalLineMaskAt13) {
    auto record = drv::watched([] { EGA_hvline(13, 0, 4, 2); });
    EXPECT_EQ(drv::gcWrites(record, 8), (std::vector<uint8_t>{0x04, 0xFF}));
}

TEST_P(Pixels, VerticalLineClipped) {
    drv::clipTo(101, 50, 298, 200);
    struct Case {
        int16_t x, y, len;
        // Both ends are inclusive; the pair 1, 0 makes the reference loop run zero times.
        int vy0, vy1;   // visible rows; vy0 > vy1: none
    };
    // Rows 30 to 329 are cut at both ends to 50 to 200, while start 20 with length 30 ends on row
    // 49, just above the window. Start -32768 guards the clip arithmetic: 50 - (-32768) is 32818,
    // which does not fit in a signed 16-bit word.
    for (Case c : {Case{150, 40, 20, 50, 59}, Case{150, 190, 20, 190, 200}, Case{150, 30, 300, 50, 200},
                   Case{100, 60, 10, 1, 0}, Case{299, 60, 10, 1, 0}, Case{101, 60, 3, 60, 62},
                   Case{298, 60, 3, 60, 62}, Case{150, 20, 30, 1, 0}, Case{150, -32768, 100, 1, 0}}) {
        drv::Planes ref = drv::noise(uint32_t(c.x + c.y * 3));
        for (int y = c.vy0; y <= c.vy1; ++y) ref.set(c.x, y, 7);
        auto record = drv::watched([&] { EGA_hvline(c.x, c.y, c.len, 7); });
        EXPECT_EQ(drv::compare(ref, 49, 201), "") << c.x << "," << c.y;
        EXPECT_EQ(drv::restingState(), "");
        EXPECT_EQ(drv::readBeforeWrite(record), "");
        if (c.vy0 > c.vy1) {
            EXPECT_EQ(drv::count(record, pc::Access::MemWrite) + drv::count(record, pc::Access::MemRead), 0u);
            // An invisible line still passes through the exit that writes the resting Bit Mask, so
            // exactly one write is expected.
            EXPECT_EQ(drv::gcWrites(record, 8), std::vector<uint8_t>{0xFF});
        }
    }
}

// A step of 3 has no common factor with 8, so x runs through all eight bit offsets: 0, 3, 6, 1, 4,
// 7, 2, 5.
TEST_P(Pixels, GetPixelReadsEveryColour) {
    drv::Planes ref = drv::noise(9);
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 0; x < 640; x += 3) EXPECT_EQ(EGA_hgetpixel(x, y), ref.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(drv::restingState(), "");
}

TEST_P(Pixels, GetPixelOfColour10) {
    EGA_hputpixel(77, 5, 10);
    auto record = drv::watched([] { EXPECT_EQ(EGA_hgetpixel(77, 5), 10); });
    EXPECT_EQ(pc::vga().gc(4), 0);
    // Planes are selected from 3 down to 0, one read each, so the colour can be built from its top
    // bit; the last 0 is the resting Read Map Select.
    EXPECT_EQ(drv::gcWrites(record, 4), (std::vector<uint8_t>{3, 2, 1, 0, 0}));
    EXPECT_EQ(drv::gcWrites(record, 5), std::vector<uint8_t>{0});
    EXPECT_EQ(drv::count(record, pc::Access::MemWrite), 0u);
    EXPECT_EQ(drv::count(record, pc::Access::MemRead), 4u);
}

TEST_P(Pixels, GetPixelIsNeverClipped) {
    drv::clipTo(101, 50, 298, 200);
    drv::Planes ref = drv::noise(10);
    EXPECT_EQ(EGA_hgetpixel(3, 3), ref.pixel(3, 3));
}

TEST_P(Pixels, PutPixelEveryBitOffsetAndColour) {
    uint32_t seed = 20;
    for (int16_t x = 0; x < 16; ++x)
        for (int16_t color : {0, 1, 5, 9, 10, 15, 0x1C, -1}) {
            drv::Planes ref = drv::noise(seed++);
            ref.set(x, 40, color & 15);
            auto record = drv::watched([&] { EGA_hputpixel(x, 40, color); });
            EXPECT_EQ(drv::compare(ref, 39, 41), "") << x << "," << color;
            EXPECT_EQ(drv::restingState(), "");
            EXPECT_EQ(drv::readBeforeWrite(record), "");
            // Write mode 2 takes the colour from the low four bits of the byte written, one per
            // plane; mode 0 has to be back before the call returns.
            EXPECT_EQ(drv::gcWrites(record, 5), (std::vector<uint8_t>{2, 0}));
            EXPECT_EQ(drv::gcWrites(record, 8), (std::vector<uint8_t>{uint8_t(0x80 >> (x & 7)), 0xFF}));
        }
}

TEST_P(Pixels, PutPixelClipped) {
    drv::clipTo(101, 50, 298, 200);
    struct Case {
        int16_t x, y;
        bool inside;
    };
    // The first two cases are opposite corners of the window, which belong to it; the next four
    // lie one pixel outside each side.
    for (Case c : {Case{101, 50, true}, Case{298, 200, true}, Case{100, 60, false}, Case{299, 60, false},
                   Case{150, 49, false}, Case{150, 201, false}, Case{-32768, 60, false}}) {
        drv::Planes ref = drv::noise(uint32_t(c.x * 5 + c.y));
        if (c.inside) ref.set(c.x, c.y, 12);
        auto record = drv::watched([&] { EGA_hputpixel(c.x, c.y, 12); });
        EXPECT_EQ(drv::compare(ref, 48, 202), "") << c.x << "," << c.y;
        EXPECT_EQ(drv::restingState(), "");
        if (!c.inside) {
            EXPECT_EQ(drv::count(record, pc::Access::MemWrite) + drv::count(record, pc::Access::MemRead), 0u);
            EXPECT_EQ(drv::gcWrites(record, 5), std::vector<uint8_t>{0});
            EXPECT_EQ(drv::gcWrites(record, 8), std::vector<uint8_t>{0xFF});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Pixels, ::testing::Values(Adapter::Vga, Adapter::Ega),
                         [](const auto& info) { return std::string(drv::name(info.param)); });

}  // namespace
