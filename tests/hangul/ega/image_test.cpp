// Screen images taken and put back by the planar driver, through the
// library's hgetimage and hputimage, on a VGA in 640 x 480 and a plain EGA
// in 640 x 350.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "hangul/gfxscreen.h"

namespace {

using gfx::Planes;
using gfx::Screen;

// What one driver call did to the ports and video memory, judged by the
// rules every driver routine keeps: only the allowed ports are written, and
// a write under a partial Bit Mask follows a read of the same byte, unless
// it is the first pass of a two-pass copy whose byte is read and written
// again later in the same call.
std::string checkRecord(const std::vector<pc::Access>& rec, const std::set<uint16_t>& ports) {
    uint8_t bitmask = 0xFF, mapmask = 0x0F, index = 0;
    int lastRead = -1;
    std::set<std::pair<uint8_t, uint16_t>> pending;
    for (const pc::Access& a : rec) {
        // The timer interrupt's acknowledgement is not the driver's.
        if (a.kind == pc::Access::PortWrite && a.where == 0x20) continue;
        switch (a.kind) {
        case pc::Access::PortWrite:
            if (!ports.count(a.where)) return "port " + std::to_string(a.where) + " written";
            if (a.where == 0x3CE && a.wide && (a.value & 0xFF) == 8) bitmask = uint8_t(a.value >> 8);
            if (a.where == 0x3C4 && a.wide && (a.value & 0xFF) == 2) mapmask = uint8_t(a.value >> 8);
            if (a.where == 0x3CE && !a.wide) index = uint8_t(a.value);
            if (a.where == 0x3CF && index == 8) bitmask = uint8_t(a.value);
            break;
        case pc::Access::MemRead:
            lastRead = a.where;
            break;
        case pc::Access::MemWrite: {
            bool afterRead = lastRead == a.where;
            if (afterRead) pending.erase({mapmask, a.where});
            else if (bitmask != 0xFF) pending.insert({mapmask, a.where});
            lastRead = -1;
            break;
        }
        default:
            break;
        }
    }
    if (!pending.empty())
        return "byte " + std::to_string(pending.begin()->second) + " written under a partial mask with no read";
    return "";
}

class Images : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        gfx::start(GetParam());
        first = gfx::noise(1);
        second = gfx::noise(2);
    }
    void TearDown() override {
        hsetclip(0);
        pc::vga().watch(false);
    }

    std::vector<uint8_t> take(int x, int y, int w, int h) {
        int32_t size = himagesize(int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1));
        EXPECT_GT(size, 0);
        std::vector<uint8_t> img(size_t(size), 0xCC);
        pc::vga().watch(true);
        pc::vga().clearRecord();
        EXPECT_EQ(hgetimage(int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + h - 1), img.data()), 0);
        pc::vga().watch(false);
        EXPECT_EQ(checkRecord(pc::vga().record(), {0x3CE}), "");
        gfx::expectResting();
        return img;
    }

    void put(int x, int y, std::vector<uint8_t>& img) {
        pc::vga().watch(true);
        pc::vga().clearRecord();
        EXPECT_EQ(hputimage(int16_t(x), int16_t(y), img.data()), 0);
        pc::vga().watch(false);
        EXPECT_EQ(checkRecord(pc::vga().record(), {0x3CE, 0x3C4}), "");
        gfx::expectResting();
    }

    // `onto` with the w x h pixels of `from` at (x0, y0) copied to (x1, y1),
    // where they fall inside the clip rectangle.
    static Planes moved(const Planes& from, int x0, int y0, const Planes& onto, int x1, int y1, int w, int h,
                        int cl = 0, int ct = 0, int cr = 639, int cb = 479) {
        Planes out = onto;
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++) {
                int x = x1 + c, y = y1 + r;
                if (x >= cl && x <= cr && y >= ct && y <= cb) out.set(x, y, from.pixel(x0 + c, y0 + r));
            }
        return out;
    }

    Planes first, second;
};

uint16_t word(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); }

TEST_P(Images, BodyHoldsBitOffsetRowBytesAndWholeScreenBytes) {
    struct {
        int x, w, b, B;
    } cases[] = {{5, 3, 5, 1}, {6, 4, 6, 2}, {8, 16, 0, 2}, {0, 1, 0, 1}, {7, 1, 7, 1}, {7, 2, 7, 2}, {1, 17, 1, 3}};
    for (auto c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " w " + std::to_string(c.w));
        gfx::load(first);
        std::vector<uint8_t> img = take(c.x, 10, c.w, 4);
        EXPECT_EQ(word(img, 0), c.w);
        EXPECT_EQ(word(img, 2), 4);
        EXPECT_EQ(word(img, 4), c.b);
        EXPECT_EQ(word(img, 6), c.B);
        // Planes 3, 2, 1, 0, each h rows of B screen bytes.
        size_t at = 8;
        for (int p = 3; p >= 0; p--)
            for (int r = 0; r < 4; r++)
                for (int j = 0; j < c.B; j++) EXPECT_EQ(img[at++], first.p[p][size_t(10 + r) * 80 + (c.x >> 3) + j]);
        // What himagesize asked for covers the body.
        EXPECT_LE(at, img.size());
    }
}

