// The EGA/VGA planar model against hand-worked plane contents.
#include "machine_test.h"

#include <array>
#include <vector>

namespace {

using Planes = std::array<uint8_t, 4>;

// The latch source at offset 0 and what offset 1 holds before the write.
constexpr Planes LATCHED = {0x0F, 0xF0, 0xCC, 0x33};
// Nonzero and unlike the latch bytes in every plane, so a result shows its source: with map mask
// 06h, planes 0 and 3 still read 11h and 88h, while planes 1 and 2 take the new data.
constexpr Planes BEFORE = {0x11, 0x22, 0x44, 0x88};

// One write at offset 1 with its register settings. `gc3` packs two things: bits 0-2 rotate the
// value right, bits 3-4 choose the logic with the latches (08h AND, 10h OR, 18h XOR). In
// `setReset`, `enable` and `mapMask`, bit n stands for plane n.
struct WriteCase {
    const char* name;
    uint8_t writeMode, setReset, enable, gc3, bitMask, mapMask, value;
    Planes expected;
};

// Bits outside the bit mask come from the latches, not from the byte being overwritten. Set/reset
// 05h under mask 3Ch gives plane 0 (FFh & 3Ch) | (0Fh & C3h) = 3Fh, and plane 1 (00h & 3Ch) | (F0h
// & C3h) = C0h. In mode 3 the value is ANDed with the bit mask first: F0h & 3Ch = 30h, so plane 2
// becomes 30h | (CCh & CFh) = FCh.
const WriteCase writeCases[] = {
    {"mode 0 plain data", 0, 0x00, 0x00, 0x00, 0xFF, 0x0F, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"mode 0 set/reset on every plane", 0, 0x05, 0x0F, 0x00, 0xFF, 0x0F, 0x00, {0xFF, 0x00, 0xFF, 0x00}},
    {"mode 0 set/reset under a partial bit mask", 0, 0x05, 0x0F, 0x00, 0x3C, 0x0F, 0x00, {0x3F, 0xC0, 0xFC, 0x03}},
    {"mode 0 set/reset on planes 0 and 1 only", 0, 0x01, 0x03, 0x00, 0xFF, 0x0F, 0x81, {0xFF, 0x00, 0x81, 0x81}},
    {"mode 0 rotate by 4", 0, 0x00, 0x00, 0x04, 0xFF, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode 0 rotate by 1 beside set/reset", 0, 0x00, 0x01, 0x01, 0xFF, 0x0F, 0x03, {0x00, 0x81, 0x81, 0x81}},
    {"mode 0 AND with the latches", 0, 0x00, 0x00, 0x08, 0xFF, 0x0F, 0x3C, {0x0C, 0x30, 0x0C, 0x30}},
    {"mode 0 OR with the latches", 0, 0x00, 0x00, 0x10, 0xFF, 0x0F, 0x81, {0x8F, 0xF1, 0xCD, 0xB3}},
    {"mode 0 XOR with the latches", 0, 0x00, 0x00, 0x18, 0xFF, 0x0F, 0xFF, {0xF0, 0x0F, 0x33, 0xCC}},
    {"mode 0 map mask keeps planes 0 and 3", 0, 0x00, 0x00, 0x00, 0xFF, 0x06, 0x55, {0x11, 0x55, 0x55, 0x88}},
    {"mode 0 bit mask 0 writes the latches", 0, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF, {0x0F, 0xF0, 0xCC, 0x33}},
    {"mode 1 copies the latches, bit mask ignored", 1, 0x0F, 0x0F, 0x00, 0x0F, 0x0F, 0x00, {0x0F, 0xF0, 0xCC, 0x33}},
    {"mode 1 under the map mask", 1, 0x00, 0x00, 0x00, 0xFF, 0x09, 0x00, {0x0F, 0x22, 0x44, 0x33}},
    {"mode 2 colour from the value, set/reset ignored", 2, 0x00, 0x0F, 0x00, 0xF0, 0x0F, 0x09, {0xFF, 0x00, 0x0C, 0xF3}},
    {"mode 2 XOR", 2, 0x00, 0x00, 0x18, 0xFF, 0x0F, 0x0F, {0xF0, 0x0F, 0x33, 0xCC}},
    {"mode 3 value selects set/reset bits", 3, 0x06, 0x00, 0x00, 0x3C, 0x0F, 0xF0, {0x0F, 0xF0, 0xFC, 0x03}},
    {"mode 3 rotated value", 3, 0x06, 0x0F, 0x04, 0x3C, 0x0F, 0x0F, {0x0F, 0xF0, 0xFC, 0x03}},
    {"mode 3 OR", 3, 0x0F, 0x00, 0x10, 0xFF, 0x0F, 0x81, {0x8F, 0xF1, 0xCD, 0xB3}},
};

class WriteModes : public Machine, public ::testing::WithParamInterface<WriteCase> {};

// The planes are filled directly, after the mode set because that clears them, so the setup does
// not depend on the write logic under test.
TEST_P(WriteModes, GiveTheHandWorkedPlanes) {
    const WriteCase& c = GetParam();
    setMode(0x12);
    for (int p = 0; p < 4; ++p) {
        pc::vga().plane(p)[0] = LATCHED[p];
        pc::vga().plane(p)[1] = BEFORE[p];
    }
    pc::peekb(0xA000, 0);   // loads the latches
    // The registers are set after the latches are loaded. The order is free, as port writes do not
    // touch the latches, but the read must come before the write below.
    gc(0, c.setReset);
    gc(1, c.enable);
    gc(3, c.gc3);
    gc(5, c.writeMode);
    gc(8, c.bitMask);
    mapMask(c.mapMask);
    // The write goes to offset 1 while the latches still hold offset 0, so a model that took the
    // old bits from the target byte would fail.
    pc::pokeb(0xA000, 1, c.value);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(pc::vga().plane(p)[1], c.expected[p]) << c.name << ", plane " << p;
        EXPECT_EQ(pc::vga().latch(p), LATCHED[p]) << c.name << ": a write loaded latch " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Vga, WriteModes, ::testing::ValuesIn(writeCases));

// Bit 3 of `gc5` chooses between reading the plane in `readMap` and comparing colours. Despite its
// name, a 1 bit in `dontCare` makes that plane take part in the comparison.
struct ReadCase {
    uint8_t gc5, readMap, compare, dontCare, expected;
};

// A colour compare returns a 1 for each pixel that matches in all the planes taking part. Colour
// 05h over four planes needs planes 0 and 2 set and 1 and 3 clear: 0Fh & CCh & ~F0h & ~33h = 0Ch.
// With no plane taking part every pixel matches, giving FFh. The last row also sets `readMap` to
// 3, which must not matter: plane 3 alone would give 33h.
const ReadCase readCases[] = {
    {0x00, 0, 0, 0, 0x0F},  {0x00, 1, 0, 0, 0xF0},  {0x00, 2, 0, 0, 0xCC},  {0x00, 3, 0, 0, 0x33},
    {0x08, 0, 0x05, 0x0F, 0x0C}, {0x08, 0, 0x0A, 0x0F, 0x30}, {0x08, 0, 0x01, 0x01, 0x0F},
    {0x08, 0, 0x00, 0x00, 0xFF}, {0x08, 3, 0x0F, 0x0C, 0x00},
};

class ReadModes : public Machine, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadModes, GiveTheHandWorkedByte) {
    const ReadCase& c = GetParam();
    setMode(0x12);
    for (int p = 0; p < 4; ++p) pc::vga().plane(p)[0x1234] = LATCHED[p];
    gc(2, c.compare);
    gc(4, c.readMap);
    gc(5, c.gc5);
    gc(7, c.dontCare);
    EXPECT_EQ(pc::peekb(0xA000, 0x1234), c.expected);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().latch(p), LATCHED[p]);
}

