// The magnified glyph writers: pixels against a per-pixel reference for
// every bit offset and several magnifications on both adapters, clipped
// and not; the bytes the bit stream emits; the latch method of the replace
// writers and the read-modify-writes of the OR writers in the watch record.
#include "glyphref.h"

namespace {

using namespace glyphref;

// The first flag is replace: where it is true the tests expect latch spans and a back colour over
// the whole cell, where false one read-modify-write per touched byte.
const Writer kR8{"8nx16m", EGA_hputfont8nx16m, 8, 16, true, true};
const Writer kR16{"16nx16m", EGA_hputfont16nx16m, 16, 16, true, true};
const Writer kO8{"OR8nx16m", EGA_hputORfont8nx16m, 8, 16, false, true};
const Writer kO16{"OR16nx16m", EGA_hputORfont16nx16m, 16, 16, false, true};
const Writer* const kAll[] = {&kR8, &kR16, &kO8, &kO16};

class Magnified : public AdapterSuite<29> {};

TEST_P(Magnified, EveryBitOffsetAndMagnificationMatchesTheReference) {
    const std::pair<int, int> mags[] = {{1, 1}, {2, 3}, {3, 1}, {1, 2}, {5, 2}};
    for (const Writer* w : kAll)
        for (auto [xmag, ymag] : mags)
            for (int s = 0; s < 8; ++s)
                for (int kind : {0, 1, 2}) {
                    // The random-free variety is kept small: kinds 0 and 1 run only with
                    // magnification 2 x 3, kind 2 with every pair, so each writer makes 8 * (5 +
                    // 2) = 56 draws.
                    if (kind != 2 && xmag != 2) continue;
                    SCOPED_TRACE(std::string(w->name) + " s " + std::to_string(s) + " kind " + std::to_string(kind));
                    auto glyph = glyphOf(kind, size_t(w->bits * 2), uint32_t(s * 11 + xmag * 3 + ymag + kind));
                    const int x = 40 + s, y = 20 + s;
                    Facts f = drawChecked(*w, before, x, y, glyph, 0x1C, 16 + 3, xmag, ymag);
                    // Cell widths are multiples of 8 pixels, so whole is exact, and a nonzero s
                    // spreads the row over whole + 1 bytes.
                    const int lines = 16 * ymag, whole = w->bits * xmag / 8;
                    if (!w->replace) {
                        EXPECT_EQ(f.latchSpans, 0);
                        // For example, the 8-wide writer at 3 x 1 touches 3 * 16 = 48 bytes at s 0
                        // and 4 * 16 = 64 at any other s.
                        EXPECT_EQ(f.reads, (whole + (s ? 1 : 0)) * lines);
                        EXPECT_EQ(f.writes, f.reads);
                    } else if (s == 0) {
                        // One latch byte of back serves the whole glyph.
                        EXPECT_EQ(f.latchSpans, 1);
                        // The latch byte is the cell's own first byte, so preparing it disturbs
                        // nothing outside the cell.
                        EXPECT_EQ(f.latchBytes, std::vector<uint16_t>{EGA_calcaddr(int16_t(x), int16_t(y))});
                        EXPECT_EQ(f.latchWrites, whole * lines);
                        EXPECT_EQ(f.reads, 1);
                    } else {
                        // Edge bytes twice by read-modify-write; whole bytes from a
                        // latch byte prepared on each scan line.
                        const int inner = whole - 1;
                        // With s nonzero the first and last bytes are shared with neighbouring
                        // pixels, which leaves whole - 1 bytes for the latches. 16 wide at 1 x 1
                        // has inner 1: 16 spans, 16 latch writes and 5 * 16 = 80 reads. 8 wide at
                        // 1 x 1 has inner 0: no span and 4 * 16 = 64 reads.
                        EXPECT_EQ(f.latchSpans, inner ? lines : 0);
                        EXPECT_EQ(f.latchWrites, inner * lines);
                        EXPECT_EQ(f.reads, (4 + (inner ? 1 : 0)) * lines);
                    }
                }
}

TEST_P(Magnified, LargeCells) {
    auto glyph = glyphOf(2, 32, 77);
    for (const Writer* w : {&kR16, &kO16})
        for (int s : {0, 5}) drawChecked(*w, before, 200 + s, 100, glyph, 6, 11, 10, 5);
}

TEST_P(Magnified, MagnificationOneDrawsAsTheFixedSizeWriter) {
    const std::pair<const Writer*, glyph_call> pairs[] = {
        {&kR8, EGA_hputfont8x16},
        {&kR16, EGA_hputfont16x16},
        {&kO8, EGA_hputORfont8x16},
        {&kO16, EGA_hputORfont16x16},
    };
    for (auto [w, fixed] : pairs)
        for (int s = 0; s < 8; ++s) {
            // 32 bytes fill a 16-wide glyph and are more than the 16 an 8-wide one needs, so one
            // buffer serves every pair.
            auto glyph = glyphOf(2, 32, uint32_t(60 + s));
            load(before);
            w->fn(int16_t(88 + s), 44, glyph.data(), 10, 5, 1, 1);
            drv::Planes mag = drv::planes();
            // Reloading matters: drawn over the first result, a pixel the fixed-size writer missed
            // would already have the right colour.
            load(before);
            fixed(int16_t(88 + s), 44, glyph.data(), 10, 5, 1, 1);
            EXPECT_TRUE(drv::planes() == mag) << w->name << " s " << s;
        }
}

// A glyph whose every row is 0xB1 (bits 1, 0, 1, 1, 0, 0, 0, 1), one scan
// line a row: the Bit Mask values show the bytes the stream emits.
TEST_P(Magnified, BitStreamEmitsTheAssembledBytes) {
    std::vector<uint8_t> glyph(16, 0xB1);
    struct Case {
        const Writer* w;
        int s, xmag;
        std::vector<uint8_t> before;    // Bit Mask writes before the first scan line
        std::vector<uint8_t> perLine;   // and on each scan line
    };
    // Doubling 0xB1 gives 11001111 00000011, or 0xCF 0x03. Moved right by 3 it becomes 00011001
    // 11100000 01100000, or 0x19 0xE0 0x60. At magnification 1 the same move gives 00010110
    // 00100000, or 0x16 0x20. The edge masks at s 3 are 0x1F for the five pixels in the first byte
    // and 0xE0 for the three in the last.
    const Case cases[] = {
        {&kO8, 0, 2, {}, {0xCF, 0x03}},
        {&kO8, 3, 2, {}, {0x19, 0xE0, 0x60}},
        {&kO8, 3, 1, {}, {0x16, 0x20}},
        {&kR8, 0, 2, {0xFF}, {0xCF, 0x03}},
        // Left edge mask, first byte, latch byte, whole byte, right edge mask, last byte.
        {&kR8, 3, 2, {}, {0x1F, 0x19, 0xFF, 0xE0, 0xE0, 0x60}},
        {&kR8, 3, 1, {}, {0x1F, 0x16, 0xE0, 0x20}},
    };
    for (const Case& c : cases) {
        // 160 is a multiple of 8, so c.s alone sets the bit offset, and ymag 1 keeps one scan line
        // per glyph row.
        auto record = drv::watched([&] { c.w->fn(int16_t(160 + c.s), 30, glyph.data(), 4, 1, int16_t(c.xmag), 1); });
        std::vector<uint8_t> want = c.before;
        for (int line = 0; line < 16; ++line) want.insert(want.end(), c.perLine.begin(), c.perLine.end());
        want.push_back(0xFF);   // the exit
        EXPECT_EQ(drv::gcWrites(record, 8), want) << c.w->name << " s " << c.s << " xmag " << c.xmag;
        EXPECT_EQ(drv::gcWrites(record, 0).back(), 0);
        EXPECT_EQ(readRecord(record).fault, "");
    }
}

TEST_P(Magnified, UnalignedNarrowCellTouchesTwoBytesAScanLineWithoutLatches) {
    auto glyph = glyphOf(2, 16, 5);
    const int x = 8 * 30 + 5, y = 60;
    load(before);
    auto record = drv::watched([&] { EGA_hputfont8nx16m(int16_t(x), int16_t(y), glyph.data(), 3, 12, 1, 3); });
    // Offset 5 puts three pixels in byte column 0 and five in column 1. Neither column belongs to
    // the cell alone, so there is nothing for a latch copy to fill. The 16 rows at ymag 3 make 48
    // scan lines.
    EXPECT_EQ(touched(record), cellBytes(x, y, 48, 0, 1));
    Facts f = readRecord(record);
    EXPECT_EQ(f.latchSpans, 0);
    for (const auto& a : record) {
        if (a.kind == pc::Access::MemRead || a.kind == pc::Access::MemWrite) {
            EXPECT_TRUE(a.interrupts);
        }
    }
}

TEST_P(Magnified, NoRegisterBeyondTheGlyphRegisters) {
    auto glyph = glyphOf(2, 32, 6);
    for (const Writer* w : kAll)
        for (int s : {0, 2}) {
            auto record = drv::watched([&] { w->fn(int16_t(300 + s), 90, glyph.data(), 7, 8, 2, 2); });
            for (const auto& a : record)
                if (a.kind == pc::Access::PortWrite && !isTimerPort(a.where)) {
                    // A word written to the index port carries the register index in its low byte
                    // and the data in its high byte: 0xFF08 puts 0xFF into register 8.
                    const uint8_t index = uint8_t(a.value);
                    EXPECT_TRUE(a.where == EGA_GC_PORT && (index == 0 || index == 1 || index == 5 || index == 8))
                        << w->name << " wrote port " << a.where << " index " << int(index);
                }
            // Only write modes 0 and 2: the same code serves the EGA.
            for (uint8_t mode : drv::gcWrites(record, 5)) EXPECT_TRUE(mode == 0 || mode == 2) << w->name;
        }
}

TEST_P(Magnified, ClippedCellsChangeOnlyPixelsInsideTheClipWindow) {
    const Clip clip{true, 100, 50, 299, 149};
    const std::pair<int, int> mags[] = {{1, 1}, {2, 3}, {3, 2}};
    for (const Writer* w : kAll)
        for (auto [xmag, ymag] : mags) {
            auto glyph = glyphOf(2, 32, uint32_t(xmag * 7 + ymag));
            const int W = w->bits * xmag, H = 16 * ymag;
            // Cells halfway over the right, left, bottom and top edges, then two corners, then
            // wholly right of and below the window. At s 0 the corners leave 3 x 4 and 2 x 3
            // pixels inside; s 3 and 7 push the first corner cell out altogether.
            const std::pair<int, int> at[] = {
                {300 - W / 2, 60},      {100 - W / 2, 60},     {120, 150 - H / 2}, {120, 50 - H / 2},
                {300 - 3, 150 - 4},     {100 - W + 2, 50 - H + 3}, {400, 60},      {120, 160},
            };
            for (auto [x, y] : at)
                for (int s : {0, 3, 7}) {
                    // The driver clips by this window and the reference by clip, so the two must
                    // hold the same inclusive bounds.
                    drv::clipTo(100, 50, 299, 149);
                    Facts f = drawChecked(*w, before, x + s, y, glyph, 13, 2, xmag, ymag, clip);
                    // At s 7 the 8-wide cell at magnification 1 on the left edge moves wholly
                    // inside, to 103..110. It still takes no span, because it fills no byte
                    // completely.
                    EXPECT_EQ(f.latchSpans, 0);
                }
        }
}

TEST_P(Magnified, WhollyInsideTheClipWindowDrawsAsWithClippingOff) {
    auto glyph = glyphOf(2, 32, 12);
    for (const Writer* w : kAll)
        for (int s : {0, 6}) {
            // The previous pass of the loop left clipping on, and the plain draw needs it off.
            _isclip = 0;
            load(before);
            auto plain = drv::watched([&] { w->fn(int16_t(64 + s), 64, glyph.data(), 9, 1, 3, 2); });
            // The window is exactly the cell, with inclusive bounds: 8 wide at s 6 gives 70..93 by
            // 64..95. A containment test off by one pixel would choose the clipped path and change
            // the access count.
            drv::clipTo(int16_t(64 + s), 64, int16_t(64 + s + 3 * w->bits - 1), 64 + 31);
            load(before);
            auto clipped = drv::watched([&] { w->fn(int16_t(64 + s), 64, glyph.data(), 9, 1, 3, 2); });
            EXPECT_EQ(clipped.size(), plain.size()) << w->name << " s " << s;
            EXPECT_EQ(readRecord(clipped).latchSpans, readRecord(plain).latchSpans);
        }
}

TEST_P(Magnified, ARepeatCountOfZeroDrawsNothing) {
    auto glyph = glyphOf(1, 32, 0);
    // 256 has a low byte of zero and must draw nothing, just as a plain 0 does.
    for (const Writer* w : kAll)
        for (auto [xmag, ymag] : {std::pair{0, 1}, {1, 0}, {256, 1}}) {
            load(before);
            // The init captures copy the structured bindings, which a lambda cannot capture
            // directly before C++20.
            auto record = drv::watched([&, xmag = xmag, ymag = ymag] {
                w->fn(50, 50, glyph.data(), 3, 4, int16_t(xmag), int16_t(ymag));
            });
            // Not even a register write is allowed, so the count has to be tested before any
            // set-up.
            EXPECT_TRUE(record.empty()) << w->name;
            EXPECT_TRUE(drv::planes() == before);
        }
}

TEST_P(Magnified, LatchMethodEnablesInterruptsWhateverTheirStateOnEntry) {
    auto glyph = glyphOf(2, 32, 3);
    // Magnification 2 gives even the 8-wide writer a whole byte at x 19, so both the aligned and
    // the unaligned latch code run, each entered with interrupts off.
    for (const Writer* w : {&kR8, &kR16})
        for (int x : {16, 19}) {
            pc::disable();
            w->fn(int16_t(x), 16, glyph.data(), 1, 2, 2, 1);
            EXPECT_TRUE(pc::interruptsEnabled()) << w->name;
        }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Magnified, ::testing::ValuesIn(kAdapters), adapterName);

}  // namespace
