// Palette fades: the 256 DAC colour registers are rewritten step by step
// through the DAC ports; the screen's contents are never touched.
#include "screenutil/fade.h"
#include "screenutil/screenutil.h"

#include "pc/pc.h"

namespace {

constexpr uint16_t DAC_READ_INDEX = 0x3C7;
constexpr uint16_t DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t DAC_DATA = 0x3C9;
constexpr uint8_t RETRACE_BIT = 0x08;
constexpr int16_t PASSES_PER_WAIT = 30;
constexpr uint8_t DAC_FULL = 63;

// A status register that never shows the retrace (no VGA behind the port)
// must not stop the program: after this many reads the wait gives up.
constexpr uint32_t RETRACE_READ_LIMIT = 1u << 22;

// v * i / rate, formed wide: with many steps the product outgrows 16 bits.
uint8_t scaled(uint8_t v, int32_t i, int32_t rate) {
    return uint8_t(int32_t(v) * i / rate);
}

uint8_t towhite(uint8_t v, int32_t i, int32_t rate) {
    return uint8_t(int32_t(v) + (int32_t(DAC_FULL) - int32_t(v)) * i / rate);
}

void writeEntry(uint8_t r, uint8_t g, uint8_t b) {
    pc::outp(DAC_DATA, r);
    pc::outp(DAC_DATA, g);
    pc::outp(DAC_DATA, b);
}

}  // namespace

uint8_t red[256];
uint8_t green[256];
uint8_t blue[256];
int16_t in_rate = 100;
int16_t out_rate = 100;
int16_t pass = PASSES_PER_WAIT;

void WaitVerticalRetrace() {
    if (pass != PASSES_PER_WAIT) {
        pass++;
        return;
    }
    pass = 0;
    uint16_t status = uint16_t(pc::peek(0x40, 0x63) + 6);
    uint32_t reads = 0;
    while ((pc::inp(status) & RETRACE_BIT) && ++reads < RETRACE_READ_LIMIT) {}
    while (!(pc::inp(status) & RETRACE_BIT) && ++reads < RETRACE_READ_LIMIT) {}
}

void Fade(uint8_t* r, uint8_t* g, uint8_t* b, char mode) {
    pc::outp(DAC_WRITE_INDEX, 0);
    if (mode == 1) {
        int32_t rate = in_rate;
        for (int32_t i = 0; i < rate; i++)
            for (int j = 0; j < 256; j++) {
                WaitVerticalRetrace();
                // The last step is the saved colours themselves: v x (rate - 1) / rate
                // would leave each one a step darker, and repeated fades grey the screen.
                if (i == rate - 1)
                    writeEntry(r[j], g[j], b[j]);
                else
                    writeEntry(scaled(r[j], i, rate), scaled(g[j], i, rate), scaled(b[j], i, rate));
            }
    } else if (mode == 0) {
        int32_t rate = out_rate;
        for (int32_t i = rate; i >= 1; i--)
            for (int j = 0; j < 256; j++) {
                WaitVerticalRetrace();
                writeEntry(scaled(r[j], i, rate), scaled(g[j], i, rate), scaled(b[j], i, rate));
            }
    }
}

void White(uint8_t* r, uint8_t* g, uint8_t* b, char mode) {
    pc::outp(DAC_WRITE_INDEX, 0);
    if (mode == 0) {
        int32_t rate = out_rate;
        if (rate < 1) return;   // no steps, and nothing to divide by
        for (int32_t i = 0; i <= rate; i++)
            for (int j = 0; j < 256; j++)
                writeEntry(towhite(r[j], i, rate), towhite(g[j], i, rate), towhite(b[j], i, rate));
    } else if (mode == 1) {
        int32_t rate = in_rate;
        for (int32_t i = rate; i >= 1; i--)
            for (int j = 0; j < 256; j++)
                writeEntry(towhite(r[j], i, rate), towhite(g[j], i, rate), towhite(b[j], i, rate));
    }
}

void LoadRGB(uint8_t* r, uint8_t* g, uint8_t* b) {
    pc::outp(DAC_READ_INDEX, 0);
    for (int j = 0; j < 256; j++) {
        r[j] = pc::inp(DAC_DATA);
        g[j] = pc::inp(DAC_DATA);
        b[j] = pc::inp(DAC_DATA);
    }
}

void SetRGB(uint8_t* r, uint8_t* g, uint8_t* b) {
    pc::outp(DAC_WRITE_INDEX, 0);
    for (int j = 0; j < 256; j++) writeEntry(r[j], g[j], b[j]);
}

void SetInRate(int16_t time) { in_rate = time; }
void SetOutRate(int16_t time) { out_rate = time; }

void Fade_Out() {
    LoadRGB(red, green, blue);
    Fade(red, green, blue, 0);
}

void Fade_In() { Fade(red, green, blue, 1); }
void White_Out() { White(red, green, blue, 0); }
void hite_In() { White(red, green, blue, 1); }
