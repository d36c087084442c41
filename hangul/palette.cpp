/*
 * Translates the 16 standard colours into the values the current colour depth needs, and reads or
 * sets VGA palette registers through the BIOS helpers. hsetallcolormap chooses by _hmaxcolor, so
 * it has to run after the mode's depth is known. The palette calls turn down an EGA and depths
 * they do not handle.
 */
#include "hangul/hangul.h"

#include "hangul/bios.h"

#include <cstring>

namespace {

// Lets values above 0x7FFF stand in a braced int16_t list, where they would otherwise be a
// narrowing error.
constexpr int16_t word(uint16_t v) { return int16_t(v); }

}  // namespace

int16_t _colormap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const int16_t _cmap_mono[16] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int16_t _cmap_std[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// The 16 EGA colours as 5-5-5 bits, levels 0, 10, 21, 31.
const int16_t _cmap_hc15[16] = {0x0000, 0x0015, 0x02A0, 0x02B5, 0x5400, 0x5415, 0x5540, 0x56B5,
                                0x294A, 0x295F, 0x2BEA, 0x2BFF, 0x7D4A, 0x7D5F, 0x7FEA, 0x7FFF};
// The same as 5-6-5 bits, green on the levels 0, 21, 42, 63.
const int16_t _cmap_hc16[16] = {word(0x0000), word(0x0015), word(0x0540), word(0x0555),
                                word(0xA800), word(0xA815), word(0xAAA0), word(0xAD55),
                                word(0x52AA), word(0x52BF), word(0x57EA), word(0x57FF),
                                word(0xFAAA), word(0xFABF), word(0xFFEA), word(0xFFFF)};
const int16_t _cmap_tc24[16] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16};

void hsetallcolormap() {
    const int16_t* map = nullptr;
    switch (_hmaxcolor) {
    case 1:
        map = _cmap_mono;
        break;
    case 15:
    case 255:
        map = _cmap_std;
        break;
    case 32767:
        map = _hmaxcolor24 == 0x00FFFFFF ? _cmap_tc24 : _cmap_hc15;
        break;
    // This is 65535 held in a signed 16-bit variable.
    case -1:
        map = _cmap_hc16;
        break;
    default:
        // An unlisted depth leaves the previous map in place.
        return;
    }
    std::memcpy(_colormap, map, sizeof _colormap);
}

int16_t hgetpalette(int16_t i) {
    if (_hmaxcolor != 15 || _isega || i < 0 || i > 15) return -1;
    // On a VGA this is the DAC register that shows colour i.
    return _biosgetpalette(uint8_t(i));
}

void hsetrgbpalette(int16_t i, rgbpalette_t* rgb) {
    if (_isega || i < 0) return;
    if (_hmaxcolor == 15) {
        // In 16-colour modes i is a DAC register, as returned by hgetpalette, not a colour number,
        // hence the limit of 63.
        if (i > 63) return;
    } else if (_hmaxcolor == 255) {
        if (i > 255) return;
    } else {
        return;
    }
    // The DAC keeps the six high bits of each component.
    _biossetdac(uint16_t(i), uint8_t(rgb->red >> 2), uint8_t(rgb->green >> 2), uint8_t(rgb->blue >> 2));
}
