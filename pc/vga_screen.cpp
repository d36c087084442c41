// What the monitor shows: the shown page of video memory turned into colour
// indices and, through the attribute palette and the DAC, into RGB.
#include "pc/vga_state.h"

namespace pc::detail {

namespace {

// spread[b]: byte i holds bit 7 - i of b (pixel i of a screen byte).
struct Spread {
    uint64_t v[256];
    // Built at compile time. For 81h, the first and last pixel, the entry is 0100000000000001h.
    constexpr Spread() : v() {
        for (int b = 0; b < 256; ++b) {
            uint64_t s = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) s |= uint64_t(1) << (8 * i);
            v[b] = s;
        }
    }
};
constexpr Spread spread;

// Widens 6 bits to 8 by repeating the top two below, so that the ends stay exact: 0 gives 0, 42
// gives 170 and 63 gives 255. The result is red, green, blue from the high byte down.
inline uint32_t expand6(const uint8_t* c) {
    auto e = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)) & 0xFF; };
    return e(c[0]) << 16 | e(c[1]) << 8 | e(c[2]);
}

// The mask applies to the index and not to the colour, so clearing its bits folds entries
// together.
uint32_t dacRgb(uint8_t index) { return expand6(vs.dac[index & vs.pelMask]); }

// RGB of the 16 attribute colours.
void attributeColours(uint32_t out[16]) {
    for (int c = 0; c < 16; ++c) {
        // Register 12h switches planes off for display: with mask 1, colour 3 is shown as colour
        // 1.
        uint8_t p = vs.attr[c & (vs.attr[0x12] & 0x0F)];
        if (vs.ega) {
            uint8_t rgb[3];
            egaColour(p, rgb);
            out[c] = expand6(rgb);
            continue;
        }
        uint8_t select = vs.attr[0x14];
        // Bit 7 of register 10h decides how much of the DAC index the select register supplies.
        // With p = 38h and select = 05h, the index is 58h if the bit is set and 78h if not.
        uint8_t index = (vs.attr[0x10] & 0x80) ? uint8_t((select & 0x0F) << 4 | (p & 0x0F))
                                               : uint8_t((select & 0x0C) << 4 | (p & 0x3F));
        out[c] = dacRgb(index);
    }
}

// Bit 7 is the leftmost pixel: x = 10 is bit 5 of the second byte. The offset wraps within the 64
// KB of a plane.
uint8_t planarPixel(int x, int y) {
    uint16_t off = uint16_t(vs.displayStart + y * 80 + (x >> 3));
    int bit = 7 - (x & 7);
    return uint8_t(((vs.planes[0][off] >> bit) & 1) | ((vs.planes[1][off] >> bit) & 1) << 1 |
                   ((vs.planes[2][off] >> bit) & 1) << 2 | ((vs.planes[3][off] >> bit) & 1) << 3);
}

// Graphics are shown when bits 1 and 3 are both set; page is filled in either way.
bool hercGraphicsShown(uint16_t& page) {
    uint8_t m = hercModeControl();
    page = (m & 0x80) ? 0x8000 : 0;
    return (m & 0x0A) == 0x0A;
}

// No font is drawn: a character appears as a block inside its cell. At 80 columns, x = 100, y = 40
// is column 12 of row 2, so its cell lies 2 * 172 = 344 bytes into the page.
uint8_t textPixel(int x, int y) {
    int columns = bdaWord(0x4A) == 40 ? 40 : 80;
    int cellWidth = 640 / columns;
    int cx = x / cellWidth, cy = y / 16;
    if (cy >= 25) return 0;
    bool mono = vs.mode == 7 || !vs.present;
    uint16_t base = uint16_t((mono ? 0x0000 : 0x8000) + bdaWord(0x4E));
    uint16_t at = uint16_t(base + 2 * (cy * columns + cx));
    uint8_t ch = textRam()[at], a = textRam()[uint16_t(at + 1)];
    // Scales the position to a cell 8 wide, so that the block has the same shape at 40 columns,
    // where cells are 16 pixels wide.
    int px = (x % cellWidth) * 8 / cellWidth, py = y % 16;
    bool ink = ch != 0 && ch != 0x20 && ch != 0xFF && px >= 1 && px <= 6 && py >= 4 && py <= 11;
    // The background uses three bits; bit 7 of the attribute is left out.
    return ink ? a & 0x0F : (a >> 4) & 0x07;
}

}  // namespace

}  // namespace pc::detail

