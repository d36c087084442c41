// The replace-mode glyph writers, 8 x 16 and 16 x 16: pixels against a
// per-pixel reference at every bit offset, on both paths, clipped and not,
// and the watch record of every call.
#include "glyphcheck.h"

namespace {

using namespace glyphcheck;

const Writer kWriters[] = {
    {"8x16", EGA_hputfont8x16, 8, true},
    {"16x16", EGA_hputfont16x16, 16, true},
};

class ReplaceWriters : public WriterSuite {
protected:
    void SetUp() override {
        start(7);
        gfx::load(before);
    }

    // Magnification is ignored; the latch method leaves interrupts on.
    RecordFacts draw(int x, int y, const std::vector<uint8_t>& glyph, int fore, int back, bool clipped = false) {
        RecordFacts f = drawChecked(x, y, glyph, fore, back, clipped, 3, 2);
        EXPECT_TRUE(pc::interruptsEnabled());
        return f;
    }
};

TEST_P(ReplaceWriters, EveryBitOffsetMatchesTheReference) {
    const int w = GetParam().writer.width;
    for (int s = 0; s < 8; ++s)
        for (int kind : {0, 1, 2}) {
            auto glyph = glyphOf(kind, w * 2, uint32_t(s * 3 + kind));
            int x = 200 + s, y = 100 + s;
            RecordFacts f = draw(x, y, glyph, 0x1F, 16 + 5);
            // One latch span when some byte lies wholly inside the cell.
            bool latch = s == 0 || w == 16;
            EXPECT_EQ(f.latchSpans, latch ? 1 : 0) << "s " << s;
            // Bytes wholly inside are written once with no read; partial
            // ones are read for the back fill and again for the glyph.
            int reads = w == 8 ? (s == 0 ? 1 : 64) : (s == 0 ? 1 : 65);
            EXPECT_EQ(f.reads, reads) << "s " << s;
            EXPECT_EQ(f.latchWrites, s == 0 ? 16 * w / 8 : (w == 16 ? 16 : 0)) << "s " << s;
        }
}

TEST_P(ReplaceWriters, ColoursTakeTheirLowFourBits) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 99);
    for (auto [fore, back] : {std::pair{15, 0}, {0, 15}, {9, 9}, {0x1F, 16}, {0x7A, 0x35}})
        for (int x : {64, 67}) draw(x, 40, glyph, fore, back);
}

TEST_P(ReplaceWriters, CellsAtTheScreenEdges) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 5);
    int right = 640 - GetParam().writer.width;
    int bottom = gfx::height() - 16;
    for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) draw(x, y, glyph, 14, 1);
}

TEST_P(ReplaceWriters, ClippingOnAndTheCellWhollyInsideTakesTheFastPath) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 11);
    for (int s : {0, 3}) {
        _isclip = 0;
        RecordFacts plain = draw(100 + s, 50, glyph, 12, 3);
        auto plainRecord = pc::vga().record();
        clipTo(0, 0, 639, int16_t(gfx::height() - 1));
        RecordFacts clipped = draw(100 + s, 50, glyph, 12, 3, true);
        EXPECT_EQ(clipped.reads, plain.reads);
        EXPECT_EQ(pc::vga().record().size(), plainRecord.size());
    }
}

TEST_P(ReplaceWriters, ClippedCellsChangeOnlyPixelsInsideTheClipWindow) {
    const int w = GetParam().writer.width;
    auto glyph = glyphOf(2, w * 2, 21);
    struct Crossing {
        const char* edge;
        int x, y;
    };
    // Clip window 100..299 x 50..149.
    const Crossing crossings[] = {
        {"right", 300 - w / 2 + 1, 60}, {"bottom", 120, 150 - 8}, {"left", 100 - 12, 70},
        {"top", 130, 50 - 9},           {"corner", 300 - 3, 150 - 4}, {"outside", 400, 60},
        {"below", 120, 200},            {"above", 120, 10},
    };
    for (const Crossing& c : crossings)
        for (int s = 0; s < 8; ++s) {
            SCOPED_TRACE(c.edge);
            clipTo(100, 50, 299, 149);
            RecordFacts f = draw(c.x + s, c.y, glyph, 13, 2, true);
            EXPECT_EQ(f.latchSpans, 0);
        }
}

TEST_P(ReplaceWriters, LatchMethodEnablesInterruptsWhateverTheirStateOnEntry) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 3);
    pc::disable();
    GetParam().writer.fn(16, 16, glyph.data(), 1, 2, 1, 1);
    EXPECT_TRUE(pc::interruptsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Glyphs, ReplaceWriters, ::testing::ValuesIn(cases(kWriters)), caseName);

// Both paths put the same pixels on the screen for the same call.
TEST(ReplaceWriterPaths, VgaAndEgaPathsLeaveTheSameScreen) {
    for (const Writer& w : kWriters)
        for (int s = 0; s < 8; ++s) {
            auto glyph = glyphOf(2, w.width * 2, uint32_t(40 + s));
            gfx::Planes result[2];
            for (int ega = 0; ega < 2; ++ega) {
                gfx::start(gfx::Screen::Vga480);
                gfx::load(gfx::noise(3));
                _isega = int16_t(ega);
                w.fn(int16_t(320 + s), 200, glyph.data(), 6, 9, 1, 1);
                result[ega] = gfx::planes();
            }
            EXPECT_TRUE(result[0] == result[1]) << w.name << " s " << s;
        }
}

}  // namespace
