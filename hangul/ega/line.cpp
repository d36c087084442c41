// Vertical line: one pixel column, read-modify-written row by row.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

void EGA_hvline(int16_t x, int16_t y, int16_t len, int16_t color) {
    int16_t w = 1;
    // The hook gets pointers and may change x, y and len, so the address is computed only
    // afterwards; w completes the rectangle it expects.
    if (_isclip == 0 || _cliparea == nullptr || _cliparea(&x, &y, &w, &len)) {
        uint16_t a = EGA_calcaddr(x, y);
        EGA_gc(5, 0);
        EGA_gc(1, 0x0F);
        EGA_gc(0, uint8_t(color));
        EGA_gc(8, uint8_t(0x80 >> (x & 7)));
        for (int16_t i = 0; i < len; ++i, a += uint16_t(_bpsl)) EGA_rmw(a, 0xFF);
    }
    EGA_gc(0, 0);
    EGA_gc(1, 0);
    EGA_gc(8, 0xFF);
}
