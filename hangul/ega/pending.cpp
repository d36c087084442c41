// Stand-ins for driver routines that are still being written: each does
// nothing, so that everything links. A definition is removed from here when
// its real one lands.
#include "hangul/ega/ega.h"

// Scrolling.
void EGA_hbackscroll(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void EGA_hscroll(int16_t, int16_t, int16_t, int16_t, int16_t) {}

// Glyph writers, replace mode.
void EGA_hputfont8nx16m(int16_t, int16_t, uint8_t*, int16_t, int16_t, int16_t, int16_t) {}
void EGA_hputfont16nx16m(int16_t, int16_t, uint8_t*, int16_t, int16_t, int16_t, int16_t) {}

// Glyph writers, OR mode.
void EGA_hputORfont8nx16m(int16_t, int16_t, uint8_t*, int16_t, int16_t, int16_t, int16_t) {}
void EGA_hputORfont16nx16m(int16_t, int16_t, uint8_t*, int16_t, int16_t, int16_t, int16_t) {}

// Masked sprites.
void EGA_hputsprite(int16_t, int16_t, int16_t, int16_t, uint8_t*, uint8_t*) {}
