// Register save and restore around foreign drawing code. Only a VGA can
// read its registers back; on a plain EGA both routines leave the ports
// alone.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

uint8_t _EGA_MMR = 0;
uint8_t _EGA_GCR[9] = {};
// The resting state plus the Colour Compare, Miscellaneous and Colour
// Don't Care values the BIOS sets for the 16-colour modes.
const uint8_t _EGA_DEFREGS[10] = {0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};

void EGA_hsaveregs() {
    if (_isega) return;
    pc::outp(EGA_SEQ_PORT, EGA_SEQ_MAPMASK);
    _EGA_MMR = pc::inp(EGA_SEQ_PORT + 1);
    for (int i = 8; i >= 0; --i) {
        pc::outp(EGA_GC_PORT, uint8_t(i));
        _EGA_GCR[i] = pc::inp(EGA_GC_PORT + 1);
    }
    EGA_mapmask(_EGA_DEFREGS[0]);
    for (int i = 8; i >= 0; --i) EGA_gc(uint8_t(i), _EGA_DEFREGS[1 + i]);
}

void EGA_hloadregs() {
    if (_isega) return;
    EGA_mapmask(_EGA_MMR);
    for (int i = 8; i >= 0; --i) EGA_gc(uint8_t(i), _EGA_GCR[i]);
}
