// Register writes and video memory access of the driver, all through the
// stand-in PC.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

void EGA_gc(uint8_t index, uint8_t value) { pc::outpw(EGA_GC_PORT, uint16_t(value << 8 | index)); }

void EGA_mapmask(uint8_t value) { pc::outpw(EGA_SEQ_PORT, uint16_t(value << 8 | EGA_SEQ_MAPMASK)); }

uint8_t EGA_read(uint16_t offset) { return pc::peekb(_dispseg, offset); }

void EGA_write(uint16_t offset, uint8_t value) { pc::pokeb(_dispseg, offset, value); }

void EGA_writew(uint16_t offset, uint16_t value) {
    pc::pokeb(_dispseg, offset, uint8_t(value));
    pc::pokeb(_dispseg, uint16_t(offset + 1), uint8_t(value >> 8));
}

void EGA_rmw(uint16_t offset, uint8_t value) {
    (void)pc::peekb(_dispseg, offset);
    pc::pokeb(_dispseg, offset, value);
}

uint16_t EGA_calcaddr(int16_t x, int16_t y) { return uint16_t(int32_t(y) * _bpsl + (x >> 3)); }
