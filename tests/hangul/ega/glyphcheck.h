// What the tests of the 8x16 and 16x16 glyph writers share: a per-pixel
// reference of a glyph drawn in replace or OR mode, a clip window fixture,
// and the reading of the watch record (read before write, latch spans).
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hangul/gfxscreen.h"

namespace glyphcheck {

// One writer under test.
struct Writer {
    const char* name;
    glyph_fn fn;
    int width;      // 8 or 16
    bool replace;   // replace mode; otherwise OR mode
};

// How the driver is run: which adapter, and which path its flag chooses.
struct Path {
    const char* name;
    gfx::Screen screen;
    bool egaPath;
};

inline const Path kPaths[] = {
    {"VgaPath", gfx::Screen::Vga480, false},
    {"EgaPathOnVga", gfx::Screen::Vga480, true},
    {"Ega", gfx::Screen::Ega350, true},
};

inline bool glyphBit(const uint8_t* glyph, int width, int c, int r) {
    int bytes = width / 8;
    return (glyph[r * bytes + c / 8] >> (7 - c % 8)) & 1;
}

// The clip window the test's clip routine answers with.
inline int16_t clipLeft = 0, clipTop = 0, clipRight = 639, clipBottom = 479;

inline int16_t testCheckarea(int16_t x, int16_t y, int16_t w, int16_t h, int16_t* x1, int16_t* y1, int16_t* x2,
                             int16_t* y2) {
    *x1 = clipLeft;
    *y1 = clipTop;
    *x2 = clipRight;
    *y2 = clipBottom;
    return clipLeft <= x && clipTop <= y && clipRight - x >= 0 && clipRight - x + 1 >= w && clipBottom - y >= 0 &&
           clipBottom - y + 1 >= h;
}

inline void clipTo(int16_t l, int16_t t, int16_t r, int16_t b) {
    clipLeft = l;
    clipTop = t;
    clipRight = r;
    clipBottom = b;
    _isclip = 1;
    _checkarea = testCheckarea;
}

// The screen a writer must leave: `before` with the glyph's pixels inside
// the clip window (the whole screen when clipping is off) changed.
inline gfx::Planes expected(const gfx::Planes& before, const Writer& w, int x, int y, const uint8_t* glyph,
                            int fore, int back, bool clipped) {
    gfx::Planes after = before;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < w.width; ++c) {
            int X = x + c, Y = y + r;
            if (clipped && (X < clipLeft || X > clipRight || Y < clipTop || Y > clipBottom)) continue;
            bool bit = glyphBit(glyph, w.width, c, r);
            if (bit)
                after.set(X, Y, fore & 15);
            else if (w.replace)
                after.set(X, Y, back & 15);
        }
    return after;
}

