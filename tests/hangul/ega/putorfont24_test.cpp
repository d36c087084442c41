// The OR-mode glyph writers, 12 x 24 and 24 x 24: only the 1-bits change
// the screen, at every bit offset on both adapters, clipped and not; every
// touched byte is read first, and the VGA path writes the Bit Mask once a
// column.
#include "glyphref.h"

namespace {

using drv::Adapter;
using namespace glyphref;

const Writer k12{"OR12x24", EGA_hputORfont12x24, 12, 24, false, false};
const Writer k24{"OR24x24", EGA_hputORfont24x24, 24, 24, false, false};

class Or24 : public AdapterSuite<23> {};

// Screen bytes a row of the cell covers.
int columns(const Writer& w, int s) { return (s + w.bits + 7) / 8; }

TEST_P(Or24, EveryBitOffsetMatchesTheReference) {
    for (const Writer* w : {&k12, &k24})
        for (int s = 0; s < 8; ++s)
            for (int kind : {0, 1, 2}) {
                SCOPED_TRACE(std::string(w->name) + " s " + std::to_string(s) + " kind " + std::to_string(kind));
                auto glyph = glyphOf(kind, 72, uint32_t(s * 7 + kind));
                // back, xmag and ymag have no effect; fore takes its low four bits.
                Facts f = drawChecked(*w, before, 96 + s, 40 + s, glyph, 0x1A, 7, 4, 3);
                EXPECT_EQ(f.latchSpans, 0);
                EXPECT_EQ(f.reads, 24 * columns(*w, s));
                EXPECT_EQ(f.writes, f.reads);
            }
}

TEST_P(Or24, TouchesOnlyTheBytesOfTheCell) {
    struct Case {
        const Writer* w;
        int s, last;
    };
    const Case cases[] = {{&k12, 0, 1}, {&k12, 4, 1}, {&k12, 5, 2}, {&k12, 7, 2}, {&k24, 0, 2}, {&k24, 3, 3}};
    auto glyph = glyphOf(1, 72, 0);
    for (const Case& c : cases) {
        const int x = 8 * 20 + c.s, y = 33;
        load(before);
        auto record = drv::watched([&] { c.w->fn(int16_t(x), int16_t(y), glyph.data(), 5, 0, 1, 1); });
        EXPECT_EQ(touched(record), cellBytes(x, y, 24, 0, c.last)) << c.w->name << " s " << c.s;
    }
}

// On the VGA path write mode 3 takes each byte's pixels from the value, so
// the Bit Mask holds the column's mask, written once before the column.
TEST(Or24Masks, VgaPathWritesTheBitMaskOncePerColumn) {
    drv::start(Adapter::Vga);
    auto glyph = glyphOf(2, 72, 1);
    struct Case {
        const Writer* w;
        int s;
        std::vector<uint8_t> masks;   // then the exit's 0xFF
    };
    const Case cases[] = {
        {&k12, 0, {0xFF, 0xF0}},        {&k12, 1, {0x7F, 0xF8}},       {&k12, 3, {0x1F, 0xFE}},
        {&k12, 4, {0x0F, 0xFF}},        {&k12, 5, {0x07, 0xFF, 0x80}}, {&k12, 7, {0x01, 0xFF, 0xE0}},
        {&k24, 0, {0xFF, 0xFF}},        {&k24, 3, {0xFF, 0x1F, 0xE0}},
    };
    for (const Case& c : cases) {
        auto record = drv::watched([&] { c.w->fn(int16_t(64 + c.s), 8, glyph.data(), 2, 0, 1, 1); });
        auto want = c.masks;
        want.push_back(0xFF);
        EXPECT_EQ(drv::gcWrites(record, 8), want) << c.w->name << " s " << c.s;
        EXPECT_EQ(drv::gcWrites(record, 5), (std::vector<uint8_t>{3, 0})) << c.w->name;
    }
}

TEST_P(Or24, LowFourBitsOfEachRowOf12x24AreNeverDrawn) {
    auto glyph = glyphOf(0, 48, 0);
    for (int r = 0; r < 24; ++r) glyph[size_t(2 * r + 1)] = 0x0F;
    for (int s = 0; s < 8; ++s) {
        load(before);
        auto record = drv::watched([&] { EGA_hputORfont12x24(int16_t(72 + s), 90, glyph.data(), 15, 0, 1, 1); });
        EXPECT_TRUE(drv::planes() == before) << "s " << s;
        EXPECT_EQ(readRecord(record).fault, "");
    }
}

TEST_P(Or24, LaterColourWinsOnTheOneBits) {
    auto glyph = glyphOf(2, 72, 31);
    for (const Writer* w : {&k12, &k24}) {
        load(before);
        w->fn(203, 70, glyph.data(), 1, 0, 1, 1);
        drv::Planes once = drv::planes();
        w->fn(203, 70, glyph.data(), 2, 0, 1, 1);
        drv::Planes want = expected(once, glyph, w->bits, 24, 1, 1, 203, 70, 2, 0, false);
        EXPECT_EQ(drv::compare(want, 69, 95), "") << w->name;
    }
}

TEST_P(Or24, ClippedCellsChangeOnlyOneBitsInsideTheClipWindow) {
    auto glyph = glyphOf(2, 72, 41);
    const std::pair<int, int> at[] = {
        {300 - 6, 60}, {120, 150 - 10}, {100 - 9, 70}, {130, 50 - 13}, {400, 60}, {120, 200}, {100 - 23, 150 - 23},
    };
    const Clip clip{true, 100, 50, 299, 149};
    for (const Writer* w : {&k12, &k24})
        for (auto [x, y] : at)
            for (int s = 0; s < 8; ++s) {
                drv::clipTo(100, 50, 299, 149);
                drawChecked(*w, before, x + s, y, glyph, 11, 4, 1, 1, clip);
            }
}

TEST_P(Or24, WhollyInsideTheClipWindowDrawsAsWithClippingOff) {
    auto glyph = glyphOf(2, 72, 43);
    for (const Writer* w : {&k12, &k24}) {
        load(before);
        auto plain = drv::watched([&] { w->fn(133, 61, glyph.data(), 9, 0, 1, 1); });
        drv::clipTo(0, 0, 639, int16_t(drv::height() - 1));
        load(before);
        auto clipped = drv::watched([&] { w->fn(133, 61, glyph.data(), 9, 0, 1, 1); });
        EXPECT_EQ(clipped.size(), plain.size()) << w->name;
        _isclip = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Or24, ::testing::ValuesIn(kAdapters), adapterName);

}  // namespace