INSTANTIATE_TEST_SUITE_P(Vga, ReadModes, ::testing::ValuesIn(readCases));

// A map mask of 0, a read map of 2 and colour compare mode are all set so that a load wrongly
// limited by one of them would leave some latch without its own value, 10h to 13h.
TEST_F(Machine, EveryReadLoadsTheLatchesWhateverTheMasks) {
    setMode(0x12);
    for (int p = 0; p < 4; ++p) pc::vga().plane(p)[7] = uint8_t(0x10 + p);
    mapMask(0);
    gc(4, 2);
    gc(5, 0x08);
    pc::peekb(0xA000, 7);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().latch(p), 0x10 + p);
    // Writes of every mode leave them alone.
    mapMask(0x0F);
    for (uint8_t mode = 0; mode < 4; ++mode) {
        gc(5, mode);
        pc::pokeb(0xA000, 9, 0xFF);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().latch(p), 0x10 + p);
    }
}

// The registers, a plane byte and the map mask are first given values other than the expected
// ones, so a mode set that skipped one of them would be noticed.
TEST_F(Machine, ModeSetLeavesTheRestingState) {
    for (uint8_t mode : {uint8_t(0x12), uint8_t(0x10)}) {
        setMode(0x03);
        gc(0, 7);
        gc(5, 3);
        gc(8, 0x11);
        mapMask(2);
        pc::vga().plane(1)[5] = 0xAA;
        pc::peekb(0xA000, 5);
        setMode(mode);
        // Indexed by graphics controller register: 6 maps the graphics window at A000h, 7 lets all
        // four planes take part in a compare, and 8 lets every bit through.
        const uint8_t expected[9] = {0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(pc::vga().gc(i), expected[i]) << "mode " << int(mode) << " GC " << i;
        EXPECT_EQ(pc::vga().mapMask(), 0x0F);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().latch(p), 0);
        EXPECT_EQ(pc::vga().plane(1)[5], 0);
        // Entry 6 is 14h rather than 06h, which is what makes colour 6 brown, and the bright
        // colours start at 38h.
        const uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::vga().attribute(i), palette[i]);
        EXPECT_EQ(pc::vga().height(), mode == 0x12 ? 480 : 350);
        EXPECT_TRUE(pc::vga().graphics());
    }
    // The registers read back through the ports as well.
    pc::outp(0x3CE, 8);
    EXPECT_EQ(pc::inp(0x3CF), 0xFF);
    pc::outp(0x3C4, 2);
    EXPECT_EQ(pc::inp(0x3C5), 0x0F);
}

