// The planar display driver: device 2 of the screen library's dispatch. Its
// routines draw into the video memory of the EGA/VGA 16-colour modes by
// programming the graphics controller and the sequencer, start from the
// register resting state and leave it on every path:
//   GC 0 = 0, GC 1 = 0, GC 3 = 0, GC 4 = 0, GC 5 = 0, GC 8 = 0xFF, Map Mask = 0x0F.
// Coordinates are absolute screen pixels.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- registers and memory

constexpr uint16_t EGA_GC_PORT = 0x3CE;   // graphics controller index (data at +1)
constexpr uint16_t EGA_SEQ_PORT = 0x3C4;  // sequencer index (data at +1)
constexpr uint8_t EGA_SEQ_MAPMASK = 2;

// GC index := value, one 16-bit write.
void EGA_gc(uint8_t index, uint8_t value);
// Map Mask := value, one 16-bit write to the sequencer.
void EGA_mapmask(uint8_t value);
// Video memory of the page drawn on (segment _dispseg).
uint8_t EGA_read(uint16_t offset);
void EGA_write(uint16_t offset, uint8_t value);
// A word store: the low byte at offset, the high byte at offset + 1.
void EGA_writew(uint16_t offset, uint16_t value);
// Read-modify-write: the read loads the latches, then value is written.
void EGA_rmw(uint16_t offset, uint8_t value);

// Offset of the byte that holds pixel (x, y): y * _bpsl + (x >> 3), 16-bit.
// The row step is _bpsl.
uint16_t EGA_calcaddr(int16_t x, int16_t y);

// ---------------------------------------------------------------- device 2 routines

void EGA_hbackscroll(int16_t x, int16_t y, int16_t w, int16_t h, int16_t n);
void EGA_hclrscr(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color);
void EGA_hgetimage(int16_t x, int16_t y, int16_t w, int16_t h, void* body);
int16_t EGA_hgetpixel(int16_t x, int16_t y);
void EGA_hhline(int16_t x, int16_t y, int16_t len, int16_t color);
void EGA_hloadregs();
void EGA_hputfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                      int16_t ymag);
void EGA_hputfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                       int16_t ymag);
void EGA_hputfont12x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                       int16_t ymag);
void EGA_hputfont24x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                       int16_t ymag);
void EGA_hputfont8nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                        int16_t ymag);
void EGA_hputfont16nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                         int16_t ymag);
void EGA_hputimage(int16_t x, int16_t y, int16_t w, int16_t h, void* body);
void EGA_hputORfont8x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                        int16_t ymag);
void EGA_hputORfont16x16(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                         int16_t ymag);
void EGA_hputORfont12x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                         int16_t ymag);
void EGA_hputORfont24x24(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                         int16_t ymag);
void EGA_hputORfont8nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                          int16_t ymag);
void EGA_hputORfont16nx16m(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                           int16_t ymag);
void EGA_hputpixel(int16_t x, int16_t y, int16_t color);
void EGA_hputsprite(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* pixels, uint8_t* mask);
void EGA_hsaveregs();
void EGA_hscroll(int16_t x, int16_t y, int16_t w, int16_t h, int16_t n);
void EGA_hvline(int16_t x, int16_t y, int16_t len, int16_t color);

// ---------------------------------------------------------------- register save area

extern uint8_t _EGA_MMR;            // saved Map Mask
extern uint8_t _EGA_GCR[9];         // saved GC 0..8
extern const uint8_t _EGA_DEFREGS[10];  // Map Mask, then GC 0..8

// ---------------------------------------------------------------- link routines
// Each stores its routine into device slot 2 of its dispatch record.

void LINK_EGA_hbackscroll();
void LINK_EGA_hclrscr();
void LINK_EGA_hgetimage();
void LINK_EGA_hgetpixel();
void LINK_EGA_hhline();
void LINK_EGA_hloadregs();
void LINK_EGA_hputfont8x16();
void LINK_EGA_hputfont16x16();
void LINK_EGA_hputfont12x24();
void LINK_EGA_hputfont24x24();
void LINK_EGA_hputfont8nx16m();
void LINK_EGA_hputfont16nx16m();
void LINK_EGA_hputimage();
void LINK_EGA_hputORfont8x16();
void LINK_EGA_hputORfont16x16();
void LINK_EGA_hputORfont12x24();
void LINK_EGA_hputORfont24x24();
void LINK_EGA_hputORfont8nx16m();
void LINK_EGA_hputORfont16nx16m();
void LINK_EGA_hputpixel();
void LINK_EGA_hputsprite();
void LINK_EGA_hsaveregs();
void LINK_EGA_hscroll();
void LINK_EGA_hvline();
// All 24, in the alphabetical order of the operation names.
void LINK_EGA_all();

// ---------------------------------------------------------------- far memory

// n bytes front to back: n / 2 words, then the odd byte.
void farmemcpy(void* dst, const void* src, uint16_t n);
// ORs n bytes of src into dst: word by word, then the odd byte.
void farmemadd(void* dst, const void* src, uint16_t n);
