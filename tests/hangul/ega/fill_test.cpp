// Box fill and horizontal line, on both adapters, at every bit offset,
// clipped and unclipped, against a per-pixel reference.
#include "hangul/ega/driver_fixture.h"

#include <algorithm>

namespace {

using drv::Adapter;

class Fill : public ::testing::TestWithParam<Adapter> {
protected:
    // Each test boots its own machine, so registers and clip state do not carry over. A failed
    // ASSERT in start() counts as a fatal failure in SetUp, and GoogleTest then skips the test
    // body.
    void SetUp() override { drv::start(GetParam()); }
};

// Expected number of edge bytes a row of the box reads (and RMWs).
int edgeBytes(int x, int w) {
    // s is the offset in the first byte and r the pixels left beyond it. For x = 6, w = 12: s = 6
    // gives one edge, r = 12 + 6 - 8 = 10, and 10 & 7 = 2 gives a second. For x = 3, w = 2, r
    // would be -3; clamped to 0, the box counts as the single byte it lies in.
    int s = x & 7, r = w, edges = 0;
    if (s != 0) {
        ++edges;
        r = w + s - 8;
        if (r < 0) r = 0;
    }
    if ((r & 7) != 0) ++edges;
    return edges;
}

// The planes are indexed without a bounds check, so callers pass only the part of a box that is on
// the screen.
void drawBox(drv::Planes& ref, int x, int y, int w, int h, int color) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) ref.set(xx, yy, color & 15);
}

// One box: the pixels drawn, the resting state, the read-before-write rule,
// and that only the edge bytes are read.
void checkBox(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color, uint32_t seed) {
    // noise() fills video memory and returns a copy, so the reference starts equal to the screen.
    // Over random pixels, a stray write or a lost neighbour bit shows up in compare().
    drv::Planes ref = drv::noise(seed);
    drawBox(ref, x, y, w, h, color);
    auto record = drv::watched([&] { EGA_hclrscr(x, y, w, h, color); });
    SCOPED_TRACE("box " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                 std::to_string(h));
    EXPECT_EQ(drv::compare(ref, y - 1, y + h), "");
    EXPECT_EQ(drv::restingState(), "");
    EXPECT_EQ(drv::readBeforeWrite(record), "");
    // An edge byte is read once per row to keep its pixels outside the box; whole bytes between
    // the edges must be written without a read.
    EXPECT_EQ(drv::count(record, pc::Access::MemRead), size_t(edgeBytes(x, w) * h));
}

TEST_P(Fill, EveryBitOffsetAndWidth) {
    uint32_t seed = 1;
    for (int16_t x = 0; x < 16; ++x)
        for (int16_t w : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 24, 40, 101})
            for (int16_t h : {1, 3}) checkBox(x, int16_t(20 + x), w, h, int16_t((x + w) & 15), seed++);
}

TEST_P(Fill, ScreenEdgesAndWholeScreen) {
    checkBox(630, 0, 10, 4, 9, 7);
    checkBox(639, 100, 1, 5, 3, 8);
    checkBox(0, int16_t(drv::height() - 2), 640, 2, 12, 9);
    checkBox(0, 0, 640, int16_t(drv::height()), 5, 10);
}

TEST_P(Fill, OnlyTheLowFourBitsOfTheColourCount) {
    checkBox(13, 40, 30, 2, 0x1C, 11);
    // The reference is taken from the screen as it stands, so the first box and its noise are part
    // of the expected background.
    drv::Planes ref = drv::planes();
    drawBox(ref, 3, 3, 5, 5, 15);
    EGA_hclrscr(3, 3, 5, 5, -1);
    EXPECT_EQ(drv::compare(ref, 2, 8), "");
}

TEST_P(Fill, EdgeMasks) {
    struct Case {
        int16_t x, w;
        std::vector<uint8_t> masks;   // every Bit Mask write, the exit one last
    };
    // Masks run left edge, whole bytes, right edge, then the exit write. x = 6, w = 12 has 2
    // pixels in its first byte (0x03), 8 in the next (0xFF) and 2 in the last (0xC0). x = 3, w = 2
    // starts and ends in one byte, so both cuts meet in 0x18. The box is 3 rows high yet each mask
    // is expected once, so the mask must not be set again for every row.
    for (const Case& c : {Case{3, 2, {0x18, 0xFF}}, Case{5, 3, {0x07, 0xFF}}, Case{1, 15, {0x7F, 0xFF, 0xFF}},
                          Case{0, 640, {0xFF, 0xFF}}, Case{8, 12, {0xFF, 0xF0, 0xFF}},
                          Case{0, 5, {0xF8, 0xFF}}, Case{6, 12, {0x03, 0xFF, 0xC0, 0xFF}}}) {
        auto record = drv::watched([&] { EGA_hclrscr(c.x, 10, c.w, 3, 4); });
        EXPECT_EQ(drv::gcWrites(record, 8), c.masks) << c.x << "," << c.w;
    }
}

