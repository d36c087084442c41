// The screen model's address rule, the link routines and the far-memory
// routines.
#include "hangul/ega/driver_fixture.h"

#include <algorithm>

namespace {

// Addresses are checked as plain 16-bit arithmetic, y * _bpsl + (x >> 3), so results past 65535 or
// below 0 wrap: row 1000 gives 80000 - 65536 = 14464. The colour test then ties address and bit to
// real plane bytes. The link tests work on the global CN_ tables, where slot 2 belongs to this
// driver, and leave that slot filled. The far-memory tests use ordinary arrays and need no started
// adapter, while the tests that draw or watch accesses call drv::start first.
TEST(CalcAddr, AddressRule) {
    _bpsl = 80;
    EXPECT_EQ(EGA_calcaddr(0, 0), 0);
    EXPECT_EQ(EGA_calcaddr(639, 479), 479 * 80 + 79);
    EXPECT_EQ(EGA_calcaddr(7, 0), EGA_calcaddr(0, 0));
    EXPECT_EQ(EGA_calcaddr(8, 0), 1);
    EXPECT_EQ(EGA_calcaddr(-1, 1), 79);          // arithmetic shift
    EXPECT_EQ(EGA_calcaddr(-8, 0), 0xFFFF);      // wraps inside the segment
    EXPECT_EQ(EGA_calcaddr(0, 1000), uint16_t(80000));
    EXPECT_EQ(EGA_calcaddr(0, -1), uint16_t(-80));
}

// An empty record rules out memory accesses as well as port writes, so the routine can be called
// between a driver's register writes without disturbing them.
TEST(CalcAddr, WritesNoRegister) {
    drv::start(drv::Adapter::Vga);
    auto record = drv::watched([] { (void)EGA_calcaddr(100, 100); });
    EXPECT_TRUE(record.empty());
}

// Colour 9 is binary 1001, so pixel 7 sets bit 0x01 in planes 0 and 3; colour 6 is 0110, so pixel
// 0 sets 0x80 in planes 1 and 2. Both share byte 0, and the last check shows that the second write
// kept the first pixel.
TEST(Colour, OnePixelSetsItsBitPerPlane) {
    drv::start(drv::Adapter::Vga);
    for (int p = 0; p < 4; ++p) std::memset(pc::vga().plane(p), 0x00, 80);
    EGA_hputpixel(7, 0, 9);
    EXPECT_EQ(pc::vga().plane(0)[0], 0x01);
    EXPECT_EQ(pc::vga().plane(1)[0], 0x00);
    EXPECT_EQ(pc::vga().plane(2)[0], 0x00);
    EXPECT_EQ(pc::vga().plane(3)[0], 0x01);
    EGA_hputpixel(0, 0, 6);
    EXPECT_EQ(pc::vga().plane(1)[0], 0x80);
    EXPECT_EQ(pc::vga().plane(2)[0], 0x80);
    EXPECT_EQ(pc::vga().pixel(0, 0), 6);
    EXPECT_EQ(pc::vga().pixel(7, 0), 9);
}

TEST(Link, EachRoutineFillsOnlyItsOwnSlot2) {
    scroll_fn before = CN_hscroll[2];
    fill_fn other[DEVICE_SLOTS];
    for (int d = 0; d < DEVICE_SLOTS; ++d) other[d] = CN_hclrscr[d];
    // Emptying the slot makes sure the address found later was stored by this call, not by an
    // earlier link.
    CN_hclrscr[2] = nullptr;
    LINK_EGA_hclrscr();
    EXPECT_EQ(CN_hclrscr[2], EGA_hclrscr);
    for (int d = 0; d < DEVICE_SLOTS; ++d) {
        if (d != 2) {
            EXPECT_EQ(CN_hclrscr[d], other[d]);
        }
    }
    EXPECT_EQ(CN_hscroll[2], before);
    LINK_EGA_hclrscr();   // again: the same address
    EXPECT_EQ(CN_hclrscr[2], EGA_hclrscr);
}

TEST(Link, AllTwentyFour) {
    CN_hvline[2] = nullptr;
    CN_hputORfont16x16[2] = nullptr;
    CN_hbackscroll[2] = nullptr;
    line_fn slot3 = CN_hvline[3];
    LINK_EGA_all();
    EXPECT_EQ(CN_hvline[2], EGA_hvline);
    EXPECT_EQ(CN_hputORfont16x16[2], EGA_hputORfont16x16);
    EXPECT_EQ(CN_hbackscroll[2], EGA_hbackscroll);
    EXPECT_EQ(CN_hvline[3], slot3);
}

// The lengths include zero and both odd and even counts. All 40 bytes are compared, so a byte
// written at or past n fails the test.
TEST(FarMem, CopyAndOr) {
    for (uint16_t n : {0, 1, 2, 3, 31, 32, 33}) {
        uint8_t src[40], dst[40], want[40];
        for (int i = 0; i < 40; ++i) {
            src[i] = uint8_t(i * 37 + 1);
            dst[i] = want[i] = uint8_t(0xA0 + i);
        }
        for (int i = 0; i < n; ++i) want[i] = src[i];
        farmemcpy(dst, src, n);
        EXPECT_EQ(std::memcmp(dst, want, 40), 0) << "copy " << n;

        // The targets 0x00, 0x11, 0x22, 0x33 have bits in common with the source, which tells an
        // OR from a sum: at i = 3, 0x33 and 0x70 give 0x73, where adding would give 0xA3.
        for (int i = 0; i < 40; ++i) dst[i] = want[i] = uint8_t(0x11 * (i & 3));
        for (int i = 0; i < n; ++i) want[i] = uint8_t(want[i] | src[i]);
        farmemadd(dst, src, n);
        EXPECT_EQ(std::memcmp(dst, want, 40), 0) << "or " << n;
    }
}

TEST(FarMem, OrOntoItselfChangesNothing) {
    uint8_t block[17];
    for (int i = 0; i < 17; ++i) block[i] = uint8_t(i * 29);
    uint8_t copy[17];
    std::memcpy(copy, block, 17);
    farmemadd(block, block, 17);
    EXPECT_EQ(std::memcmp(block, copy, 17), 0);
}

// 65535 is the largest count a 16-bit length can hold. The target has one byte more as a guard,
// and mixing in i >> 8 makes the 256-byte blocks differ, so a block copied to the wrong place is
// noticed.
TEST(FarMem, WholeSegment) {
    std::vector<uint8_t> src(65535), dst(65536, 0);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i ^ (i >> 8));
    farmemcpy(dst.data(), src.data(), 65535);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin()));
    EXPECT_EQ(dst[65535], 0);
}

}  // namespace
