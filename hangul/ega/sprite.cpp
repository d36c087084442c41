// Masked sprites: a rectangle of 4-bit pixels drawn through a 1-bit mask in
// write mode 2, one pixel at a time. Both streams run on unpadded across the
// rows, and every pixel uses up its nibble and its mask bit whether it is
// drawn, masked out or clipped away.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

namespace {

struct spritewalk_t {
    uint16_t addr;       // screen byte of the top-left pixel
    int16_t stride;
    int16_t shift;
    const uint8_t* pixels;
    const uint8_t* mask;
};

spritewalk_t EGA_spritesetup(int16_t x, int16_t y, uint8_t* pixels, uint8_t* mask) {
    spritewalk_t s;
    s.addr = EGA_calcaddr(x, y);
    s.stride = _bpsl;
    s.pixels = pixels;
    s.mask = mask;
    s.shift = int16_t(x & 7);
    EGA_gc(5, 2);
    return s;
}

// With `clip`, only pixels inside left..right x top..bottom are drawn, and
// the walk ends at the first drawn pixel below the bottom.
void walk(const spritewalk_t& s, int16_t x, int16_t y, int16_t w, int16_t h, const int16_t* clip) {
    const uint8_t* pixel = s.pixels;
    const uint8_t* mask = s.mask;
    bool lowNibble = false;
    uint8_t maskBit = 0x80;
    uint16_t row = s.addr;
    for (int16_t r = 0; r < h; ++r, row = uint16_t(row + s.stride)) {
        const int16_t Y = int16_t(y + r);
        uint16_t addr = row;
        uint8_t bit = uint8_t(0x80 >> s.shift);
        for (int16_t c = 0; c < w; ++c) {
            const uint8_t colour = lowNibble ? uint8_t(*pixel & 0x0F) : uint8_t(*pixel >> 4);
            if (*mask & maskBit) {
                const int16_t X = int16_t(x + c);
                bool draw = true;
                if (clip) {
                    if (X < clip[0] || X > clip[2] || Y < clip[1]) draw = false;
                    else if (Y > clip[3]) return;
                }
                if (draw) {
                    EGA_gc(8, bit);
                    EGA_rmw(addr, colour);
                }
            }
            if (lowNibble) ++pixel;
            lowNibble = !lowNibble;
            maskBit = uint8_t(maskBit >> 1);
            if (!maskBit) {
                maskBit = 0x80;
                ++mask;
            }
            bit = uint8_t(bit >> 1);
            if (!bit) {
                bit = 0x80;
                addr = uint16_t(addr + 1);
            }
        }
    }
}

}  // namespace

void EGA_hputsprite(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* pixels, uint8_t* mask) {
    // An empty rectangle draws nothing and touches no register.
    if (w < 1 || h < 1) return;
    int16_t clip[4];
    if (_isclip && _checkarea && !_checkarea(x, y, w, h, &clip[0], &clip[1], &clip[2], &clip[3]))
        walk(EGA_spritesetup(x, y, pixels, mask), x, y, w, h, clip);
    else
        walk(EGA_spritesetup(x, y, pixels, mask), x, y, w, h, nullptr);
    EGA_gc(5, 0);
    EGA_gc(8, 0xFF);
}