TEST_P(Fill, RegisterWritesOnEntryAndExit) {
    auto record = drv::watched([] { EGA_hclrscr(20, 20, 30, 2, 6); });
    std::vector<uint16_t> ports;
    for (const auto& a : record)
        if (a.kind == pc::Access::PortWrite) ports.push_back(a.value);
    // Stops the test here on a short record, since the lines below index from both ends.
    ASSERT_GE(ports.size(), 6u);
    EXPECT_EQ(ports[0], 0x0005);   // GC 5 := 0
    EXPECT_EQ(ports[1], 0x0F01);   // GC 1 := 0x0F
    EXPECT_EQ(ports[2], 0x0600);   // GC 0 := colour
    size_t n = ports.size();
    EXPECT_EQ(ports[n - 3], 0x0000);   // GC 0 := 0
    EXPECT_EQ(ports[n - 2], 0x0001);   // GC 1 := 0
    EXPECT_EQ(ports[n - 1], 0xFF08);   // GC 8 := 0xFF
}

TEST_P(Fill, WholeRowIsWrittenWithoutReads) {
    auto record = drv::watched([] { EGA_hclrscr(0, 0, 640, 2, 1); });
    EXPECT_EQ(drv::count(record, pc::Access::MemRead), 0u);
    EXPECT_EQ(drv::count(record, pc::Access::MemWrite), 160u);
}

// ---------------------------------------------------------------- clipped

void checkClippedBox(int16_t x, int16_t y, int16_t w, int16_t h, int16_t cl, int16_t ct, int16_t cr, int16_t cb,
                     uint32_t seed) {
    drv::Planes ref = drv::noise(seed);
    // Clip edges are inclusive, hence the - 1 on the box's far side. An empty overlap leaves a
    // first coordinate greater than its last.
    int vx0 = std::max<int>(x, cl), vy0 = std::max<int>(y, ct);
    int vx1 = std::min<int>(x + w - 1, cr), vy1 = std::min<int>(y + h - 1, cb);
    bool visible = vx0 <= vx1 && vy0 <= vy1;
    if (visible) drawBox(ref, vx0, vy0, vx1 - vx0 + 1, vy1 - vy0 + 1, 10);
    auto record = drv::watched([&] { EGA_hclrscr(x, y, w, h, 10); });
    SCOPED_TRACE("clipped box " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                 std::to_string(h));
    EXPECT_EQ(drv::compare(ref, std::max(0, int(ct) - 1), std::min(drv::height() - 1, int(cb) + 1)), "");
    EXPECT_EQ(drv::restingState(), "");
    EXPECT_EQ(drv::readBeforeWrite(record), "");
    if (visible) {
        // Edges are counted on the visible part, because clipping moves them. A box at x = 92, w =
        // 20 shows only 101 to 111: offset 5, 11 pixels, ending on a byte boundary, so one read
        // per row.
        EXPECT_EQ(drv::count(record, pc::Access::MemRead),
                  size_t(edgeBytes(vx0, vx1 - vx0 + 1) * (vy1 - vy0 + 1)));
    } else {
        EXPECT_EQ(drv::count(record, pc::Access::MemRead) + drv::count(record, pc::Access::MemWrite), 0u);
    }
}

TEST_P(Fill, ClippedAtEveryEdgeAndBitOffset) {
    drv::clipTo(101, 50, 298, 200);
    uint32_t seed = 100;
    // Nineteen steps take the boxes through every bit offset. The top and bottom boxes also go
    // from wholly outside to wholly inside: at dx = -9 the top one covers rows 36 to 44, above row
    // 50, and at dx = 5 it starts on row 50.
    for (int16_t dx = -9; dx <= 9; ++dx) {
        checkClippedBox(int16_t(101 + dx), 60, 20, 3, 101, 50, 298, 200, seed++);   // left edge
        checkClippedBox(int16_t(289 + dx), 70, 20, 3, 101, 50, 298, 200, seed++);   // right edge
        checkClippedBox(int16_t(150 + dx), int16_t(45 + dx), 13, 9, 101, 50, 298, 200, seed++);   // top
        checkClippedBox(int16_t(150 + dx), int16_t(195 + dx), 13, 9, 101, 50, 298, 200, seed++);  // bottom
    }
    checkClippedBox(90, 40, 300, 300, 101, 50, 298, 200, seed++);   // over the whole clip window
}

