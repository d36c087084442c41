// Bitmaps the font builder works on, and the font files it reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 16 x 16 bitmap: one 16-bit word a row, top row first, bit 15 leftmost.
struct Glyph16 {
    std::array<uint16_t, 16> rows{};
    bool operator==(const Glyph16&) const = default;
    bool pixel(int x, int y) const { return (rows[y] >> (15 - x)) & 1; }
    void set(int x, int y, bool on) {
        uint16_t bit = uint16_t(0x8000u >> x);
        rows[y] = on ? uint16_t(rows[y] | bit) : uint16_t(rows[y] & ~bit);
    }
};

Glyph16 operator|(const Glyph16& a, const Glyph16& b);
Glyph16 operator&(const Glyph16& a, const Glyph16& b);
Glyph16 operator~(const Glyph16& a);
int popcount(const Glyph16& g);
int distance(const Glyph16& a, const Glyph16& b);

// One Unifont glyph: 8 or 16 pixels wide, 16 high. An 8-wide glyph is kept in
// the left half (columns 0-7).
struct UnifontGlyph {
    int width = 0;
    Glyph16 bits;
};
using Unifont = std::map<uint32_t, UnifontGlyph>;

// Reads unifont.hex ("XXXX:hexbits" lines). Returns false when unreadable.
bool loadUnifont(const std::string& path, Unifont& out);

// An 8 x 16 console font with its Unicode table: glyph rows, one byte a row.
struct ConsoleFont {
    std::vector<std::array<uint8_t, 16>> glyphs;
    std::map<uint32_t, int> unicode;   // code point -> glyph number
};

// Reads a PSF1 or PSF2 font, plain or gzip-compressed, 8 x 16 with a
// Unicode table. Returns false with a message in `error` otherwise.
bool loadConsoleFont(const std::string& path, ConsoleFont& out, std::string& error);

// Code point of a byte sequence in a glibc character set, 0 when it has none.
uint32_t toUnicode(const char* charset, const uint8_t* bytes, size_t n);
