// Register writes and video memory access of the driver, all through the
// stand-in PC.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

void EGA_gc(uint8_t index, uint8_t value) { pc::outpw(EGA_GC_PORT, uint16_t(value << 8 | index)); }

void EGA_mapmask(uint8_t value) { pc::outpw(EGA_SEQ_PORT, uint16_t(value << 8 | EGA_SEQ_MAPMASK)); }

namespace {

// Video memory runs from A000:0000 to A000:FFFF, and the driver touches
// nothing else. A page that starts inside it (page 1 of 640 x 350 at A800h)
// reaches only to its end: an offset past that wraps to the page's start, so
// that a pixel off the screen never lands in the memory beyond (B000h). A
// page of 64 KB wraps as the segment does.
inline uint16_t EGA_videooffset(uint16_t offset) {
    uint16_t start = uint16_t((_dispseg & 0x0FFF) << 4);
    if (start == 0) return offset;
    uint16_t span = uint16_t(0x10000 - start);
    return uint16_t(start + (offset < span ? offset : offset % span));
}

}  // namespace

uint8_t EGA_read(uint16_t offset) { return pc::peekVideo(EGA_videooffset(offset)); }

void EGA_write(uint16_t offset, uint8_t value) { pc::pokeVideo(EGA_videooffset(offset), value); }

void EGA_writew(uint16_t offset, uint16_t value) {
    EGA_write(offset, uint8_t(value));
    EGA_write(uint16_t(offset + 1), uint8_t(value >> 8));
}

void EGA_rmw(uint16_t offset, uint8_t value) {
    (void)EGA_read(offset);
    EGA_write(offset, value);
}

uint16_t EGA_calcaddr(int16_t x, int16_t y) { return uint16_t(int32_t(y) * _bpsl + (x >> 3)); }
