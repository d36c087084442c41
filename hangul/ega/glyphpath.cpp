/*
 * Places a glyph cell on the screen as a byte address and bit offset, then draws it pixel by pixel
 * inside a clip window or through column steps the glyph writers share. The steps pass state in
 * the graphics controller's registers and latches as well as in glyphsetup_t, so their order
 * matters: set-up, drawing, then the exit that writes the resting values back.
 */
#include "hangul/ega/glyphpath.h"

#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

glyphsetup_t EGA_glyphcell(int16_t x, int16_t y, const uint8_t* glyph) {
    glyphsetup_t g;
    g.ega = _isega != 0;
    g.addr = EGA_calcaddr(x, y);
    g.stride = _bpsl;
    g.glyph = glyph;
    // For x = 13 the cell starts in byte 1 of the scan line, 5 bits in.
    g.shift = int16_t(x & 7);
    return g;
}

glyphsetup_t EGA_fontsetup16(int16_t x, int16_t y, const uint8_t* glyph) {
    glyphsetup_t g = EGA_glyphcell(x, y, glyph);
    EGA_gc(5, 0);
    EGA_gc(1, 0x0F);
    return g;
}

glyphsetup_t EGA_fontsetup24(int16_t x, int16_t y, const uint8_t* glyph) {
    glyphsetup_t g = EGA_glyphcell(x, y, glyph);
    EGA_gc(1, 0x0F);
    return g;
}

bool EGA_glyphclipped(int16_t x, int16_t y, int16_t w, int16_t h, int16_t clip[4]) {
    // Without a hook the clip array stays unset, so it may be read only after a true result.
    if (!_isclip || !_checkarea) return false;
    return !_checkarea(x, y, w, h, &clip[0], &clip[1], &clip[2], &clip[3]);
}

void EGA_clippedglyph(const glyphsetup_t& g, int16_t x, int16_t y, int16_t w, int16_t h, int16_t fore,
                      int16_t back, bool replace, const int16_t clip[4], int16_t xmag, int16_t ymag) {
    const int16_t left = clip[0], top = clip[1], right = clip[2], bottom = clip[3];
    const int bytesPerRow = (w + 7) / 8;
    const int16_t cellW = int16_t(w * xmag), cellH = int16_t(h * ymag);
    EGA_gc(5, 2);
    uint16_t rowAddr = g.addr;
    for (int16_t r = 0; r < cellH; ++r, rowAddr = uint16_t(rowAddr + g.stride)) {
        const int16_t Y = int16_t(y + r);
        const uint8_t* row = g.glyph + (r / ymag) * bytesPerRow;
        uint16_t addr = rowAddr;
        uint8_t mask = uint8_t(0x80 >> g.shift);
        for (int16_t c = 0; c < cellW; ++c) {
            const int16_t X = int16_t(x + c);
            const int16_t b = int16_t(c / xmag);
            const bool bit = (row[b >> 3] >> (7 - (b & 7))) & 1;
            const uint16_t here = addr;
            // The position advances before the skips below, so a skipped pixel still counts. With
            // shift 6, pixels 0 and 1 go to the first byte and pixel 2 to the next.
            mask = uint8_t(mask >> 1);
            if (!mask) {
                mask = 0x80;
                addr = uint16_t(addr + 1);
            }
            if (!bit && !replace) continue;
            if (X < left || X > right) continue;
            if (Y < top) continue;
            // Rows run downward, so no later one can be visible. Write mode 2 stays set until
            // EGA_glyphexit.
            if (Y > bottom) return;
            EGA_gc(8, uint8_t(0x80 >> (X & 7)));
            EGA_rmw(here, uint8_t(bit ? fore : back));
        }
    }
}

void EGA_glyphexit() {
    EGA_gc(0, 0);
    EGA_gc(1, 0);
    EGA_gc(5, 0);
    EGA_gc(8, 0xFF);
}

void EGA_replaceglyph(glyphsetup_fn setup, int16_t x, int16_t y, const uint8_t* glyph, int16_t w, int16_t h,
                      int16_t fore, int16_t back, void (*put)(const glyphsetup_t&, uint8_t, uint8_t)) {
    EGA_glyphwriter(setup, x, y, glyph, w, h, fore, back, true,
                    [&](const glyphsetup_t& g) { put(g, uint8_t(fore), uint8_t(back)); });
}

void EGA_orglyph(glyphsetup_fn setup, int16_t x, int16_t y, const uint8_t* glyph, int16_t w, int16_t h, int16_t fore,
                 void (*put)(const glyphsetup_t&, uint8_t)) {
    EGA_glyphwriter(setup, x, y, glyph, w, h, fore, 0, false, [&](const glyphsetup_t& g) { put(g, uint8_t(fore)); });
}

void EGA_loadbacklatches(uint16_t latchByte, uint8_t fore, uint8_t back, bool writeMode3) {
    EGA_gc(0, back);
    EGA_gc(8, 0xFF);
    if (writeMode3) EGA_gc(5, 3);
    // 0xFF selects Set/Reset for all eight pixels in write mode 3; write mode 0 ignores it where
    // Enable Set/Reset is on.
    EGA_write(latchByte, 0xFF);
    // Interrupts are still off on return: the caller must call pc::enable() after its last latch
    // write.
    pc::disable();
    (void)EGA_read(latchByte);
    EGA_gc(0, fore);
}

void EGA_latchbyte(const glyphsetup_t& g, uint16_t addr, uint8_t bits) {
    if (!g.ega) {
        EGA_write(addr, bits);
    } else {
        EGA_gc(8, bits);
        EGA_write(addr, 0xFF);
    }
}

void EGA_backfill(const glyphsetup_t& g, int column, uint8_t mask, int rows) {
    EGA_gc(8, mask);
    for (int r = 0; r < rows; ++r) EGA_rmw(EGA_glyphaddr(g, column, r), 0xFF);
}
