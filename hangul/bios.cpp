/*
 * Funnels the INT 10h services through one helper, which loads AX to DX, leaves the other input
 * registers zero and hands back the registers after the call. The equipment word, CRT port and ROM
 * signature bypass it and are read straight from memory.
 */
#include "hangul/bios.h"

#include "pc/pc.h"

namespace {

pc::REGS call10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::REGS in{}, out{};
    in.x.ax = ax;
    in.x.bx = bx;
    in.x.cx = cx;
    in.x.dx = dx;
    out = in;
    pc::int86(0x10, &in, &out);
    return out;
}

}  // namespace

void _biossetmode(uint8_t mode) { call10(mode); }

void _biossetpage(uint8_t page) { call10(uint16_t(0x0500 | page)); }

uint8_t _biosgetmode() { return call10(0x0F00).h.al; }

uint8_t _biosgetpalette(uint8_t reg) { return call10(0x1007, reg).h.bh; }

void _biossetdac(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
    // CH carries green, CL blue and DH red: green 0x3F with blue 0x15 gives CX 0x3F15.
    call10(0x1010, reg, uint16_t(green << 8 | blue), uint16_t(red << 8));
}

egainfo_t _biosegainfo() {
    // If the call changes nothing, CL stays 0x0F and fails _detectega's test for below 0x0C.
    pc::REGS out = call10(0x1200, 0xFF10, 0x000F);
    return {out.h.bh, out.h.bl, out.h.cl};
}

displaycombination_t _biosdisplaycombination() {
    pc::REGS out = call10(0x1A00);
    return {out.h.al, out.h.bl};
}

uint16_t _biosequipment() { return pc::peek(0x0040, 0x0010); }

void _biossetequipment(uint16_t word) { pc::poke(0x0040, 0x0010, word); }

uint16_t _bioscrtport() { return pc::peek(0x0040, 0x0063); }

bool _biosz449() {
    static const uint8_t sig[4] = {0x5A, 0x34, 0x34, 0x39};
    for (uint16_t i = 0; i < 4; ++i)
        if (pc::peekb(0xC000, uint16_t(0x39 + i)) != sig[i]) return false;
    return true;
}
