// Reading one pixel plane by plane, and writing one in write mode 2.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

int16_t EGA_hgetpixel(int16_t x, int16_t y) {
    uint16_t a = EGA_calcaddr(x, y);
    uint8_t mask = uint8_t(0x80 >> (x & 7));
    int16_t c = 0;
    EGA_gc(5, 0);
    for (int p = 3; p >= 0; --p) {
        EGA_gc(4, uint8_t(p));
        // Plane 3 comes first and ends up as bit 3: with planes 3 and 0 set, c runs 1, 2, 4, 9.
        c = int16_t(c * 2 + ((EGA_read(a) & mask) ? 1 : 0));
    }
    EGA_gc(4, 0);
    return c;
}

void EGA_hputpixel(int16_t x, int16_t y, int16_t color) {
    if (_isclip == 0 || _clippnt == nullptr || _clippnt(x, y)) {
        uint16_t a = EGA_calcaddr(x, y);
        EGA_gc(5, 2);
        EGA_gc(8, uint8_t(0x80 >> (x & 7)));
        // The read fills the latches, which keep the other seven pixels of the byte; the color's
        // low four bits go one to each plane.
        EGA_rmw(a, uint8_t(color));
    }
    EGA_gc(5, 0);
    EGA_gc(8, 0xFF);
}
