// The planar driver on a fresh machine in its 16-colour mode, with helpers
// to compare the screen against a per-pixel reference and to check the
// register rules from the stand-in's watch record.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/devices.h"
#include "pc/pc.h"

namespace drv {

enum class Adapter { Vga, Ega };

inline const char* name(Adapter a) { return a == Adapter::Vga ? "VGA" : "EGA"; }

// Boots the machine and starts the library in 640 x 480 (VGA) or 640 x 350
// (EGA, on display page `page`), with the driver linked and selected and
// clipping off.
inline void start(Adapter adapter, int16_t page = 0) {
    pc::Config config;
    config.exitThrows = true;
    config.adapter = adapter == Adapter::Vga ? pc::Adapter::VGA : pc::Adapter::EGA;
    pc::boot(config);
    _isgraphmode = 0;
    _atexitinstalled = 0;
    _allowmodesetting = 1;
    _page = page;
    _homepx = _homepy = 0;
    _CW = &_defwin;
    _FW = &_fullscrwin;
    _CCWp = &_FW;
    _isclip = 0;
    _mouhiddenlevel = -1;
    LINK_EGA_all();
    ASSERT_EQ(initstdhan(adapter == Adapter::Vga ? 3 : 2), 0);
    SELECT_all(2);
    ASSERT_EQ(_isega, adapter == Adapter::Ega ? 1 : 0);
}

inline int width() { return 640; }
inline int height() { return _pyheight; }

// The registers between two driver calls; "" when they are at rest.
inline std::string restingState() {
    std::string bad;
    for (int i : {0, 1, 3, 4, 5})
        if (pc::vga().gc(i) != 0) bad += " GC" + std::to_string(i) + "=" + std::to_string(pc::vga().gc(i));
    if (pc::vga().gc(8) != 0xFF) bad += " GC8=" + std::to_string(pc::vga().gc(8));
    if (pc::vga().mapMask() != 0x0F) bad += " MapMask=" + std::to_string(pc::vga().mapMask());
    return bad;
}

// The four planes of the page, to compare whole screens cheaply.
struct Planes {
    std::array<std::vector<uint8_t>, 4> p;
    bool operator==(const Planes&) const = default;
    void set(int x, int y, int c) {
        size_t at = size_t(y) * 80 + size_t(x >> 3);
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        for (int k = 0; k < 4; ++k) {
            if (c >> k & 1)
                p[k][at] |= bit;
            else
                p[k][at] &= uint8_t(~bit);
        }
    }
    int pixel(int x, int y) const {
        size_t at = size_t(y) * 80 + size_t(x >> 3);
        int c = 0;
        for (int k = 0; k < 4; ++k)
            if (p[k][at] & (0x80 >> (x & 7))) c |= 1 << k;
        return c;
    }
};

inline Planes planes() {
    Planes s;
    for (int k = 0; k < 4; ++k) s.p[k].assign(pc::vga().plane(k), pc::vga().plane(k) + 0x10000);
    return s;
}

// Random pixels over the whole of video memory, written into the planes.
inline Planes noise(uint32_t seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 4; ++p) {
        uint8_t* plane = pc::vga().plane(p);
        for (size_t i = 0; i < 0x10000; ++i) plane[i] = uint8_t(rng());
    }
    return planes();
}

// Where the screen differs from the reference: the pixels of rows y0..y1
// read through the stand-in as colour indices, then the whole of video
// memory. "" when all match.
inline std::string compare(const Planes& want, int y0, int y1) {
    if (y0 < 0) y0 = 0;
    if (y1 >= height()) y1 = height() - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < 640; ++x)
            if (pc::vga().pixel(x, y) != want.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): want " +
                       std::to_string(want.pixel(x, y)) + ", got " + std::to_string(pc::vga().pixel(x, y));
    if (!(planes() == want)) return "video memory outside the checked rows changed";
    return "";
}

// Checks the watch record: every write to video memory under a partial Bit
// Mask (in write modes 0, 2 and 3) comes right after a read of the same
// byte. Returns the first breach, or "".
inline std::string readBeforeWrite(const std::vector<pc::Access>& record) {
    uint8_t gcIndex = 0, bitMask = 0xFF, mode = 0;
    bool lastWasRead = false;
    uint16_t lastRead = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        const pc::Access& a = record[i];
        switch (a.kind) {
        case pc::Access::PortWrite: {
            uint16_t port = a.where;
            uint8_t value = uint8_t(a.value);
            if (a.wide && port == EGA_GC_PORT) {
                gcIndex = value;
                port = EGA_GC_PORT + 1;
                value = uint8_t(a.value >> 8);
            } else if (port == EGA_GC_PORT) {
                gcIndex = value;
                break;
            }
            if (port == EGA_GC_PORT + 1) {
                if (gcIndex == 8) bitMask = value;
                if (gcIndex == 5) mode = value & 3;
            }
            break;
        }
        case pc::Access::PortRead:
            break;
        case pc::Access::MemRead:
            lastWasRead = true;
            lastRead = a.where;
            continue;
        case pc::Access::MemWrite:
            if (bitMask != 0xFF && mode != 1 && !(lastWasRead && lastRead == a.where))
                return "write #" + std::to_string(i) + " at " + std::to_string(a.where) +
                       " under mask " + std::to_string(bitMask) + " without a read first";
            break;
        }
        lastWasRead = false;
    }
    return "";
}

inline size_t count(const std::vector<pc::Access>& record, pc::Access::Kind kind) {
    size_t n = 0;
    for (const auto& a : record) n += a.kind == kind;
    return n;
}

// The values written to one graphics controller register, in order.
inline std::vector<uint8_t> gcWrites(const std::vector<pc::Access>& record, uint8_t index) {
    std::vector<uint8_t> out;
    for (const auto& a : record)
        if (a.kind == pc::Access::PortWrite && a.wide && a.where == EGA_GC_PORT && uint8_t(a.value) == index)
            out.push_back(uint8_t(a.value >> 8));
    return out;
}

// Runs fn with the watch record on and returns the record.
template <typename F>
std::vector<pc::Access> watched(F fn) {
    pc::vga().clearRecord();
    pc::vga().watch(true);
    fn();
    pc::vga().watch(false);
    return pc::vga().record();
}

// Clipping on, with the clip window (the full-screen window) at l..r, t..b.
inline void clipTo(int16_t l, int16_t t, int16_t r, int16_t b) {
    _fullscrwin.left = l;
    _fullscrwin.top = t;
    _fullscrwin.right = r;
    _fullscrwin.bottom = b;
    hsetclip(1);
}

}  // namespace drv
