// Masked sprites: random pixel and mask streams against a per-pixel
// reference on both adapters, the unpadded streams across rows, clipping,
// and one read-modify-write per drawn pixel in the watch record.
#include "glyphref.h"

namespace {

using drv::Adapter;
using glyphref::Clip;

// Both streams run on from row to row without padding. Pixels lie two to a byte with the high
// nibble first, mask bits eight to a byte from the top bit down.
struct Sprite {
    int w, h;
    std::vector<uint8_t> pixels, mask;
};

// maskKind 2 gives random mask bits, 1 sets them all, any other value clears them all. The sizes
// round up to whole bytes: 33 x 9 is 297 pixels, so 149 pixel bytes and 38 mask bytes.
Sprite randomSprite(int w, int h, uint32_t seed, int maskKind = 2) {
    std::mt19937 rng(seed);
    Sprite s{w, h, std::vector<uint8_t>(size_t((w * h + 1) / 2)), std::vector<uint8_t>(size_t((w * h + 7) / 8))};
    for (auto& b : s.pixels) b = uint8_t(rng());
    for (auto& b : s.mask) b = maskKind == 2 ? uint8_t(rng()) : maskKind == 1 ? 0xFF : 0x00;
    return s;
}

int colourOf(const Sprite& s, int i) { return i % 2 == 0 ? s.pixels[size_t(i / 2)] >> 4 : s.pixels[size_t(i / 2)] & 15; }
bool maskOf(const Sprite& s, int i) { return (s.mask[size_t(i / 8)] >> (7 - i % 8)) & 1; }

// Pixel i of the rectangle is nibble i and mask bit i of the streams.
drv::Planes expected(drv::Planes after, const Sprite& s, int x, int y, const Clip& clip, int* drawn = nullptr) {
    int n = 0;
    for (int i = 0; i < s.w * s.h; ++i) {
        const int X = x + i % s.w, Y = y + i / s.w;
        // The index moves on for a skipped pixel too, so a masked or clipped pixel still uses up
        // its nibble and its mask bit.
        if (!maskOf(s, i) || !clip.inside(X, Y)) continue;
        after.set(X, Y, colourOf(s, i));
        ++n;
    }
    if (drawn) *drawn = n;
    return after;
}

class Sprites : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override {
        drv::start(GetParam());
        // A noisy background makes a stray write, or a missing write of colour 0, show up in the
        // comparison.
        before = drv::noise(31);
    }

    // Draws and checks pixels, registers and the watch record.
    std::vector<pc::Access> draw(const Sprite& s, int x, int y, const Clip& clip = {}) {
        // Reloading the noise keeps draws in a loop independent. It happens outside the watched
        // call, so it adds nothing to the record.
        glyphref::load(before);
        auto record = drv::watched([&] {
            EGA_hputsprite(int16_t(x), int16_t(y), int16_t(s.w), int16_t(s.h), const_cast<uint8_t*>(s.pixels.data()),
                           const_cast<uint8_t*>(s.mask.data()));
        });
        int drawn = 0;
        drv::Planes want = expected(before, s, x, y, clip, &drawn);
        const std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(s.w) +
                                  " x " + std::to_string(s.h);
        EXPECT_EQ(drv::compare(want, y - 1, y + s.h), "") << where;
        EXPECT_EQ(drv::restingState(), "") << where;
        glyphref::Facts f = glyphref::readRecord(record);
        EXPECT_EQ(f.fault, "") << where;
        EXPECT_EQ(f.latchSpans, 0) << where;
        // One Bit Mask write and one read-modify-write for each drawn pixel.
        EXPECT_EQ(f.reads, drawn) << where;
        EXPECT_EQ(f.writes, drawn) << where;
        // There is one write more than there are drawn pixels, so a sprite that draws nothing
        // still writes the register once.
        EXPECT_EQ(drv::gcWrites(record, 8).size(), size_t(drawn + 1)) << where;
        // Write mode 2 takes the colour for all four planes from the CPU byte, so one write sets a
        // pixel. Mode 0 must come back afterwards, and Set/Reset (registers 0 and 1) is not
        // needed.
        EXPECT_EQ(drv::gcWrites(record, 5), (std::vector<uint8_t>{2, 0})) << where;
        EXPECT_TRUE(drv::gcWrites(record, 0).empty()) << where;
        EXPECT_TRUE(drv::gcWrites(record, 1).empty()) << where;
        return record;
    }

    drv::Planes before;
};

TEST_P(Sprites, RandomSpritesMatchTheReference) {
    const int bottom = drv::height();
    struct Case {
        int x, y, w, h;
    };
    // The edge cases end exactly on the border: 630 + 10 stops at column 639, and bottom - 5 with
    // height 5 stops on the last row.
    const Case cases[] = {
        {100, 50, 3, 2},  {101, 50, 7, 5},   {205, 60, 8, 4},  {96, 70, 16, 3},          {13, 80, 33, 9},
        {0, 0, 1, 1},     {630, 0, 10, 6},   {0, bottom - 5, 17, 5}, {319, 100, 64, 40}, {6, 200, 5, 1},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) draw(randomSprite(c.w, c.h, seed++), c.x, c.y);
}

