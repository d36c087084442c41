// What the glyph writers of both modes share: the set-up, the frame that
// chooses between the per-pixel clipped path and the writer's own drawing
// path, the column steps of that path and the exit into the resting state.
#pragma once

#include <cstdint>

#include "hangul/ega/ega.h"

struct glyphsetup_t {
    bool ega;            // take the EGA path (no write mode 3)
    uint16_t addr;       // screen byte of the cell's top-left pixel
    int16_t stride;      // bytes per scan line
    const uint8_t* glyph;
    int16_t shift;       // bit offset of the cell in its first byte
};

// The cell alone, no register written: path flag, address, stride, glyph
// and bit offset.
glyphsetup_t EGA_glyphcell(int16_t x, int16_t y, const uint8_t* glyph);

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

using glyphsetup_fn = glyphsetup_t (*)(int16_t x, int16_t y, const uint8_t* glyph);

// Every writer's frame: the clip hook is asked first for the whole w*xmag x
// h*ymag cell; then `setup` runs and either the per-pixel path or
// `draw(setup)` draws; the exit follows.
template <typename Draw>
void EGA_glyphwriter(glyphsetup_fn setup, int16_t x, int16_t y, const uint8_t* glyph, int16_t w, int16_t h,
                     int16_t fore, int16_t back, bool replace, Draw draw, int16_t xmag = 1, int16_t ymag = 1) {
    int16_t clip[4];
    if (EGA_glyphclipped(x, y, int16_t(w * xmag), int16_t(h * ymag), clip))
        EGA_clippedglyph(setup(x, y, glyph), x, y, w, h, fore, back, replace, clip, xmag, ymag);
    else
        draw(setup(x, y, glyph));
    EGA_glyphexit();
}

// The frames of the unmagnified replace and OR writers, `put` being the
// drawing path of a w x h cell.
void EGA_replaceglyph(glyphsetup_fn setup, int16_t x, int16_t y, const uint8_t* glyph, int16_t w, int16_t h,
                      int16_t fore, int16_t back, void (*put)(const glyphsetup_t&, uint8_t fore, uint8_t back));
void EGA_orglyph(glyphsetup_fn setup, int16_t x, int16_t y, const uint8_t* glyph, int16_t w, int16_t h, int16_t fore,
                 void (*put)(const glyphsetup_t&, uint8_t fore));

// The screen byte of row r in byte column `column` of the cell.
inline uint16_t EGA_glyphaddr(const glyphsetup_t& g, int column, int r) {
    return uint16_t(g.addr + column + r * g.stride);
}

// Latch method steps 1 to 5: `latchByte` becomes back (write mode 3 set on
// the way when asked) and is read into the latches with interrupts off;
// Set/Reset then holds fore.
void EGA_loadbacklatches(uint16_t latchByte, uint8_t fore, uint8_t back, bool writeMode3 = false);

// One whole byte from the latches: its 1-bits take fore, the rest back
// (write mode 3 on the VGA path, the Bit Mask on the EGA path).
void EGA_latchbyte(const glyphsetup_t& g, uint16_t addr, uint8_t bits);

// A partly covered column of `rows` rows in back: Bit Mask `mask`, every row
// read and written (write mode 0, Set/Reset holds back).
void EGA_backfill(const glyphsetup_t& g, int column, uint8_t mask, int rows);

// The fore bits of a partly covered column over its back fill; `bits(r)` are
// row r's glyph bits for it, inside `mask`.
template <typename Bits>
void EGA_partialcolumn(const glyphsetup_t& g, int column, uint8_t mask, int rows, Bits bits) {
    if (!g.ega) {
        EGA_gc(8, mask);
        for (int r = 0; r < rows; ++r) EGA_rmw(EGA_glyphaddr(g, column, r), bits(r));
    } else {
        for (int r = 0; r < rows; ++r) {
            EGA_gc(8, bits(r));
            EGA_rmw(EGA_glyphaddr(g, column, r), 0xFF);
        }
    }
}

// One byte in OR mode: write mode 3 takes the pixels from the value itself,
// the EGA's write mode 0 from the Bit Mask.
inline void EGA_orbyte(const glyphsetup_t& g, uint16_t addr, uint8_t bits) {
    if (g.ega) EGA_gc(8, bits);
    EGA_rmw(addr, bits);
}

// One column of `rows` rows in OR mode; on the VGA path the Bit Mask is the
// column's mask.
template <typename Bits>
void EGA_orcolumn(const glyphsetup_t& g, int column, uint8_t mask, int rows, Bits bits) {
    if (!g.ega) EGA_gc(8, mask);
    for (int r = 0; r < rows; ++r) EGA_orbyte(g, EGA_glyphaddr(g, column, r), bits(r));
}