TEST_P(Fill, ClippedWhollyOutsideTouchesNoVideoMemory) {
    drv::clipTo(101, 50, 298, 200);
    uint32_t seed = 200;
    // This box ends at pixel 100, one short of the window; the next three also stop or start one
    // pixel or row outside it.
    checkClippedBox(0, 0, 101, 10, 101, 50, 298, 200, seed++);
    checkClippedBox(299, 60, 50, 10, 101, 50, 298, 200, seed++);
    checkClippedBox(150, 201, 5, 5, 101, 50, 298, 200, seed++);
    checkClippedBox(150, 0, 5, 50, 101, 50, 298, 200, seed++);
    checkClippedBox(-32768, 60, 100, 2, 101, 50, 298, 200, seed++);
    // With nothing visible the entry writes are skipped, but the exit writes still run, once per
    // register.
    auto record = drv::watched([] { EGA_hclrscr(0, 0, 10, 10, 3); });
    EXPECT_EQ(drv::gcWrites(record, 5).size(), 0u);   // no entry writes
    EXPECT_EQ(drv::gcWrites(record, 0), std::vector<uint8_t>{0});
    EXPECT_EQ(drv::gcWrites(record, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(drv::gcWrites(record, 8), std::vector<uint8_t>{0xFF});
}

TEST_P(Fill, ClippingOffDrawsOutsideTheClipWindow) {
    drv::clipTo(101, 50, 298, 200);
    // Only the clip flag is turned off; the box lies wholly outside the window set above and must
    // still appear in full.
    hsetclip(0);
    checkBox(0, 0, 30, 4, 2, 300);
}

// ---------------------------------------------------------------- horizontal line

TEST_P(Fill, HorizontalLineEveryBitOffset) {
    uint32_t seed = 400;
    for (int16_t x = 0; x < 16; ++x)
        for (int16_t len : {1, 2, 6, 7, 8, 9, 16, 25, 77}) {
            drv::Planes ref = drv::noise(seed++);
            drawBox(ref, x, 33, len, 1, 13);
            auto record = drv::watched([&] { EGA_hhline(x, 33, len, 13); });
            EXPECT_EQ(drv::compare(ref, 32, 34), "") << x << "," << len;
            EXPECT_EQ(drv::restingState(), "");
            EXPECT_EQ(drv::readBeforeWrite(record), "");
        }
}

TEST_P(Fill, HorizontalLineClipped) {
    drv::clipTo(101, 50, 298, 200);
    struct Case {
        int16_t x, y, len;
        int vx0, vx1;   // visible run, vx0 > vx1: none
    };
    // Starting at 90 with length 30, the line ends at 119 and loses its pixels before 101. Rows 49
    // and 201 are just outside the window, and the line from 50 ends at 89, left of it; 1, 0 marks
    // these as having no visible run.
    for (Case c : {Case{90, 60, 30, 101, 119}, Case{280, 60, 30, 280, 298}, Case{90, 49, 30, 1, 0},
                   Case{90, 201, 30, 1, 0}, Case{50, 100, 40, 1, 0}, Case{99, 100, 300, 101, 298}}) {
        drv::Planes ref = drv::noise(uint32_t(c.x * 7 + c.y));
        if (c.vx0 <= c.vx1) drawBox(ref, c.vx0, c.y, c.vx1 - c.vx0 + 1, 1, 14);
        auto record = drv::watched([&] { EGA_hhline(c.x, c.y, c.len, 14); });
        EXPECT_EQ(drv::compare(ref, c.y - 1, c.y + 1), "") << c.x << "," << c.y;
        EXPECT_EQ(drv::restingState(), "");
        EXPECT_EQ(drv::readBeforeWrite(record), "");
        if (c.vx0 > c.vx1) {
            EXPECT_EQ(drv::count(record, pc::Access::MemWrite), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Fill, ::testing::Values(Adapter::Vga, Adapter::Ega),
                         [](const auto& info) { return std::string(drv::name(info.param)); });

}  // namespace

namespace {

// Clipping switched on without the hooks installed draws unclipped rather
// than call through an empty entry.
TEST(FillWithoutHooks, DrawsUnclipped) {
    drv::start(drv::Adapter::Vga);
    // The flag is set directly, with both hooks null, to get the state in which clipping is on but
    // has nothing to call.
    _isclip = 1;
    _cliparea = nullptr;
    _clippnt = nullptr;
    drv::Planes ref = drv::noise(77);
    for (int x = 10; x < 30; ++x) ref.set(x, 5, 3);
    ref.set(40, 6, 9);
    for (int y = 7; y < 10; ++y) ref.set(50, y, 1);
    EGA_hhline(10, 5, 20, 3);
    EGA_hputpixel(40, 6, 9);
    EGA_hvline(50, 7, 3, 1);
    EXPECT_EQ(drv::compare(ref, 4, 10), "");
    _isclip = 0;
}

}  // namespace
