// The OR-mode glyph writers, 8 x 16 and 16 x 16: only the 1-bits change the
// screen, each to exactly fore, on both paths, at every bit offset, clipped
// and not; every byte is read before it is written and interrupts stay on.
#include "glyphcheck.h"

namespace {

using namespace glyphcheck;

const Writer kWriters[] = {
    {"8x16", EGA_hputORfont8x16, 8, false},
    {"16x16", EGA_hputORfont16x16, 16, false},
};

class OrWriters : public WriterSuite {
protected:
    void SetUp() override { start(17); }

    // Magnification is ignored; OR mode takes no latch span.
    RecordFacts draw(int x, int y, const std::vector<uint8_t>& glyph, int fore, int back = 0, bool clipped = false) {
        RecordFacts f = drawChecked(x, y, glyph, fore, back, clipped, 4, 4);
        EXPECT_EQ(f.latchSpans, 0);
        return f;
    }
};

TEST_P(OrWriters, EveryBitOffsetOverAMulticolouredScreen) {
    const int w = GetParam().writer.width;
    for (int s = 0; s < 8; ++s)
        for (int kind : {0, 1, 2}) {
            auto glyph = glyphOf(kind, w * 2, uint32_t(100 + s * 3 + kind));
            RecordFacts f = draw(240 + s, 300 - s, glyph, 0x1F, 7);
            // One read-modify-write per touched byte and row.
            int bytes = w == 8 ? (s == 0 ? 16 : 32) : (s == 0 ? 32 : 48);
            EXPECT_EQ(f.reads, bytes) << "s " << s;
        }
}

TEST_P(OrWriters, TheLastColourDrawnWins) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 8);
    const Writer& w = GetParam().writer;
    gfx::load(before);
    w.fn(83, 20, glyph.data(), 1, 0, 1, 1);
    w.fn(83, 20, glyph.data(), 2, 0, 1, 1);
    gfx::Planes want = expected(before, w, 83, 20, glyph.data(), 2, 0, false);
    EXPECT_EQ(firstDifference(gfx::planes(), want), "");
}

TEST_P(OrWriters, BackAndMagnificationHaveNoEffect) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 9);
    for (int back : {0, 15, 0x33}) draw(131, 77, glyph, 10, back);
}

TEST_P(OrWriters, InterruptsStayAsTheyWere) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 3);
    EXPECT_TRUE(pc::interruptsEnabled());
    GetParam().writer.fn(16, 16, glyph.data(), 1, 2, 1, 1);
    EXPECT_TRUE(pc::interruptsEnabled());
}

TEST_P(OrWriters, ClippingOnAndTheCellWhollyInsideTakesTheFastPath) {
    auto glyph = glyphOf(2, GetParam().writer.width * 2, 12);
    for (int s : {0, 5}) {
        RecordFacts plain = draw(100 + s, 50, glyph, 12);
        clipTo(0, 0, 639, int16_t(gfx::height() - 1));
        RecordFacts clipped = draw(100 + s, 50, glyph, 12, 0, true);
        EXPECT_EQ(clipped.reads, plain.reads);
        _isclip = 0;
    }
}

TEST_P(OrWriters, ClippedCellsChangeOnlyOneBitsInsideTheClipWindow) {
    const int w = GetParam().writer.width;
    auto glyph = glyphOf(2, w * 2, 22);
    struct Crossing {
        const char* edge;
        int x, y;
    };
    const Crossing crossings[] = {
        {"right", 300 - w / 2 + 1, 60}, {"bottom", 120, 150 - 8}, {"left", 100 - 12, 70},
        {"top", 130, 50 - 9},           {"corner", 300 - 3, 150 - 4}, {"outside", 400, 60},
    };
    for (const Crossing& c : crossings)
        for (int s = 0; s < 8; ++s) {
            SCOPED_TRACE(c.edge);
            clipTo(100, 50, 299, 149);
            RecordFacts f = draw(c.x + s, c.y, glyph, 11, 0, true);
            // The clipped path tests only 1-bits and reads one byte per pixel drawn.
            int inside = 0;
            for (int r = 0; r < 16; ++r)
                for (int col = 0; col < w; ++col) {
                    int X = c.x + s + col, Y = c.y + r;
                    if (glyphBit(glyph.data(), w, col, r) && X >= 100 && X <= 299 && Y >= 50 && Y <= 149) ++inside;
                }
            EXPECT_EQ(f.reads, inside);
        }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, OrWriters, ::testing::ValuesIn(cases(kWriters)), caseName);

}  // namespace
