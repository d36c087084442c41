// A fresh stand-in PC with the screen library started in a 16-colour
// planar mode and the planar driver selected, for the tests of images,
// lines, bars, palettes and the screen utilities.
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

namespace gfx {

enum class Screen { Vga480, Ega350 };

// Boots the machine and starts the library the way the program does.
inline void start(Screen screen, uint32_t farHeap = 16u << 20, const std::string& dir = ".") {
    pc::Config config;
    config.exitThrows = true;
    config.farHeap = farHeap;
    config.dir = dir;
    config.adapter = screen == Screen::Vga480 ? pc::Adapter::VGA : pc::Adapter::EGA;
    pc::boot(config);
    // Library state of a fresh program.
    _isgraphmode = 0;
    _atexitinstalled = 0;
    _isclip = 0;
    _mouhiddenlevel = -1;
    _mouautohidden = 0;
    for (int16_t& v : _mouhidarea0) v = 0;
    _moureentrancecnt = 0;
    _moufrozenlevel = 0;
    _mouinhidarea = 0;
    for (int i = 0; i < 16; i++) _colormap[i] = int16_t(i);
    LINK_EGA_all();
    int16_t mode = screen == Screen::Vga480 ? 3 : 2;
    inithan(initstdhan, mode, &_han8gd1, _ENGGD5_font);
    ASSERT_EQ(_hanmode, mode);
    SELECT_all(_autoselect(_hanmode));
    hsetallcolormap();
}

inline int width() { return pc::vga().width(); }
inline int height() { return pc::vga().height(); }

// The four planes of the shown page, as the test can compare them.
struct Planes {
    std::array<std::vector<uint8_t>, 4> p;
    bool operator==(const Planes&) const = default;
    int pixel(int x, int y) const {
        size_t at = size_t(y) * 80 + size_t(x >> 3);
        int bit = 0x80 >> (x & 7), c = 0;
        for (int k = 0; k < 4; k++)
            if (p[k][at] & bit) c |= 1 << k;
        return c;
    }
    void set(int x, int y, int c) {
        size_t at = size_t(y) * 80 + size_t(x >> 3);
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        for (int k = 0; k < 4; k++) {
            if (c >> k & 1) p[k][at] |= bit;
            else p[k][at] &= uint8_t(~bit);
        }
    }
};

inline Planes planes() {
    Planes s;
    size_t n = size_t(80) * height();
    for (int k = 0; k < 4; k++) s.p[k].assign(pc::vga().plane(k), pc::vga().plane(k) + n);
    return s;
}

inline void load(const Planes& s) {
    for (int k = 0; k < 4; k++) std::memcpy(pc::vga().plane(k), s.p[k].data(), s.p[k].size());
}

// Random pixels over the whole page.
inline Planes noise(uint32_t seed) {
    std::mt19937 rng(seed);
    Planes s;
    size_t n = size_t(80) * height();
    for (int k = 0; k < 4; k++) {
        s.p[k].resize(n);
        for (auto& b : s.p[k]) b = uint8_t(rng());
    }
    return s;
}

// The registers between two driver calls.
inline void expectResting() {
    EXPECT_EQ(pc::vga().gc(0), 0);
    EXPECT_EQ(pc::vga().gc(1), 0);
    EXPECT_EQ(pc::vga().gc(3), 0);
    EXPECT_EQ(pc::vga().gc(4), 0);
    EXPECT_EQ(pc::vga().gc(5), 0);
    EXPECT_EQ(pc::vga().gc(8), 0xFF);
    EXPECT_EQ(pc::vga().mapMask(), 0x0F);
}

}  // namespace gfx