// The first pixel where two screens differ, as text; empty when equal.
inline std::string firstDifference(const gfx::Planes& got, const gfx::Planes& want) {
    for (int y = 0; y < gfx::height(); ++y)
        for (int x = 0; x < 640; ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(got.pixel(x, y)) + ", expected " + std::to_string(want.pixel(x, y));
    return "";
}

// What the watch record of one call says.
struct RecordFacts {
    std::string fault;     // the first broken rule; empty when none
    int reads = 0;         // video memory reads
    int latchSpans = 0;    // runs of accesses with interrupts disabled
    int latchWrites = 0;   // video memory writes inside them
};

// Reads a record by the driver's rules: a write that does not replace all
// eight pixels of its byte (Bit Mask, and in write mode 3 the value ANDed
// with it) follows a read of the same byte, except inside the latch method.
// Interrupts are off only in latch spans: each begins with the read of a
// byte just written 0xFF under a full mask (the latch byte), holds no other
// read and ends with a video memory write.
inline RecordFacts readRecord(const std::vector<pc::Access>& rec) {
    RecordFacts f;
    uint8_t gc[9] = {0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF};
    const pc::Access* last = nullptr;   // last video memory access
    int lastFullWrite = -1;             // address of the last write that replaced a whole byte with 0xFF
    bool inSpan = false, spanStart = false;
    const pc::Access* lastInSpan = nullptr;
    auto fail = [&](const std::string& why) {
        if (f.fault.empty()) f.fault = why;
    };
    for (const pc::Access& a : rec) {
        // The timer's interrupt may come between any two accesses; its
        // acknowledgement is none of the driver's business.
        bool timerPort = a.kind == pc::Access::PortWrite || a.kind == pc::Access::PortRead;
        if (timerPort && (a.where == 0x20 || a.where == 0x21 || (a.where >= 0x40 && a.where <= 0x43))) continue;
        bool disabled = !a.interrupts;
        spanStart = disabled && !inSpan;
        if (spanStart) {
            inSpan = true;
            ++f.latchSpans;
            if (a.kind != pc::Access::MemRead) fail("interrupts disabled before the latch read");
            else if (a.where != lastFullWrite) fail("latch read of a byte not filled with 0xFF first");
        } else if (!disabled && inSpan) {
            inSpan = false;
            if (!lastInSpan || lastInSpan->kind != pc::Access::MemWrite)
                fail("interrupts stay disabled past the last latch write");
        }
        if (inSpan) lastInSpan = &a;
        switch (a.kind) {
        case pc::Access::PortWrite:
            if (a.where == 0x3CE) {
                if (!a.wide) fail("graphics controller written by bytes");
                else if ((a.value & 0xFF) < 9) gc[a.value & 0xFF] = uint8_t(a.value >> 8);
            } else {
                fail("port " + std::to_string(a.where) + " written");
            }
            break;
        case pc::Access::MemRead:
            ++f.reads;
            if (inSpan && !spanStart) fail("video memory read inside a latch span");
            last = &a;
            break;
        case pc::Access::MemWrite: {
            int mode = gc[5] & 3;
            uint8_t replaced = mode == 3 ? uint8_t(a.value & gc[8]) : gc[8];
            bool afterRead = last && last->kind == pc::Access::MemRead && last->where == a.where;
            if (replaced != 0xFF && !afterRead && !inSpan)
                fail("byte " + std::to_string(a.where) + " written under a partial mask without a read");
            if (inSpan) ++f.latchWrites;
            if (replaced == 0xFF && a.value == 0xFF && !inSpan) lastFullWrite = a.where;
            last = &a;
            break;
        }
        default:
            break;
        }
    }
    if (inSpan && (!lastInSpan || lastInSpan->kind != pc::Access::MemWrite))
        fail("interrupts stay disabled past the last latch write");
    if (inSpan) fail("interrupts left disabled");
    return f;
}

// One writer on one path: the parameter of the writer suites.
struct Case {
    Writer writer;
    Path path;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.writer.name << " " << c.path.name; }

// Every writer on every path.
template <size_t N>
std::vector<Case> cases(const Writer (&writers)[N]) {
    std::vector<Case> out;
    for (const Writer& w : writers)
        for (const Path& p : kPaths) out.push_back({w, p});
    return out;
}

inline std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.writer.name == std::string("8x16") ? "W8x16" : "W16x16") + "_" +
           info.param.path.name;
}

// A writer suite: the path's screen with clipping off and `before` a noisy
// screen to draw over.
class WriterSuite : public ::testing::TestWithParam<Case> {
protected:
    void start(uint32_t noiseSeed) {
        gfx::start(GetParam().path.screen);
        _isega = GetParam().path.egaPath;
        _isclip = 0;
        before = gfx::noise(noiseSeed);
    }

    // Draws over `before` and checks pixels, registers and the watch
    // record; returns what the record says.
    RecordFacts drawChecked(int x, int y, const std::vector<uint8_t>& glyph, int fore, int back, bool clipped,
                            int xmag, int ymag) {
        const Writer& w = GetParam().writer;
        gfx::load(before);
        pc::vga().clearRecord();
        pc::vga().watch(true);
        w.fn(int16_t(x), int16_t(y), const_cast<uint8_t*>(glyph.data()), int16_t(fore), int16_t(back),
             int16_t(xmag), int16_t(ymag));
        pc::vga().watch(false);
        gfx::Planes want = expected(before, w, x, y, glyph.data(), fore, back, clipped);
        EXPECT_EQ(firstDifference(gfx::planes(), want), "") << "x " << x << " y " << y;
        gfx::expectResting();
        RecordFacts f = readRecord(pc::vga().record());
        EXPECT_EQ(f.fault, "") << "x " << x;
        return f;
    }

    gfx::Planes before;
};

// A glyph of random bits, and the all-0 and all-1 glyphs.
inline std::vector<uint8_t> glyphOf(int kind, int bytes, uint32_t seed) {
    std::vector<uint8_t> g(size_t(bytes), kind == 1 ? 0xFF : 0x00);
    if (kind == 2) {
        std::mt19937 rng(seed);
        for (auto& b : g) b = uint8_t(rng());
    }
    return g;
}

}  // namespace glyphcheck