TEST_F(Machine, ColourSixShowsBrown) {
    setMode(0x12);
    // Set/reset is enabled on all planes, so the FFh written below is ignored and the colour comes
    // from register 0. Bit mask 80h limits it to the leftmost of the eight pixels.
    gc(0, 6);
    gc(1, 0x0F);
    gc(8, 0x80);
    // A row of 640 pixels is 80 bytes, so this is the start of row 10. The read loads zeros into
    // the latches, which keeps the other seven pixels black.
    pc::peekb(0xA000, 80 * 10);
    pc::pokeb(0xA000, 80 * 10, 0xFF);
    EXPECT_EQ(pc::vga().pixel(0, 10), 6);
    EXPECT_EQ(pc::vga().pixel(1, 10), 0);
    EXPECT_EQ(pc::vga().rgb(0, 10), 0xAA5500u);
    // Through a changed DAC register and a changed palette register.
    call(0x10, 0x1010, 0x14, uint16_t(63 << 8 | 0), uint16_t(0 << 8));
    EXPECT_EQ(pc::vga().rgb(0, 10), 0x00FF00u);
    // BL is the palette register and BH its new value. Pixel 6 now goes to DAC register 3Fh, which
    // is white, and no longer to the changed 14h.
    call(0x10, 0x1000, uint16_t(0x3F << 8 | 6));
    EXPECT_EQ(pc::vga().rgb(0, 10), 0xFFFFFFu);
    EXPECT_EQ(call(0x10, 0x1007, 6).h.bh, 0x3F);
    std::vector<uint32_t> frame(640 * 480);
    pc::vga().frame(frame.data());
    EXPECT_EQ(frame[10 * 640], 0xFFFFFFu);
    EXPECT_EQ(frame[10 * 640 + 1], 0u);
}

TEST_F(Machine, WideWritesAreIndexThenValue) {
    setMode(0x12);
    // Watching starts after the mode set and stops before the checks, so the record holds just two
    // port writes and two memory writes.
    pc::vga().watch(true);
    pc::outpw(0x3CE, 0x3C08);
    pc::outpw(0x3C4, 0x0302);
    // A word in memory is recorded as two byte writes, low byte first, while a word to a port
    // above stays one wide entry.
    pc::poke(0xA000, 0x10, 0x1234);
    pc::vga().watch(false);
    EXPECT_EQ(pc::vga().gc(8), 0x3C);
    EXPECT_EQ(pc::vga().mapMask(), 0x03);
    const auto& r = pc::vga().record();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, pc::Access::PortWrite);
    EXPECT_TRUE(r[0].wide);
    EXPECT_EQ(r[0].where, 0x3CE);
    EXPECT_EQ(r[0].value, 0x3C08);
    EXPECT_EQ(r[2].kind, pc::Access::MemWrite);
    EXPECT_EQ(r[2].where, 0x10);
    EXPECT_EQ(r[2].value, 0x34);
    EXPECT_EQ(r[3].where, 0x11);
    EXPECT_EQ(r[3].value, 0x12);
    EXPECT_TRUE(r[2].interrupts);
}

