// What the tests of the 24-row and magnified glyph writers and of the
// sprites share: a per-pixel reference of a glyph bitmap of any size drawn
// in replace or OR mode with magnification, and a reading of the watch
// record that knows the latch method.
#pragma once

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hangul/ega/driver_fixture.h"

namespace glyphref {

using glyph_call = void (*)(int16_t, int16_t, uint8_t*, int16_t, int16_t, int16_t, int16_t);

// A bitmap of `bits` x `rows`, (bits + 7) / 8 bytes a row, MSB leftmost.
inline bool bitAt(const std::vector<uint8_t>& glyph, int bits, int c, int r) {
    const int bytes = (bits + 7) / 8;
    return (glyph[size_t(r * bytes + c / 8)] >> (7 - c % 8)) & 1;
}

// Clip window for the reference; off when `on` is false.
struct Clip {
    bool on = false;
    int left = 0, top = 0, right = 639, bottom = 479;
    bool inside(int x, int y) const { return !on || (x >= left && x <= right && y >= top && y <= bottom); }
};

// The screen a writer must leave: `before` with the cell's pixels inside
// the clip window changed, 1-bits to fore and, in replace mode, 0-bits to
// back.
inline drv::Planes expected(drv::Planes after, const std::vector<uint8_t>& glyph, int bits, int rows, int xmag,
                            int ymag, int x, int y, int fore, int back, bool replace, const Clip& clip = {}) {
    for (int j = 0; j < rows * ymag; ++j)
        for (int i = 0; i < bits * xmag; ++i) {
            const int X = x + i, Y = y + j;
            if (!clip.inside(X, Y)) continue;
            if (bitAt(glyph, bits, i / xmag, j / ymag))
                after.set(X, Y, fore & 15);
            else if (replace)
                after.set(X, Y, back & 15);
        }
    return after;
}

// A glyph of all 0-bits (kind 0), all 1-bits (kind 1) or random bits (2).
inline std::vector<uint8_t> glyphOf(int kind, size_t bytes, uint32_t seed) {
    std::vector<uint8_t> g(bytes, kind == 1 ? 0xFF : 0x00);
    if (kind == 2) {
        std::mt19937 rng(seed);
        for (auto& b : g) b = uint8_t(rng());
    }
    return g;
}

// What the watch record of one call says.
struct Facts {
    std::string fault;      // the first broken rule; "" when none
    int reads = 0;          // video memory reads
    int writes = 0;         // video memory writes
    int latchSpans = 0;     // runs of accesses with interrupts disabled
    int latchWrites = 0;    // writes inside them
    std::vector<uint16_t> latchBytes;   // the byte each span began by reading
};

inline bool isTimerPort(uint16_t port) { return port == 0x20 || port == 0x21 || (port >= 0x40 && port <= 0x43); }

// Reads a record by the driver's rules:
// - the graphics controller and sequencer are written by 16-bit outputs, and
//   no other port is touched;
// - a write that does not replace all eight pixels of its byte (Bit Mask
//   not 0xFF; in write mode 3 the value ANDed with it; write mode 1 copies
//   the latches and is exempt) comes right after a read of the same byte,
//   except inside a latch span;
// - interrupts are disabled only in latch spans: each begins with the read
//   of the byte last written under a full mask (the latch byte), holds no
//   other read and ends with a write.
inline Facts readRecord(const std::vector<pc::Access>& rec) {
    Facts f;
    uint8_t gc[9] = {0, 0, 0, 0, 0, 0, 0x05, 0x0F, 0xFF};
    const pc::Access* last = nullptr;
    int lastFullWrite = -1;
    bool inSpan = false;
    const pc::Access* lastInSpan = nullptr;
    auto fail = [&](const std::string& why) {
        if (f.fault.empty()) f.fault = why;
    };
    for (const pc::Access& a : rec) {
        // The timer interrupt may come at any safe point; its handler's
        // acknowledgement to the interrupt controller is not the driver's.
        if ((a.kind == pc::Access::PortWrite || a.kind == pc::Access::PortRead) && isTimerPort(a.where)) continue;
        const bool disabled = !a.interrupts;
        const bool spanStart = disabled && !inSpan;
        if (spanStart) {
            inSpan = true;
            ++f.latchSpans;
            if (a.kind != pc::Access::MemRead) {
                fail("interrupts disabled before the latch read");
            } else {
                f.latchBytes.push_back(a.where);
                if (a.where != lastFullWrite) fail("latch read of a byte not filled first");
            }
        } else if (!disabled && inSpan) {
            inSpan = false;
            if (!lastInSpan || lastInSpan->kind != pc::Access::MemWrite)
                fail("interrupts stay disabled past the last latch write");
        }
        if (inSpan) lastInSpan = &a;
        switch (a.kind) {
        case pc::Access::PortWrite:
            if (a.where == EGA_GC_PORT && a.wide) {
                if ((a.value & 0xFF) < 9) gc[a.value & 0xFF] = uint8_t(a.value >> 8);
            } else if (!(a.where == EGA_SEQ_PORT && a.wide && (a.value & 0xFF) == EGA_SEQ_MAPMASK)) {
                fail("port " + std::to_string(a.where) + " written");
            }
            break;
        case pc::Access::PortRead:
            fail("port " + std::to_string(a.where) + " read");
            break;
        case pc::Access::MemRead:
            ++f.reads;
            if (inSpan && !spanStart) fail("video memory read inside a latch span");
            last = &a;
            break;
        case pc::Access::MemWrite: {
            ++f.writes;
            const int mode = gc[5] & 3;
            const uint8_t replaced = mode == 3 ? uint8_t(a.value & gc[8]) : gc[8];
            const bool afterRead = last && last->kind == pc::Access::MemRead && last->where == a.where;
            if (mode != 1 && replaced != 0xFF && !afterRead && !inSpan)
                fail("byte " + std::to_string(a.where) + " written under a partial mask without a read");
            if (inSpan) ++f.latchWrites;
            if (replaced == 0xFF && !inSpan) lastFullWrite = a.where;
            last = &a;
            break;
        }
        }
    }
    if (inSpan) fail("interrupts left disabled");
    return f;
}

inline void load(const drv::Planes& s) {
    for (int k = 0; k < 4; ++k) std::memcpy(pc::vga().plane(k), s.p[k].data(), s.p[k].size());
}

// One writer under test.
struct Writer {
    const char* name;
    glyph_call fn;
    int bits;        // glyph bits a row: 8, 12, 16 or 24
    int rows;        // 16 or 24
    bool replace;    // replace mode; otherwise OR mode
    bool magnified;  // honours xmag and ymag
};

// Draws one glyph over `before` and checks the pixels against the
// reference, the resting state, the interrupt flag and the watch record;
// returns what the record says.
inline Facts drawChecked(const Writer& w, const drv::Planes& before, int x, int y, const std::vector<uint8_t>& glyph,
                         int fore, int back, int xmag, int ymag, const Clip& clip = {}) {
    load(before);
    auto record = drv::watched([&] {
        w.fn(int16_t(x), int16_t(y), const_cast<uint8_t*>(glyph.data()), int16_t(fore), int16_t(back),
             int16_t(xmag), int16_t(ymag));
    });
    const int mx = w.magnified ? xmag : 1, my = w.magnified ? ymag : 1;
    drv::Planes want = expected(before, glyph, w.bits, w.rows, mx, my, x, y, fore, back, w.replace, clip);
    const std::string where = std::string(w.name) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                              ") mag " + std::to_string(xmag) + "x" + std::to_string(ymag);
    EXPECT_EQ(drv::compare(want, y - 1, y + w.rows * my), "") << where;
    EXPECT_EQ(drv::restingState(), "") << where;
    EXPECT_TRUE(pc::interruptsEnabled()) << where;
    Facts f = readRecord(record);
    EXPECT_EQ(f.fault, "") << where;
    return f;
}

// A suite run on both adapters over a noisy screen `before` from `Seed`.
template <uint32_t Seed>
class AdapterSuite : public ::testing::TestWithParam<drv::Adapter> {
protected:
    void SetUp() override {
        drv::start(GetParam());
        before = drv::noise(Seed);
    }
    drv::Planes before;
};

inline const drv::Adapter kAdapters[] = {drv::Adapter::Vga, drv::Adapter::Ega};

inline std::string adapterName(const ::testing::TestParamInfo<drv::Adapter>& info) {
    return std::string(drv::name(info.param));
}

// The screen bytes a call touched, as offsets.
inline std::vector<uint16_t> touched(const std::vector<pc::Access>& record) {
    std::vector<uint16_t> out;
    for (const auto& a : record)
        if (a.kind == pc::Access::MemRead || a.kind == pc::Access::MemWrite) out.push_back(a.where);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The bytes of columns first..last of rows y..y + rows - 1 from pixel x.
inline std::vector<uint16_t> cellBytes(int x, int y, int rows, int first, int last) {
    std::vector<uint16_t> out;
    for (int r = 0; r < rows; ++r)
        for (int c = first; c <= last; ++c) out.push_back(uint16_t((y + r) * 80 + (x >> 3) + c));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace glyphref
