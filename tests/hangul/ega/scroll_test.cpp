// Scrolling up and down: rectangles at every kind of byte split against a
// reference on both adapters, the passes each split takes, clipping, and
// the read-before-write rule of the edge bytes.
#include "glyphref.h"

namespace {

using drv::Adapter;

using scroll_call = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t);

// The rectangle x..x+w-1, y..y+h-1 after moving its content up (or down)
// by n rows; the uncovered rows keep their pixels.
drv::Planes expected(const drv::Planes& before, int x, int y, int w, int h, int n, bool up) {
    drv::Planes after = before;
    for (int i = 0; i < h - n; ++i) {
        const int to = up ? y + i : y + n + i, from = up ? y + n + i : y + i;
        for (int c = x; c < x + w; ++c) after.set(c, to, before.pixel(c, from));
    }
    return after;
}

struct Direction {
    const char* name;
    scroll_call fn;
    bool up;
};
const Direction kUp{"hscroll", EGA_hscroll, true};
const Direction kDown{"hbackscroll", EGA_hbackscroll, false};

class Scroll : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override {
        drv::start(GetParam());
        before = drv::noise(37);
    }

    std::vector<pc::Access> scroll(const Direction& d, int x, int y, int w, int h, int n) {
        glyphref::load(before);
        auto record = drv::watched([&] { d.fn(int16_t(x), int16_t(y), int16_t(w), int16_t(h), int16_t(n)); });
        EXPECT_EQ(drv::restingState(), "") << d.name;
        glyphref::Facts f = glyphref::readRecord(record);
        EXPECT_EQ(f.fault, "") << d.name;
        EXPECT_EQ(f.latchSpans, 0) << d.name;
        EXPECT_EQ(drv::readBeforeWrite(record), "") << d.name;
        return record;
    }

    void check(const Direction& d, int x, int y, int w, int h, int n) {
        scroll(d, x, y, w, h, n);
        EXPECT_EQ(drv::compare(expected(before, x, y, w, h, n, d.up), y - 1, y + h), "")
            << d.name << " (" << x << ", " << y << ", " << w << ", " << h << ") by " << n;
    }

    drv::Planes before;
};

TEST_P(Scroll, EveryByteSplitMovesAsTheReference) {
    const std::pair<int, int> spans[] = {{3, 4}, {8, 16}, {5, 22}, {0, 640}, {13, 1}, {7, 2},
                                         {0, 8}, {17, 100}, {600, 40}, {1, 7}, {9, 631}};
    struct Rows {
        int y, h, n;
    };
    const Rows rows[] = {{10, 20, 1}, {100, 50, 7}, {0, 3, 2}, {200, 16, 15}};
    for (const Direction* d : {&kUp, &kDown})
        for (auto [x, w] : spans)
            for (const Rows& r : rows) check(*d, x, r.y, w, r.h, r.n);
}

TEST_P(Scroll, NothingMovesWhenTheDistanceIsNotBelowTheHeight) {
    for (const Direction* d : {&kUp, &kDown})
        for (auto [h, n] : {std::pair{5, 5}, {5, 9}, {0, 0}}) {
            auto record = scroll(*d, 21, 40, 50, h, n);
            EXPECT_TRUE(drv::planes() == before) << d->name;
            EXPECT_EQ(drv::count(record, pc::Access::MemWrite), 0u);
        }
}

TEST_P(Scroll, ZeroDistanceOrWidthLeavesTheScreen) {
    for (const Direction* d : {&kUp, &kDown}) {
        scroll(*d, 21, 40, 50, 12, 0);
        EXPECT_TRUE(drv::planes() == before) << d->name;
        for (int x : {24, 21}) {
            scroll(*d, x, 40, 0, 12, 3);
            EXPECT_TRUE(drv::planes() == before) << d->name;
        }
    }
}