TEST_F(Machine, VideoOffsetsWrapInsideThePlane) {
    setMode(0x12);
    // The high byte falls past FFFFh and lands at offset 0 of the same plane.
    pc::poke(0xA000, 0xFFFF, 0xBBAA);
    EXPECT_EQ(pc::vga().plane(0)[0xFFFF], 0xAA);
    EXPECT_EQ(pc::vga().plane(0)[0x0000], 0xBB);
    EXPECT_EQ(pc::peek(0xA000, 0xFFFF), 0xBBAA);
    // A800:0000 is the second half of the same window.
    pc::pokeb(0xA800, 0, 0x5A);
    EXPECT_EQ(pc::vga().plane(3)[0x8000], 0x5A);
}

// A driver's peekVideo and pokeVideo are peekb and pokeb of A000h: the same
// planes, latches, record of accesses and machine time, on a card with
// video memory there and on one without.
TEST_F(Machine, VideoAccessIsPeekAndPokeOfA000) {
    struct Result {
        std::vector<uint8_t> planes, reads, latches;
        std::vector<pc::Access> record;
        uint64_t time = 0;
    };
    // Boots a fresh machine for each run, so the two ways of access start from the same state and
    // their results can be compared whole.
    auto run = [this](pc::Adapter adapter, bool video) {
        pc::Config c = testConfig();
        c.adapter = adapter;
        boot(c);
        // Hercules has no mode 12h, so it keeps the state it booted with.
        if (adapter != pc::Adapter::Hercules) setMode(0x12);
        pc::vga().watch(true);
        Result r;
        uint64_t start = pc::now();
        for (uint8_t mode = 0; mode < 4; ++mode) {
            gc(5, mode);
            gc(8, uint8_t(0x3C << mode));
            for (uint16_t off : {0x0000, 0x7FFF, 0x8000, 0xFFFF}) {
                // The XOR gives each write mode its own bytes near both ends of each 32 KB half:
                // FFFFh becomes FFFCh in mode 3. Reading before writing loads the latches from the
                // same byte.
                uint16_t at = uint16_t(off ^ mode);
                r.reads.push_back(video ? pc::peekVideo(at) : pc::peekb(0xA000, at));
                if (video) {
                    pc::pokeVideo(at, uint8_t(0x5A + off));
                } else {
                    pc::pokeb(0xA000, at, uint8_t(0x5A + off));
                }
            }
        }
        r.time = pc::now() - start;
        pc::vga().watch(false);
        r.record = pc::vga().record();
        for (int p = 0; p < 4; ++p) {
            r.planes.insert(r.planes.end(), pc::vga().plane(p), pc::vga().plane(p) + 0x10000);
            r.latches.push_back(pc::vga().latch(p));
        }
        return r;
    };
    for (pc::Adapter adapter : {pc::Adapter::VGA, pc::Adapter::EGA, pc::Adapter::Hercules}) {
        SCOPED_TRACE(int(adapter));
        Result a = run(adapter, false), b = run(adapter, true);
        EXPECT_EQ(a.reads, b.reads);
        EXPECT_EQ(a.planes, b.planes);
        EXPECT_EQ(a.latches, b.latches);
        EXPECT_EQ(a.time, b.time);
        // The sizes must agree before the loop indexes both records.
        ASSERT_EQ(a.record.size(), b.record.size());
        for (size_t i = 0; i < a.record.size(); ++i) {
            EXPECT_EQ(a.record[i].kind, b.record[i].kind) << i;
            EXPECT_EQ(a.record[i].where, b.record[i].where) << i;
            EXPECT_EQ(a.record[i].value, b.record[i].value) << i;
        }
    }
}