TEST_P(Sprites, AllZeroMaskTouchesNothing) {
    auto record = draw(randomSprite(21, 7, 4, 0), 77, 33);
    EXPECT_EQ(drv::count(record, pc::Access::MemRead) + drv::count(record, pc::Access::MemWrite), 0u);
}

TEST_P(Sprites, AllOnesMaskDrawsEveryPixelColourZeroIncluded) {
    Sprite s = randomSprite(12, 4, 5, 1);
    // Colour 0 is a colour like the others; the mask alone decides what is transparent.
    for (auto& b : s.pixels) b = 0;
    draw(s, 50, 20);
    for (int y = 20; y < 24; ++y)
        for (int x = 50; x < 62; ++x) EXPECT_EQ(pc::vga().pixel(x, y), 0);
}

TEST_P(Sprites, AMaskedOutPixelUsesUpItsNibble) {
    // Nibble 5 belongs to the skipped pixel, so the drawn one must be A.
    Sprite s{2, 1, {0x5A}, {0x40}};   // mask bits 0, 1
    draw(s, 40, 10);
    EXPECT_EQ(pc::vga().pixel(40, 10), before.pixel(40, 10));
    EXPECT_EQ(pc::vga().pixel(41, 10), 0xA);
}

TEST_P(Sprites, RowsAreNotPadded) {
    // w = 3, h = 2: row 1 begins with the low nibble of byte 1 and at the
    // fourth mask bit.
    Sprite s{3, 2, {0x12, 0x34, 0x56}, {0xFC}};
    draw(s, 80, 40);
    const int want[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pc::vga().pixel(80 + c, 40 + r), want[r][c]);
    // 0x1C is 00011100, which sets mask bits 3 to 5. Pixel 3 takes the low nibble of 0x34, which
    // is 4.
    Sprite lower{3, 2, {0x12, 0x34, 0x56}, {0x1C}};   // only row 1 drawn
    draw(lower, 80, 40);
    EXPECT_EQ(pc::vga().pixel(80, 40), before.pixel(80, 40));
    EXPECT_EQ(pc::vga().pixel(80, 41), 4);
}

TEST_P(Sprites, UnalignedRowCoversTwoBytes) {
    // x is 101, bit 5 of byte 12, and eight pixels reach 108 in byte 13. The full mask makes sure
    // both bytes are used.
    const int x = 8 * 12 + 5, y = 90;
    auto record = draw(randomSprite(8, 6, 9, 1), x, y);
    EXPECT_EQ(glyphref::touched(record), glyphref::cellBytes(x, y, 6, 0, 1));
}

TEST_P(Sprites, ClippedSpritesChangeOnlyPixelsInsideTheClipWindow) {
    const Clip clip{true, 100, 50, 299, 149};
    // These straddle the right, left, bottom and top edges and two corners; the last three lie
    // wholly outside. The shift by 3 below varies the bit alignment.
    const std::pair<int, int> at[] = {{290, 60}, {95, 60}, {150, 145}, {150, 44}, {295, 146},
                                      {94, 45},  {400, 60}, {150, 160}, {150, 20}};
    uint32_t seed = 50;
    for (auto [x, y] : at)
        for (int s : {0, 3}) {
            // This sets the driver's window, while the clip argument of draw feeds just the
            // reference, so the two must hold the same limits.
            drv::clipTo(100, 50, 299, 149);
            draw(randomSprite(13, 9, seed++), x + s, y, clip);
        }
}

TEST_P(Sprites, WhollyInsideTheClipWindowDrawsAsWithClippingOff) {
    Sprite s = randomSprite(19, 11, 70);
    auto plain = draw(s, 123, 77);
    // The limits are inclusive: 19 columns from 123 end at 141, and 11 rows from 77 end at 87.
    drv::clipTo(123, 77, 123 + 18, 77 + 10);
    auto clipped = draw(s, 123, 77, Clip{true, 123, 77, 141, 87});
    EXPECT_EQ(clipped.size(), plain.size());
}

TEST_P(Sprites, AnEmptyRectangleDrawsNothing) {
    Sprite s = randomSprite(4, 4, 3, 1);
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -3}}) {
        glyphref::load(before);
        auto record = drv::watched([&, w = w, h = h] {
            EGA_hputsprite(10, 10, int16_t(w), int16_t(h), s.pixels.data(), s.mask.data());
        });
        // Unlike an all-zero mask, an empty or negative size must not even cause a register write.
        EXPECT_TRUE(record.empty());
        EXPECT_TRUE(drv::planes() == before);
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Sprites, ::testing::Values(Adapter::Vga, Adapter::Ega),
                         [](const auto& info) { return std::string(drv::name(info.param)); });

}  // namespace
