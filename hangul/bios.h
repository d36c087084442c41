// The video BIOS services and BIOS memory places the screen library uses,
// all through the stand-in PC's INT 10h and memory access.
#pragma once

#include <cstdint>

// INT 10h AH=00h: set video mode.
void _biossetmode(uint8_t mode);
// INT 10h AH=05h: select display page.
void _biossetpage(uint8_t page);
// INT 10h AH=0Fh: the BIOS mode in use.
uint8_t _biosgetmode();
// INT 10h AX=1007h: palette register reg (0-15); the DAC register showing it.
uint8_t _biosgetpalette(uint8_t reg);
// INT 10h AX=1010h: DAC register reg := red, green, blue (0-63 each).
void _biossetdac(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);

// INT 10h AX=1200h BL=10h with BH preset to FFh and CL to 0Fh: what the call
// leaves in BH (monitor), BL (memory) and CL (switch setting).
struct egainfo_t {
    uint8_t bh;
    uint8_t bl;
    uint8_t cl;
};
egainfo_t _biosegainfo();

// INT 10h AX=1A00h: AL and BL as the call returns them.
struct displaycombination_t {
    uint8_t al;
    uint8_t bl;
};
displaycombination_t _biosdisplaycombination();

// 0040:0010, the equipment word.
uint16_t _biosequipment();
void _biossetequipment(uint16_t word);
// 0040:0063, the CRT controller's base port.
uint16_t _bioscrtport();
// C000:0039: whether the video ROM carries the text Z449.
bool _biosz449();