namespace pc {

using namespace detail;

int Vga::width() const { return 640; }

int Vga::height() const { return vs.height; }

bool Vga::graphics() const { return vs.display != Display::Text; }

// A colour index and not a colour: up to 255 in mode 13h, below 16 elsewhere. Points outside the
// picture give 0.
uint8_t Vga::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= 640 || y >= vs.height) return 0;
    switch (vs.display) {
    case Display::Planar:
        return planarPixel(x, y);
    case Display::Mode13: {
        // Each pixel covers 2 by 2 on the monitor: x = 101, y = 51 is byte 25 * 320 + 50 = 8050,
        // found in plane 2 at 2012.
        uint16_t o = uint16_t((y / 2) * 320 + x / 2);
        return vs.planes[o & 3][o >> 2];
    }
    case Display::Cga2: {
        uint16_t o = uint16_t(0x8000 + 0x2000 * ((y / 2) & 1) + 80 * (y / 4) + (x >> 3));
        return (textRam()[o] >> (7 - (x & 7))) & 1 ? 15 : 0;
    }
    case Display::Hercules: {
        uint16_t page;
        if (!hercGraphicsShown(page)) return 0;
        // Four interleaved banks: y = 5 is the second row of bank 1, at 2000h + 80.
        uint16_t o = uint16_t(page + 0x2000 * (y & 3) + 80 * (y >> 2) + (x >> 3));
        return (textRam()[o] >> (7 - (x & 7))) & 1 ? 15 : 0;
    }
    default:
        return textPixel(x, y);
    }
}

uint32_t Vga::rgb(int x, int y) const {
    uint8_t c = pixel(x, y);
    if (vs.display == Display::Mode13) return dacRgb(c);
    if (vs.display == Display::Hercules || !vs.present) return c ? 0xE0E0E0 : 0;
    uint32_t colours[16];
    attributeColours(colours);
    return colours[c & 15];
}

// out must have room for 640 * height() values, stored row by row from the top.
void Vga::frame(uint32_t* out) const {
    if (vs.display == Display::Planar) {
        uint32_t colours[16];
        attributeColours(colours);
        for (int y = 0; y < vs.height; ++y) {
            uint16_t off = uint16_t(vs.displayStart + y * 80);
            uint32_t* row = out + y * 640;
            for (int xb = 0; xb < 80; ++xb, off = uint16_t(off + 1)) {
                // Each byte of idx collects the four plane bits of one pixel, so eight pixels are
                // found at once. The shifts by at most 3 cannot spill into the next byte.
                uint64_t idx = spread.v[vs.planes[0][off]] | spread.v[vs.planes[1][off]] << 1 |
                               spread.v[vs.planes[2][off]] << 2 | spread.v[vs.planes[3][off]] << 3;
                uint32_t* p = row + xb * 8;
                for (int i = 0; i < 8; ++i) p[i] = colours[(idx >> (8 * i)) & 0x0F];
            }
        }
        return;
    }
    // The colours of rgb(), worked out once for the frame.
    bool dac = vs.display == Display::Mode13;
    bool mono = vs.display == Display::Hercules || !vs.present;
    uint32_t colours[16] = {};
    // Once for the frame, where rgb() does it again for each pixel.
    if (!dac && !mono) attributeColours(colours);
    for (int y = 0; y < vs.height; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t c = pixel(x, y);
            out[y * 640 + x] = dac ? dacRgb(c) : mono ? (c ? 0xE0E0E0 : 0) : colours[c & 15];
        }
}

}  // namespace pc
