// Inner state of the EGA/VGA model, shared by its files.
#pragma once

#include "pc/machine.h"

#include <vector>

namespace pc::detail {

struct VgaState {
    uint8_t planes[4][0x10000];
    uint32_t latch = 0;            // byte k = the latch of plane k

    uint8_t gcIndex = 0;
    uint8_t gc[9] = {};
    uint8_t seqIndex = 0;
    uint8_t seq[5] = {};
    uint8_t crtcIndex = 0;
    uint8_t crtc[25] = {};
    uint8_t attrIndex = 0;
    bool attrData = false;         // the attribute flip-flop: next write is data
    uint8_t attr[21] = {};
    uint8_t misc = 0x63;
    uint8_t feature = 0;

    uint8_t dac[256][3] = {};
    uint8_t dacWrite = 0, dacRead = 0;
    uint8_t dacWriteStep = 0, dacReadStep = 0;
    uint8_t dacPending[3] = {};
    bool dacReading = false;
    uint8_t pelMask = 0xFF;

    // From the registers, kept ready for the memory path.
    uint8_t writeMode = 0, readMode = 0, rotate = 0, function = 0, readMap = 0;
    uint8_t mapMask = 0x0F;
    uint32_t setReset32 = 0, enable32 = 0, bitMask32 = 0xFFFFFFFF;

    bool ega = false;              // no read-back, no write mode 3, no DAC
    bool present = true;           // an EGA or VGA is in the machine
    uint8_t mode = 3;
    Display display = Display::Text;
    int width = 640, height = 400;
    uint16_t displayStart = 0;
    uint64_t framePeriod = PIT_HZ / 70;
    uint64_t retraceLength = PIT_HZ / 70 / 20;
    uint64_t generation = 1;
    std::vector<Access> record;
};
extern VgaState vs;

void recomputeDerived();
// Default EGA colour of a 6-bit palette value (rgbRGB), 6 bits a component.
void egaColour(uint8_t value, uint8_t out[3]);

}  // namespace pc::detail