TEST_P(Images, GetThenPutIsTheIdentityAtEveryBitOffsetAndWidth) {
    for (int b = 0; b < 8; b++)
        for (int w = 1; w <= 17; w++) {
            gfx::load(first);
            int x0 = 40 + b, y0 = 20 + w;
            std::vector<uint8_t> img = take(x0, y0, w, 3);
            for (int sx = 0; sx < 8; sx++) {
                SCOPED_TRACE("offset " + std::to_string(b) + " width " + std::to_string(w) + " put at offset " +
                             std::to_string(sx));
                // Back at the same place over changed pixels, and elsewhere.
                for (int x1 : {sx == b ? x0 : 200 + sx, 320 + 8 * w + sx}) {
                    gfx::load(second);
                    put(x1, 100 + w, img);
                    ASSERT_TRUE(gfx::planes() == moved(first, x0, y0, second, x1, 100 + w, w, 3));
                    // At its own bit position only the two edge bytes of a
                    // row are read.
                    if (sx == b) {
                        size_t reads = 0;
                        for (const pc::Access& a : pc::vga().record()) reads += a.kind == pc::Access::MemRead;
                        EXPECT_LE(reads, 4u * 3 * 2);
                    }
                }
            }
        }
}

TEST_P(Images, ClippedPutDrawsOnlyInsideTheClipWindow) {
    const int cl = 100, ct = 50, cr = 219, cb = 89;
    gfx::load(first);
    std::vector<uint8_t> img = take(13, 7, 17, 6);
    std::vector<uint8_t> tall = take(3, 0, 12, 60);
    window_t saved = _fullscrwin;
    _fullscrwin.left = cl;
    _fullscrwin.top = ct;
    _fullscrwin.right = cr;
    _fullscrwin.bottom = cb;
    hsetclip(1);
    struct {
        int x, y;
    } where[] = {{cl - 3, 60},  {cl - 9, 60},  {cl - 16, 60}, {cl - 17, 60}, {cr - 5, 60},  {cr - 16, 60},
                 {cr + 1, 60},  {150, ct - 2}, {150, ct - 6}, {150, cb - 3}, {150, cb + 1}, {cl - 4, ct - 3},
                 {cr - 3, cb - 2}, {cl + 3, 60}};
    for (auto p : where) {
        SCOPED_TRACE("at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        gfx::load(second);
        put(p.x, p.y, img);
        EXPECT_TRUE(gfx::planes() == moved(first, 13, 7, second, p.x, p.y, 17, 6, cl, ct, cr, cb));
    }
    // Taller than the clip window, crossing its top and bottom.
    for (int x : {cl - 5, 150, cr - 7}) {
        gfx::load(second);
        put(x, ct - 4, tall);
        EXPECT_TRUE(gfx::planes() == moved(first, 3, 0, second, x, ct - 4, 12, 60, cl, ct, cr, cb));
    }
    hsetclip(0);
    _fullscrwin = saved;
}

TEST_P(Images, WholeScreenBodyPassesSixtyFourKilobytes) {
    int h = gfx::height();
    gfx::load(first);
    std::vector<uint8_t> img = take(0, 0, 640, h);
    ASSERT_GE(img.size(), 4u + 4 + 4u * 80 * h);
    EXPECT_EQ(word(img, 6), 80);
    // The last byte of plane 0 lies far past 64 KB.
    size_t last = 8 + 4 * size_t(80) * h - 1;
    EXPECT_EQ(img[last], first.p[0][size_t(80) * h - 1]);
    EXPECT_EQ(img[8 + 65536], first.p[3 - 65536 / (80 * h)][65536 % (80 * h)]);
    gfx::load(second);
    put(0, 0, img);
    EXPECT_TRUE(gfx::planes() == first);
}

TEST_P(Images, NothingVisibleLeavesScreenAndRegistersAlone) {
    gfx::load(first);
    std::vector<uint8_t> img = take(0, 0, 9, 9);
    window_t saved = _fullscrwin;
    _fullscrwin.left = 300;
    _fullscrwin.top = 100;
    _fullscrwin.right = 400;
    _fullscrwin.bottom = 200;
    hsetclip(1);
    for (auto [x, y] : {std::pair{291, 150}, std::pair{401, 150}, std::pair{350, 91}, std::pair{350, 201}}) {
        gfx::load(second);
        put(x, y, img);
        EXPECT_TRUE(gfx::planes() == second);
    }
    hsetclip(0);
    _fullscrwin = saved;
}

INSTANTIATE_TEST_SUITE_P(Adapters, Images, ::testing::Values(Screen::Vga480, Screen::Ega350),
                         [](const auto& info) { return info.param == Screen::Vga480 ? "Vga" : "Ega"; });

}  // namespace