TEST_F(Machine, DacTakesThreeTransfersAnEntryAndWraps) {
    setMode(0x12);
    pc::outp(0x3C8, 5);
    for (uint8_t v : {1, 2, 3, 4, 5}) pc::outp(0x3C9, v);
    EXPECT_EQ(pc::vga().dac(5)[0], 1);
    EXPECT_EQ(pc::vga().dac(5)[2], 3);
    // The second entry is not written until its third value comes.
    EXPECT_NE(pc::vga().dac(6)[1], 5);
    // The sixth transfer completes entry 6, and the write index moves on to 7.
    pc::outp(0x3C9, 0xFF);   // kept to 6 bits
    EXPECT_EQ(pc::vga().dac(6)[0], 4);
    EXPECT_EQ(pc::vga().dac(6)[2], 0x3F);
    EXPECT_EQ(pc::inp(0x3C8), 7);

    pc::outp(0x3C8, 255);
    for (uint8_t v : {10, 11, 12, 20, 21, 22}) pc::outp(0x3C9, v);
    EXPECT_EQ(pc::vga().dac(255)[0], 10);
    EXPECT_EQ(pc::vga().dac(0)[0], 20);
    EXPECT_EQ(pc::vga().dac(0)[2], 22);

    // Reading has its own index port, and it wraps from entry 255 to 0 just as writing does.
    pc::outp(0x3C7, 255);
    uint8_t got[6];
    for (auto& g : got) g = pc::inp(0x3C9);
    const uint8_t want[6] = {10, 11, 12, 20, 21, 22};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[i]);
}

TEST_F(Machine, EgaHasNoReadBackNoWriteModeThreeAndNoDac) {
    pc::Config c;
    c.adapter = pc::Adapter::EGA;
    boot(c);
    setMode(0x10);
    pc::outp(0x3CE, 8);
    EXPECT_EQ(pc::inp(0x3CF), 0xFF);
    // The map mask is 0Fh after the mode set, so FFh here shows that the register is not read
    // back.
    pc::outp(0x3C4, 2);
    EXPECT_EQ(pc::inp(0x3C5), 0xFF);
    EXPECT_EQ(pc::inp(0x3C9), 0xFF);
    EXPECT_EQ(pc::vga().gc(8), 0xFF);   // the model still knows it

    // On a VGA these settings would write FFh to all planes through mode 3. Here the planes stay
    // 0, and the same write in mode 0 with set/reset enabled then succeeds.
    gc(0, 0x0F);
    gc(5, 3);
    pc::pokeb(0xA000, 0, 0xFF);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().plane(p)[0], 0);
    gc(5, 0);
    gc(1, 0x0F);
    pc::pokeb(0xA000, 0, 0xFF);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga().plane(p)[0], 0xFF);

    // Palette registers through the BIOS, shown in the EGA's own colours.
    call(0x10, 0x1000, uint16_t(0x14 << 8 | 15));
    EXPECT_EQ(pc::vga().rgb(0, 0), 0xAA5500u);
    EXPECT_EQ(call(0x10, 0x1007, 15, 0).h.bh, 0);   // a VGA-only service
}

TEST_F(Machine, UnclaimedPortsReadFF) {
    for (uint16_t port : {uint16_t(0x300), uint16_t(0x278), uint16_t(0x3BA), uint16_t(0x3BF), uint16_t(0x2F8)}) {
        pc::outp(port, 0x12);
        EXPECT_EQ(pc::inp(port), 0xFF) << std::hex << port;
    }
}

// Rising edges of the retrace bit in one second of machine time.
int retracesInASecond() {
    // The BIOS data area holds the CRTC index port at 40:63h, and the input status port is 6 above
    // it: 3D4h gives 3DAh.
    uint16_t status = uint16_t(pc::peek(0x40, 0x63) + 6);
    int edges = 0;
    // Sampled before the loop, so a retrace already under way is not counted as an edge.
    bool last = pc::inp(status) & 8;
    uint64_t end = pc::now() + pc::PIT_HZ;
    // Nothing here advances the time explicitly: the loop ends because port reads themselves take
    // machine time.
    while (pc::now() < end) {
        bool bit = pc::inp(status) & 8;
        if (bit && !last) ++edges;
        last = bit;
    }
    return edges;
}

