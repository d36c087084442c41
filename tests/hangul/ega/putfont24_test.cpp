// The replace-mode glyph writers, 12 x 24 and 24 x 24: pixels against a
// per-pixel reference at every bit offset on both adapters, clipped and
// not, the bytes each path touches and the latch method in the watch
// record.
#include "glyphref.h"

namespace {

using drv::Adapter;
using namespace glyphref;

// Both writers go through the same checks: drawChecked draws a cell over the picture in before,
// compares it with the reference and returns Facts counted from the access record. The expected
// counts follow from how the cell falls on byte boundaries. Whole bytes can be written through
// latches loaded by a single read, while partly covered bytes need a read for each masked write.
// Clipped cells are expected to do without the latch method, and the last test compares the two
// paths chosen by _isega.
const Writer k12{"12x24", EGA_hputfont12x24, 12, 24, true, false};
const Writer k24{"24x24", EGA_hputfont24x24, 24, 24, true, false};

class Replace24 : public AdapterSuite<17> {};

// The latch byte is row 0 of the first column wholly inside the cell.
bool hasWholeByte12(int s) { return s == 0 || s >= 4; }

TEST_P(Replace24, EveryBitOffsetMatchesTheReference) {
    for (const Writer* w : {&k12, &k24})
        for (int s = 0; s < 8; ++s)
            for (int kind : {0, 1, 2}) {
                SCOPED_TRACE(std::string(w->name) + " s " + std::to_string(s) + " kind " + std::to_string(kind));
                // A row takes two bytes for 12 pixels and three for 24, so 24 rows make 48 or 72
                // bytes.
                auto glyph = glyphOf(kind, size_t(w->bits == 12 ? 48 : 72), uint32_t(s * 5 + kind));
                const int x = 200 + s, y = 100 + s;
                // Colours take their low four bits; xmag and ymag are ignored.
                Facts f = drawChecked(*w, before, x, y, glyph, 0x1F, 16 + 5, 3, 2);
                const uint16_t A = EGA_calcaddr(int16_t(x), int16_t(y));
                if (w == &k12) {
                    // At s 3 the cell covers bits 3 to 14 and fills neither byte, so there is
                    // nothing for the latch method; at s 4 it covers bits 4 to 15 and byte 1 is
                    // whole.
                    const bool latch = hasWholeByte12(s);
                    EXPECT_EQ(f.latchSpans, latch ? 1 : 0);
                    if (latch) {
                        EXPECT_EQ(f.latchBytes, std::vector<uint16_t>{uint16_t(A + (s == 0 ? 0 : 1))});
                    }
                    EXPECT_EQ(f.latchWrites, latch ? 24 : 0);
                    // Partly covered bytes: read for the back fill and again for the glyph.
                    const int partial = (s == 0 || s == 4) ? 1 : 2;
                    // Each partial column costs 24 rows times two passes, 48 reads, and loading
                    // the latches adds one. At s 7 bytes 0 and 2 are partial, so 97 reads are
                    // expected.
                    EXPECT_EQ(f.reads, partial * 48 + (latch ? 1 : 0));
                } else {
                    EXPECT_EQ(f.latchSpans, 1);
                    EXPECT_EQ(f.latchBytes, std::vector<uint16_t>{uint16_t(A + (s == 0 ? 0 : 1))});
                    // Two columns of 24 rows go through the latches at every offset. At s 0 all
                    // three bytes are whole, but the third column is still drawn in two read
                    // passes, hence 48 + 1 reads.
                    EXPECT_EQ(f.latchWrites, 48);
                    EXPECT_EQ(f.reads, (s == 0 ? 1 : 2) * 48 + 1);
                }
            }
}

TEST_P(Replace24, TouchesOnlyTheBytesOfTheCell) {
    struct Case {
        const Writer* w;
        // Byte columns counted from the one holding x = 320: a 12-pixel cell at s 7 covers bits 7
        // to 18 and so reaches byte 2.
        int s, first, last;
    };
    const Case cases[] = {
        {&k12, 0, 0, 1}, {&k12, 3, 0, 1}, {&k12, 4, 0, 1}, {&k12, 7, 0, 2},
        {&k24, 0, 0, 2}, {&k24, 3, 0, 3}, {&k24, 7, 0, 3},
    };
    auto glyph = glyphOf(2, 72, 4);
    for (const Case& c : cases) {
        const int x = 320 + c.s, y = 30;
        load(before);
        auto record = drv::watched([&] { c.w->fn(int16_t(x), int16_t(y), glyph.data(), 9, 6, 1, 1); });
        EXPECT_EQ(touched(record), cellBytes(x, y, 24, c.first, c.last)) << c.w->name << " s " << c.s;
    }
}

// A 12-pixel row uses its first byte and the high half of its second. Two glyphs that differ just
// in the unused half must give the same screen, each drawn over a freshly loaded picture.
TEST_P(Replace24, LowFourBitsOfEachRowOf12x24AreIgnored) {
    auto glyph = glyphOf(2, 48, 8);
    for (int s = 0; s < 8; ++s) {
        auto clear = glyph, set = glyph;
        for (int r = 0; r < 24; ++r) {
            clear[size_t(2 * r + 1)] &= 0xF0;
            set[size_t(2 * r + 1)] |= 0x0F;
        }
        load(before);
        EGA_hputfont12x24(int16_t(40 + s), 60, clear.data(), 3, 12, 1, 1);
        drv::Planes a = drv::planes();
        load(before);
        EGA_hputfont12x24(int16_t(40 + s), 60, set.data(), 3, 12, 1, 1);
        EXPECT_TRUE(drv::planes() == a) << "s " << s;
    }
}

// x = 11 is bit offset 3, where the 12-pixel cell has no whole byte and the 24-pixel cell has two,
// so both ways of drawing meet these patterns. With equal colours the glyph must vanish into a
// solid cell.
TEST_P(Replace24, SolidCellsAndEqualColours) {
    for (const Writer* w : {&k12, &k24}) {
        auto zeros = glyphOf(0, 72, 0), ones = glyphOf(1, 72, 0), mixed = glyphOf(2, 72, 9);
        drawChecked(*w, before, 11, 7, zeros, 4, 10, 1, 1);
        drawChecked(*w, before, 11, 7, ones, 4, 10, 1, 1);
        drawChecked(*w, before, 11, 7, mixed, 13, 13, 1, 1);
    }
}

// At the right edge the cell ends in byte 79, so touching one byte too many would change the start
// of the next row.
TEST_P(Replace24, CellsAtTheScreenEdges) {
    auto glyph = glyphOf(2, 72, 5);
    const int bottom = drv::height() - 24;
    for (const Writer* w : {&k12, &k24}) {
        const int right = 640 - w->bits;
        for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
            drawChecked(*w, before, x, y, glyph, 14, 1, 1, 1);
    }
}

TEST_P(Replace24, ClippingOnAndTheCellWhollyInsideTakesTheFastPath) {
    auto glyph = glyphOf(2, 72, 11);
    for (const Writer* w : {&k12, &k24})
        for (int s : {0, 3, 5}) {
            // The clip window set in the previous round is still active, so it is turned off
            // before the plain drawing is recorded.
            _isclip = 0;
            load(before);
            auto plainRecord = drv::watched([&] { w->fn(int16_t(100 + s), 50, glyph.data(), 12, 3, 1, 1); });
            // The window ends exactly on the cell's last column and row, so a bounds test that is
            // one too strict would leave the fast path and change the record's length.
            drv::clipTo(100, 50, int16_t(100 + s + w->bits - 1), 73);
            auto clippedRecord = drv::watched([&] { w->fn(int16_t(100 + s), 50, glyph.data(), 12, 3, 1, 1); });
            EXPECT_EQ(readRecord(clippedRecord).reads, readRecord(plainRecord).reads);
            EXPECT_EQ(clippedRecord.size(), plainRecord.size());
            Clip clip{true, 100, 50, 100 + s + w->bits - 1, 73};
            drawChecked(*w, before, 100 + s, 50, glyph, 12, 3, 1, 1, clip);
        }
}

TEST_P(Replace24, ClippedCellsChangeOnlyPixelsInsideTheClipWindow) {
    auto glyph = glyphOf(2, 72, 21);
    // Clip window 100..299 x 50..149.
    const std::pair<int, int> at[] = {
        {300 - 6, 60}, {120, 150 - 10}, {100 - 9, 70}, {130, 50 - 13}, {300 - 4, 150 - 4},
        {400, 60},     {120, 200},      {120, 10},     {100 - 23, 150 - 23},
    };
    const Clip clip{true, 100, 50, 299, 149};
    for (const Writer* w : {&k12, &k24})
        for (auto [x, y] : at)
            for (int s = 0; s < 8; ++s) {
                drv::clipTo(100, 50, 299, 149);
                Facts f = drawChecked(*w, before, x + s, y, glyph, 13, 2, 1, 1, clip);
                EXPECT_EQ(f.latchSpans, 0);
            }
}

// The writers turn interrupts on at the end instead of restoring the caller's state, so a caller
// cannot keep them off across a call. x = 16 is a byte boundary, which gives the 12-pixel cell the
// whole byte it needs to take the latch method.
TEST_P(Replace24, LatchMethodEnablesInterruptsWhateverTheirStateOnEntry) {
    auto glyph = glyphOf(2, 72, 3);
    for (const Writer* w : {&k12, &k24}) {
        pc::disable();
        w->fn(16, 16, glyph.data(), 1, 2, 1, 1);
        EXPECT_TRUE(pc::interruptsEnabled()) << w->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Replace24, ::testing::ValuesIn(kAdapters), adapterName);

// The EGA path taken on a VGA leaves the same screen as the VGA path.
TEST(Replace24Paths, VgaAndEgaPathsLeaveTheSameScreen) {
    for (const Writer* w : {&k12, &k24})
        for (int s = 0; s < 8; ++s) {
            auto glyph = glyphOf(2, 72, uint32_t(40 + s));
            drv::Planes result[2];
            for (int ega = 0; ega < 2; ++ega) {
                drv::start(Adapter::Vga);
                drv::noise(3);
                // Set after drv::start, so the adapter stays a VGA and just the driver's choice of
                // path changes; the same noise seed gives both runs the same background.
                _isega = int16_t(ega);
                w->fn(int16_t(320 + s), 200, glyph.data(), 6, 9, 1, 1);
                result[ega] = drv::planes();
            }
            EXPECT_TRUE(result[0] == result[1]) << w->name << " s " << s;
        }
}

}  // namespace