TEST_P(Scroll, NegativeWidthOrDistanceMovesNothing) {
    for (const Direction* d : {&kUp, &kDown})
        for (auto [w, n] : {std::pair{-5, 2}, {30, -2}}) {
            auto record = scroll(*d, 21, 40, w, 12, n);
            EXPECT_TRUE(drv::planes() == before) << d->name;
            EXPECT_EQ(drv::count(record, pc::Access::MemWrite), 0u);
        }
}

// How a row is split: the edge masks written to the Bit Mask, the planes
// each edge pass walks, and the whole bytes moved through the latches.
TEST_P(Scroll, PassesOfEachSplit) {
    struct Case {
        int x, w;
        std::vector<uint8_t> masks;   // before the exit's 0xFF
        int middle;                   // whole bytes a row
    };
    const Case cases[] = {
        {3, 4, {0x1E}, 0},
        {8, 16, {}, 2},
        {5, 22, {0x07, 0xE0}, 2},
        {0, 5, {0xF8}, 0},
        {2, 6, {0x3F}, 0},
    };
    const int k = 6 - 2;
    for (const Case& c : cases) {
        auto record = scroll(kUp, c.x, 30, c.w, 6, 2);
        auto masks = c.masks;
        masks.push_back(0xFF);
        EXPECT_EQ(drv::gcWrites(record, 8), masks) << c.x << "," << c.w;
        // Each edge: planes 3, 2, 1, 0, two reads (source, destination) a row.
        const size_t edges = c.masks.size();
        std::vector<uint8_t> readMaps;
        for (size_t e = 0; e < edges; ++e)
            for (uint8_t p : {3, 2, 1, 0}) readMaps.push_back(p);
        readMaps.push_back(0);
        EXPECT_EQ(drv::gcWrites(record, 4), readMaps) << c.x << "," << c.w;
        EXPECT_EQ(drv::count(record, pc::Access::MemRead), edges * 4 * k * 2 + size_t(c.middle * k));
        EXPECT_EQ(drv::count(record, pc::Access::MemWrite), edges * 4 * k + size_t(c.middle * k));
        // The middle pass copies in write mode 1.
        auto modes = drv::gcWrites(record, 5);
        EXPECT_EQ(std::count(modes.begin(), modes.end(), 1), c.middle ? 1 : 0) << c.x << "," << c.w;
        EXPECT_EQ(drv::gcWrites(record, 1), std::vector<uint8_t>{0});
    }
}

TEST_P(Scroll, PixelsBesideTheRectangleInItsEdgeBytesNeverChange) {
    for (const Direction* d : {&kUp, &kDown}) {
        check(*d, 5, 60, 22, 30, 4);
        for (int y = 60; y < 90; ++y) {
            for (int x = 0; x < 5; ++x) EXPECT_EQ(pc::vga().pixel(x, y), before.pixel(x, y));
            for (int x = 27; x < 32; ++x) EXPECT_EQ(pc::vga().pixel(x, y), before.pixel(x, y));
        }
    }
}

TEST_P(Scroll, ClippingCutsTheRectangleButNotTheDistance) {
    for (const Direction* d : {&kUp, &kDown}) {
        drv::clipTo(100, 50, 299, 149);
        scroll(*d, 90, 40, 250, 130, 5);
        // The visible part 100..299 x 50..149 moved by 5.
        EXPECT_EQ(drv::compare(expected(before, 100, 50, 200, 100, 5, d->up), 39, 170), "") << d->name;

        drv::clipTo(100, 50, 299, 149);
        scroll(*d, 120, 140, 30, 40, 15);   // clipped height 10 does not exceed 15
        EXPECT_TRUE(drv::planes() == before) << d->name;

        drv::clipTo(100, 50, 299, 149);
        scroll(*d, 400, 60, 30, 40, 3);     // wholly outside
        EXPECT_TRUE(drv::planes() == before) << d->name;

        drv::clipTo(0, 0, 639, int16_t(drv::height() - 1));
        check(*d, 33, 70, 77, 41, 9);       // wholly inside: as with clipping off
        _isclip = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Scroll, ::testing::Values(Adapter::Vga, Adapter::Ega),
                         [](const auto& info) { return std::string(drv::name(info.param)); });

}  // namespace
