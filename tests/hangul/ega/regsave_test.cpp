// Register save and restore: what the save area holds, the default set the
// save loads, the exact port traffic on a VGA and none at all on an EGA.
#include "hangul/ega/driver_fixture.h"

namespace {

using drv::Adapter;

// Puts arbitrary values into the Map Mask and GC 0..8.
void scramble(uint8_t mapMask, const uint8_t (&gc)[9]) {
    EGA_mapmask(mapMask);
    for (int i = 0; i < 9; ++i) EGA_gc(uint8_t(i), gc[i]);
}

constexpr uint8_t kOdd[9] = {0x0A, 0x03, 0x0C, 0x15, 0x02, 0x02, 0x07, 0x0E, 0x5A};

TEST(SaveRegs, SavesTheRegistersAndLoadsTheDefaultSet) {
    drv::start(Adapter::Vga);
    scramble(0x06, kOdd);
    EGA_hsaveregs();
    EXPECT_EQ(_EGA_MMR, 0x06);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(_EGA_GCR[i], kOdd[i]) << "GC " << i;
    EXPECT_EQ(pc::vga().mapMask(), 0x0F);
    const uint8_t defaults[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(pc::vga().gc(i), defaults[i]) << "GC " << i;
    EXPECT_EQ(drv::restingState(), "");
}

TEST(SaveRegs, SaveThenLoadPutsEveryRegisterBack) {
    drv::start(Adapter::Vga);
    scramble(0x09, kOdd);
    EGA_hsaveregs();
    EGA_hclrscr(10, 10, 30, 4, 5);   // drawing in between, from the default set
    EGA_hloadregs();
    EXPECT_EQ(pc::vga().mapMask(), 0x09);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(pc::vga().gc(i), kOdd[i]) << "GC " << i;
}

TEST(SaveRegs, ASecondSaveOverwritesTheFirst) {
    drv::start(Adapter::Vga);
    scramble(0x06, kOdd);
    EGA_hsaveregs();
    EGA_hsaveregs();   // saves the default set just loaded
    EGA_hloadregs();
    EXPECT_EQ(_EGA_MMR, 0x0F);
    EXPECT_EQ(_EGA_GCR[6], 0x05);
    EXPECT_EQ(pc::vga().gc(8), 0xFF);
    EXPECT_EQ(drv::restingState(), "");
}

// The accesses of the video ports, without those of a timer interrupt that
// may fall between them.
std::vector<pc::Access> videoPorts(const std::vector<pc::Access>& record) {
    std::vector<pc::Access> out;
    for (const auto& a : record)
        if (a.where >= 0x3C0 && a.where <= 0x3CF) out.push_back(a);
    return out;
}

TEST(SaveRegs, PortTrafficOnAVga) {
    drv::start(Adapter::Vga);
    scramble(0x0F, kOdd);
    auto record = videoPorts(drv::watched([] { EGA_hsaveregs(); }));
    std::vector<pc::Access> want;
    auto out = [&](uint16_t port, uint16_t value, bool wide) {
        want.push_back({pc::Access::PortWrite, port, value, wide, true});
    };
    auto in = [&](uint16_t port, uint8_t value) { want.push_back({pc::Access::PortRead, port, value, false, true}); };
    out(0x3C4, 2, false);
    in(0x3C5, 0x0F);
    for (int i = 8; i >= 0; --i) {
        out(0x3CE, uint16_t(i), false);
        in(0x3CF, kOdd[i]);
    }
    out(0x3C4, 0x0F02, true);
    for (int i = 8; i >= 0; --i) out(0x3CE, uint16_t(_EGA_DEFREGS[1 + i] << 8 | i), true);
    ASSERT_EQ(record.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(record[i].kind, want[i].kind) << i;
        EXPECT_EQ(record[i].where, want[i].where) << i;
        EXPECT_EQ(record[i].value, want[i].value) << i;
        EXPECT_EQ(record[i].wide, want[i].wide) << i;
    }

    // The load writes the Map Mask, then GC 8 down to GC 0, and reads nothing.
    record = videoPorts(drv::watched([] { EGA_hloadregs(); }));
    ASSERT_EQ(record.size(), 10u);
    EXPECT_EQ(record[0].where, 0x3C4);
    EXPECT_EQ(record[0].value, 0x0F02);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(record[size_t(1 + i)].where, 0x3CE);
        EXPECT_EQ(record[size_t(1 + i)].value, uint16_t(kOdd[8 - i] << 8 | (8 - i)));
        EXPECT_TRUE(record[size_t(1 + i)].wide);
    }
}

TEST(SaveRegs, LoadFromAClearedSaveAreaWritesZeros) {
    drv::start(Adapter::Vga);
    _EGA_MMR = 0;
    for (uint8_t& v : _EGA_GCR) v = 0;
    EGA_hloadregs();
    EXPECT_EQ(pc::vga().mapMask(), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(pc::vga().gc(i), 0) << "GC " << i;
    EGA_hsaveregs();   // back to a drawable state for what follows
    EXPECT_EQ(_EGA_MMR, 0);
}

TEST(SaveRegs, NothingOnAnEga) {
    drv::start(Adapter::Ega);
    _EGA_MMR = 0x33;
    _EGA_GCR[4] = 0x44;
    auto record = drv::watched([] {
        EGA_hsaveregs();
        EGA_hloadregs();
    });
    EXPECT_TRUE(record.empty());
    EXPECT_EQ(_EGA_MMR, 0x33);
    EXPECT_EQ(_EGA_GCR[4], 0x44);
    EXPECT_EQ(drv::restingState(), "");
}

TEST(SaveRegs, ReachedThroughTheDispatch) {
    drv::start(Adapter::Vga);
    EXPECT_EQ(_hsaveregs, EGA_hsaveregs);
    EXPECT_EQ(_hloadregs, EGA_hloadregs);
    EXPECT_EQ(_hscroll, EGA_hscroll);
    EXPECT_EQ(_hbackscroll, EGA_hbackscroll);
    EXPECT_EQ(_hputsprite, EGA_hputsprite);
}

}  // namespace
