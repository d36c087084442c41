// Stand-ins for driver routines that are still being written: each does
// nothing, so that everything links. A definition is removed from here when
// its real one lands.
#include "hangul/ega/ega.h"

// Scrolling.
void EGA_hbackscroll(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void EGA_hscroll(int16_t, int16_t, int16_t, int16_t, int16_t) {}

// Masked sprites.
void EGA_hputsprite(int16_t, int16_t, int16_t, int16_t, uint8_t*, uint8_t*) {}