TEST_F(Machine, RetraceBitAtTheModesFrameRate) {
    setMode(0x12);
    EXPECT_EQ(pc::peek(0x40, 0x63), 0x3D4);
    EXPECT_NEAR(retracesInASecond(), 60, 1);
    setMode(0x10);
    EXPECT_NEAR(retracesInASecond(), 70, 1);
}

TEST_F(Machine, ReadingInputStatusResetsTheAttributeFlipFlop) {
    setMode(0x12);
    pc::outp(0x3C0, 3);      // index
    pc::inp(0x3DA);          // back to index
    pc::outp(0x3C0, 6);      // index again
    pc::outp(0x3C0, 0x2A);   // data for register 6
    // Bit 5 of the index hands the palette back to the display after the registers were changed.
    pc::outp(0x3C0, 0x20);
    EXPECT_EQ(pc::vga().attribute(6), 0x2A);
    // Without the reset, the second write would have gone to register 3 as data.
    EXPECT_EQ(pc::vga().attribute(3), 0x03);
}

// A 640x350 page needs 28000 bytes a plane, and page 1 starts at 8000h. The byte 80h there in
// plane 0 is its top left pixel in colour 1.
TEST_F(Machine, DisplayPageOf640x350) {
    setMode(0x10);
    pc::vga().plane(0)[0x8000] = 0x80;
    EXPECT_EQ(pc::vga().pixel(0, 0), 0);
    call(0x10, 0x0501);
    EXPECT_EQ(pc::vga().pixel(0, 0), 1);
    EXPECT_EQ(call(0x10, 0x0F00).h.bh, 1);
    call(0x10, 0x0500);
    EXPECT_EQ(pc::vga().pixel(0, 0), 0);
}

TEST_F(Machine, GenerationMovesWithMemoryAndColours) {
    setMode(0x12);
    uint64_t g = pc::vga().generation();
    pc::pokeb(0xA000, 0, 1);
    EXPECT_GT(pc::vga().generation(), g);
    g = pc::vga().generation();
    pc::peekb(0xA000, 0);
    EXPECT_EQ(pc::vga().generation(), g);
    pc::outp(0x3C8, 0);
    // A DAC entry changes only with its third transfer, so the generation is checked after all
    // three.
    pc::outp(0x3C9, 1);
    pc::outp(0x3C9, 1);
    pc::outp(0x3C9, 1);
    EXPECT_GT(pc::vga().generation(), g);
}

}  // namespace

namespace {

// A frame is the colour of every pixel, whatever the screen shows.
TEST_F(Machine, FrameHoldsTheColourOfEveryPixel) {
    struct Screen {
        pc::Adapter adapter;
        uint8_t mode;
    };
    for (Screen s : {Screen{pc::Adapter::VGA, 0x03}, {pc::Adapter::VGA, 0x12}, {pc::Adapter::VGA, 0x13},
                     {pc::Adapter::VGA, 0x06}, {pc::Adapter::EGA, 0x10}, {pc::Adapter::MDA, 0x07},
                     {pc::Adapter::CGA, 0x06}}) {
        pc::Config c;
        c.adapter = s.adapter;
        boot(c);
        setMode(s.mode);
        uint32_t seed = 12345;
        // A fixed seed makes every run draw the same screen. The byte is taken from bits 16-23
        // because the low bits of such a generator repeat quickly.
        auto next = [&] { return uint8_t((seed = seed * 1103515245 + 12345) >> 16); };
        // Covers both the monochrome and the colour text windows. The counter is 32 bits wide
        // because a 16-bit one would never reach 10000h.
        for (uint32_t off = 0; off < 0x10000; ++off) pc::pokeb(0xB000, uint16_t(off), next());
        if (s.adapter == pc::Adapter::VGA || s.adapter == pc::Adapter::EGA)
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 0x10000; ++i) pc::vga().plane(k)[i] = next();
        std::vector<uint32_t> frame(size_t(640 * pc::vga().height()));
        pc::vga().frame(frame.data());
        // Mismatches are counted and checked once per screen, since a failing frame could
        // otherwise report hundreds of thousands of pixels.
        int wrong = 0;
        for (int y = 0; y < pc::vga().height(); ++y)
            for (int x = 0; x < 640; ++x) wrong += frame[size_t(y * 640 + x)] != pc::vga().rgb(x, y);
        EXPECT_EQ(wrong, 0) << "mode " << int(s.mode);
    }
}

}  // namespace
