// The Hercules card's 640 x 400 graphics mode, programmed port by port.
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t HGC_INDEX = 0x3B4;
constexpr uint16_t HGC_DATA = 0x3B5;
constexpr uint16_t HGC_MODE = 0x3B8;
constexpr uint16_t HGC_STATUS = 0x3BA;
constexpr uint16_t HGC_CONFIG = 0x3BF;
constexpr uint8_t HGC_RETRACE = 0x80;
constexpr uint8_t HGC_GRAPHICS = 0x02;
constexpr uint8_t HGC_DISPLAY_ON = 0x08;

// 40 character clocks of 16 pixels, 100 rows of 4 scan lines.
constexpr uint8_t HGC_CRTC[14] = {0x31, 0x28, 0x29, 0x08, 0x68, 0x02, 0x64,
                                   0x65, 0x02, 0x03, 0x02, 0x01, 0x00, 0x00};

// A card that stops toggling its status bit must not hang start-up; a frame
// lasts far fewer reads than this.
constexpr long RETRACE_POLL_LIMIT = 1L << 16;

void waitstatus(bool set) {
    for (long i = 0; i < RETRACE_POLL_LIMIT; ++i)
        if (((pc::inp(HGC_STATUS) & HGC_RETRACE) != 0) == set) return;
}

}  // namespace

void _sethgcgraphmode(int16_t page, uint8_t fill) {
    uint16_t seg;
    uint8_t base, config;
    if (page == 0) {
        seg = 0xB000, base = 0x00, config = 0x01;
    } else if (page == 1) {
        seg = 0xB800, base = 0x80, config = 0x03;
    } else {
        return;
    }

    pc::disable();
    pc::outp(HGC_CONFIG, config);
    pc::outp(HGC_MODE, uint8_t(base | HGC_GRAPHICS));
    for (uint8_t reg = 0; reg < 14; ++reg) {
        pc::outp(HGC_INDEX, reg);
        pc::outp(HGC_DATA, HGC_CRTC[reg]);
    }
    waitstatus(true);
    waitstatus(false);
    pc::outp(HGC_MODE, uint8_t(base | HGC_GRAPHICS | HGC_DISPLAY_ON));
    pc::enable();

    for (uint32_t off = 0; off < 0x8000; ++off) pc::pokeb(seg, uint16_t(off), fill);
}
