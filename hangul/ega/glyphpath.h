// What the 8x16 and 16x16 glyph writers of both modes share: the set-up,
// the per-pixel clipped path and the exit into the resting state.
#pragma once

#include <cstdint>

struct glyphsetup_t {
    bool ega;            // take the EGA path (no write mode 3)
    uint16_t addr;       // screen byte of the cell's top-left pixel
    int16_t stride;      // bytes per scan line
    const uint8_t* glyph;
    int16_t shift;       // bit offset of the cell in its first byte
};

// The set-up shared by the replace and OR writers: path flag, address,
// stride, segment and glyph, write mode 0, Set/Reset on all planes.
glyphsetup_t EGA_fontsetup16(int16_t x, int16_t y, const uint8_t* glyph);
inline glyphsetup_t EGA_ORfontsetup16(int16_t x, int16_t y, const uint8_t* glyph) {
    return EGA_fontsetup16(x, y, glyph);
}
// The same for the 24-row writers, without the write mode: their drawing
// path sets it itself.
glyphsetup_t EGA_fontsetup24(int16_t x, int16_t y, const uint8_t* glyph);
inline glyphsetup_t EGA_ORfontsetup24(int16_t x, int16_t y, const uint8_t* glyph) {
    return EGA_fontsetup24(x, y, glyph);
}

// Asks the clip hook when clipping is on; true when the cell must take the
// per-pixel path, with the clip window's corners in *clip.
bool EGA_glyphclipped(int16_t x, int16_t y, int16_t w, int16_t h, int16_t clip[4]);

// The per-pixel path inside the clip window (write mode 2). With `replace`
// a 0-bit is drawn in back, otherwise it is left alone. The bitmap is w x h
// bits, its rows (w + 7) / 8 bytes; each bit covers xmag x ymag pixels.
void EGA_clippedglyph(const glyphsetup_t& g, int16_t x, int16_t y, int16_t w, int16_t h, int16_t fore,
                      int16_t back, bool replace, const int16_t clip[4], int16_t xmag = 1, int16_t ymag = 1);

// Set/Reset 0, Enable Set/Reset 0, write mode 0, Bit Mask 0xFF.
void EGA_glyphexit();
