// Video mode sets as the video BIOS does them: the registers of each mode,
// its palette and DAC, cleared memory, and the BIOS data area's video bytes.
#include "pc/vga_state.h"

#include <cstring>

namespace pc::detail {

namespace {

// What vgaSetMode() needs to know of a mode. It decides the registers, the memory to clear, the
// frame rate and the BIOS data.
struct ModeInfo {
    Display display;
    int height;        // of the picture the monitor shows
    int columns;       // text columns (BIOS data area)
    bool mono;         // CRT controller at 3B4h
    bool lines480;     // 60 frames a second on a VGA
};

// For an unknown mode it returns false and leaves info unset, so the result must be tested before
// info is used.
bool modeInfo(uint8_t mode, ModeInfo& info) {
    switch (mode) {
    case 0x00: case 0x01: info = {Display::Text, 400, 40, false, false}; return true;
    case 0x02: case 0x03: info = {Display::Text, 400, 80, false, false}; return true;
    case 0x04: case 0x05: info = {Display::Cga2, 400, 40, false, false}; return true;
    case 0x06: info = {Display::Cga2, 400, 80, false, false}; return true;
    case 0x07: info = {Display::Text, 400, 80, true, false}; return true;
    case 0x0D: info = {Display::Planar, 200, 40, false, false}; return true;
    case 0x0E: info = {Display::Planar, 200, 80, false, false}; return true;
    case 0x0F: info = {Display::Planar, 350, 80, true, false}; return true;
    case 0x10: info = {Display::Planar, 350, 80, false, false}; return true;
    case 0x11: info = {Display::Planar, 480, 80, false, true}; return true;
    case 0x12: info = {Display::Planar, 480, 80, false, true}; return true;
    case 0x13: info = {Display::Mode13, 400, 40, false, false}; return true;
    default: return false;
    }
}

// Whether the configured adapter's BIOS accepts the mode. It is asked before modeInfo(), so that a
// refused mode changes nothing.
bool modeServed(uint8_t mode) {
    const Config& c = config();
    switch (c.adapter) {
    case Adapter::VGA:
        return mode <= 0x07 || (mode >= 0x0D && mode <= 0x13);
    case Adapter::EGA:
        if (c.egaMono) return mode == 0x07 || mode == 0x0F;
        return mode <= 0x06 || mode == 0x0D || mode == 0x0E || mode == 0x10;
    case Adapter::CGA:
        return mode <= 0x06;
    default:
        return mode == 0x07;   // MDA and Hercules: the monochrome BIOS
    }
}

// Entry 6 is 14h, brown instead of the dark yellow that 06h would give. Entries 8 to 15 add the
// three weak bits to colours 0 to 7.
const uint8_t defaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The first 64 entries get the colour that their own number has as an EGA palette value, so
// palette registers lead to the same colours on both adapters. Mode 13h replaces them, as its
// pixels index the DAC directly; the other modes leave entries 64 to 255 as they are.
void loadDefaultDac(bool mode13) {
    for (int i = 0; i < 64; ++i) egaColour(uint8_t(i), vs.dac[i]);
    if (!mode13) return;
    // 16 CGA colours, 16 greys, then ramps of hues.
    for (int i = 0; i < 16; ++i) egaColour(defaultPalette[i], vs.dac[i]);
    // Sixteen even steps from 0 to 63: entry 17 gets 63 / 15 = 4.
    for (int i = 0; i < 16; ++i) vs.dac[16 + i][0] = vs.dac[16 + i][1] = vs.dac[16 + i][2] = uint8_t(i * 63 / 15);
    for (int i = 32; i < 256; ++i) {
        // Each level is a circle of 24 hues, 6 darker than the one before. Level 9 is the last,
        // with v = 9 and room for just 8 hues, so v stays positive.
        int hue = (i - 32) % 24, level = (i - 32) / 24;
        int v = 63 - level * 6;
        // How far the hue has moved through its group of four, as a part of v. Entry 37 has hue 5
        // and v = 63, so rise is 15 and case 1 gives 48, 63, 0.
        int rise = hue % 4 * v / 4;
        uint8_t* c = vs.dac[i];
        switch (hue / 4) {
        case 0: c[0] = uint8_t(v); c[1] = uint8_t(rise); c[2] = 0; break;
        case 1: c[0] = uint8_t(v - rise); c[1] = uint8_t(v); c[2] = 0; break;
        case 2: c[0] = 0; c[1] = uint8_t(v); c[2] = uint8_t(rise); break;
        case 3: c[0] = 0; c[1] = uint8_t(v - rise); c[2] = uint8_t(v); break;
        case 4: c[0] = uint8_t(rise); c[1] = 0; c[2] = uint8_t(v); break;
        default: c[0] = uint8_t(v); c[1] = 0; c[2] = uint8_t(v - rise); break;
        }
    }
}

// Sets the registers directly and not through the ports, so the derived fields must be worked out
// at the end. A program finds the same start after each mode set, whatever it left behind.
void setRegisters(uint8_t mode, const ModeInfo& info) {
    std::memset(vs.gc, 0, sizeof vs.gc);
    std::memset(vs.crtc, 0, sizeof vs.crtc);
    vs.gcIndex = vs.seqIndex = vs.crtcIndex = 0;
    vs.seq[0] = 0x03;
    vs.seq[1] = 0x01;
    vs.seq[3] = 0x00;
    vs.gc[7] = 0x0F;
    // The bit mask lets all eight bits through; at zero, writes in modes 0, 2 and 3 would just put
    // the latches back.
    vs.gc[8] = 0xFF;
    switch (info.display) {
    case Display::Planar:
        vs.seq[2] = 0x0F;
        vs.seq[4] = 0x06;
        vs.gc[6] = 0x05;                  // graphics, A000h for 64 KB
        // Two colours: plane 0 alone takes part in colour compare.
        if (mode == 0x11) vs.gc[7] = 0x01;
        break;
    case Display::Mode13:
        vs.seq[2] = 0x0F;
        vs.seq[4] = 0x0E;
        vs.gc[5] = 0x40;
        vs.gc[6] = 0x05;
        break;
    case Display::Cga2:
        vs.seq[2] = mode == 0x06 ? 0x01 : 0x03;
        vs.seq[4] = 0x02;
        vs.gc[5] = mode == 0x06 ? 0x00 : 0x30;
        vs.gc[6] = 0x0D;
        vs.gc[7] = 0x00;
        break;
    default:
        vs.seq[2] = 0x03;
        vs.seq[4] = 0x02;
        vs.gc[5] = 0x10;
        vs.gc[6] = info.mono ? 0x0A : 0x0E;
        vs.gc[7] = 0x00;
        break;
    }
    // Bit 0 is clear for the monochrome modes, which moves the CRT controller ports to 3Bxh as
    // colourAddressing() expects.
    vs.misc = info.mono ? 0x62 : (info.lines480 ? 0xE3 : 0x63);
    vs.attrIndex = 0x20;
    // The next write to 3C0h is an index again, even if the program stopped between index and
    // data.
    vs.attrData = false;
    for (int i = 0; i < 16; ++i) vs.attr[i] = defaultPalette[i];
    if (mode == 0x11) {
        vs.attr[0] = 0x00;
        // Any colour other than 0 is white, and register 12h below leaves plane 0 alone to decide
        // between the two.
        for (int i = 1; i < 16; ++i) vs.attr[i] = 0x3F;
    }
    bool graphics = info.display != Display::Text;
    vs.attr[0x10] = graphics ? (info.display == Display::Mode13 ? 0x41 : 0x01) : (info.mono ? 0x0E : 0x0C);
    vs.attr[0x11] = 0;
    vs.attr[0x12] = mode == 0x11 ? 0x01 : 0x0F;
    vs.attr[0x13] = graphics ? 0 : 0x08;
    vs.attr[0x14] = 0;
    vs.latch = 0;
    vs.pelMask = 0xFF;
    vs.dacWrite = vs.dacRead = 0;
    vs.dacWriteStep = vs.dacReadStep = 0;
    vs.dacReading = false;
    vs.displayStart = 0;
    // After the last change to gc and seq, or the memory path would still work with the masks of
    // the old mode.
    recomputeDerived();
    // The EGA has no DAC: attributeColours() gets its colours straight from egaColour().
    if (!vs.ega) loadDefaultDac(info.display == Display::Mode13);
}

// Planar modes and mode 13h live in the planes; CGA and text modes live in textRam(), monochrome
// text at its start and the rest from 8000h.
void clearMemory(const ModeInfo& info) {
    uint8_t* text = textRam();
    switch (info.display) {
    case Display::Planar:
    case Display::Mode13:
        std::memset(vs.planes, 0, sizeof vs.planes);
        break;
    case Display::Cga2:
        std::memset(text + 0x8000, 0, 0x4000);
        break;
    default: {
        // Blanks in grey on black: the first cell, then copies of what is done.
        uint8_t* at = text + (info.mono ? 0x0000 : 0x8000);
        at[0] = 0x20;
        at[1] = 0x07;
        // Doubles the finished part each time: 2, 4, 8 bytes and so on until 8000h are filled.
        // Source and target never overlap, as memcpy() requires.
        for (size_t done = 2; done < 0x8000; done *= 2) std::memcpy(at + done, at, done);
        break;
    }
    }
}

}  // namespace

// A mode that the adapter does not serve returns before anything is changed. With clear false the
// memory keeps its contents, and bit 7 of BIOS data byte 87h records that.
void vgaSetMode(uint8_t mode, bool clear) {
    ModeInfo info;
    if (!modeServed(mode) || !modeInfo(mode, info)) return;
    const Config& c = config();
    vs.mode = mode;
    vs.display = info.display;
    if (c.adapter == Adapter::Hercules || c.adapter == Adapter::MDA) {
        vs.display = Display::Text;
    }
    vs.height = info.height;
    if (c.adapter == Adapter::VGA) {
        vs.framePeriod = info.lines480 ? PIT_HZ / 60 : PIT_HZ / 70;
    } else if (c.adapter == Adapter::Hercules || c.adapter == Adapter::MDA) {
        vs.framePeriod = PIT_HZ / 50;
    } else {
        vs.framePeriod = PIT_HZ / 60;
    }
    // A twentieth of the frame, so it must be set after framePeriod.
    vs.retraceLength = vs.framePeriod / 20;
    // Without an EGA or VGA there are no such registers; the timing and the BIOS data below still
    // apply.
    if (vs.present) setRegisters(mode, info);
    if (clear) clearMemory(info);
    if (c.adapter == Adapter::Hercules) hercSetTextMode();

    uint8_t* b = bda();
    b[0x49] = mode;
    setBdaWord(0x4A, uint16_t(info.columns));
    // Text of 80 columns needs 4000 bytes and gets 1000h, 40 columns need 2000 and get 800h. Zero
    // means that the mode has a single page, which vgaSetPage() relies on.
    uint16_t pageSize = info.display == Display::Text ? uint16_t(info.columns * 25 * 2 <= 0x800 ? 0x800 : 0x1000)
                        : info.display == Display::Planar && info.height == 350 ? 0x8000
                        : info.display == Display::Planar && info.height == 200 ? uint16_t(info.columns == 40 ? 0x2000 : 0x4000)
                        : 0;
    setBdaWord(0x4C, pageSize);
    setBdaWord(0x4E, 0);
    for (int p = 0; p < 8; ++p) setBdaWord(uint16_t(0x50 + 2 * p), 0);
    setBdaWord(0x60, info.mono ? 0x0B0C : 0x0607);
    b[0x62] = 0;
    setBdaWord(0x63, info.mono ? 0x3B4 : 0x3D4);
    if (vs.present) {
        b[0x84] = 24;
        setBdaWord(0x85, info.display == Display::Text ? 16 : (info.height == 350 ? 14 : 16));
        b[0x87] = uint8_t((b[0x87] & 0x7F) | (clear ? 0 : 0x80));
    }
    ++vs.generation;
}

// A page beyond those of the mode is ignored. Planar modes have as many as fit in 64 KB: page size
// 2000h gives 8, 4000h gives 4 and 8000h gives 2.
void vgaSetPage(uint8_t page) {
    uint16_t size = bdaWord(0x4C);
    int pages = 1;
    if (vs.display == Display::Text && vs.mode != 7) pages = 8;
    else if (vs.display == Display::Planar && size != 0) pages = int(0x10000 / size);
    if (page >= pages) return;
    bda()[0x62] = page;
    uint16_t start = uint16_t(page * size);
    // textPixel() finds the shown text page through this word, while planar modes use
    // displayStart.
    setBdaWord(0x4E, start);
    if (vs.display == Display::Planar) vs.displayStart = start;
    ++vs.generation;
}

// The adapter flags must be set before the mode, as vgaSetMode() looks at them. The mode functions
// read config() and not the argument, so both must describe the same machine.
void resetVga(const Config& config) {
    vs.ega = config.adapter == Adapter::EGA;
    vs.present = config.adapter == Adapter::EGA || config.adapter == Adapter::VGA;
    watching = false;
    vs.record.clear();
    vs.record.shrink_to_fit();
    vs.generation = 1;
    std::memset(vs.dac, 0, sizeof vs.dac);
    std::memset(vs.attr, 0, sizeof vs.attr);
    vs.mode = 0xFF;
    uint8_t mode = config.biosMode;
    ModeInfo info;
    // If the configured start mode cannot be used, the adapter gets its plain text mode, 07h or
    // 03h, which modeServed() accepts.
    if (!modeServed(mode) || !modeInfo(mode, info)) {
        bool mono = config.adapter == Adapter::MDA || config.adapter == Adapter::Hercules ||
                    (config.adapter == Adapter::EGA && config.egaMono);
        mode = mono ? 0x07 : 0x03;
    }
    vgaSetMode(mode, true);
    // The start mode may be a text mode, whose clearing does not touch the planes.
    std::memset(vs.planes, 0, sizeof vs.planes);
    // Has to follow the mode set, which changes this byte as well.
    bda()[0x87] = 0x60;
    bda()[0x88] = vs.present ? uint8_t(config.adapter == Adapter::EGA ? config.egaSwitches : 0x09) : 0;
}

}  // namespace pc::detail
