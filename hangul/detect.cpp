// Which display adapter is present, found through the video BIOS, the video
// ROM signature and the Hercules status port. Changes nothing on the adapter.
#include "hangul/bios.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

uint8_t _detectresult = 0xFF;

namespace {

constexpr uint8_t NONE = 0xFF;
constexpr uint8_t MONO_TEXT_MODE = 7;

}  // namespace

// Present when the EGA information call changed its presets into valid
// answers (each compared as a signed byte).
bool _detectega(egainfo_t* info) {
    *info = _biosegainfo();
    return int8_t(info->cl) < 0x0C && int8_t(info->bh) <= 1 && int8_t(info->bl) <= 3;
}

// Switch settings 0, 1, 6 and 7 drive no enhanced colour display.
bool _egaswitch(uint8_t cl) { return cl == 0 || cl == 1 || cl == 6 || cl == 7; }

bool _detectvga() {
    displaycombination_t dc = _biosdisplaycombination();
    if (dc.al != 0x1A) return false;
    return dc.bl == 0x07 || dc.bl == 0x08 || dc.bl == 0x0B || dc.bl == 0x0C;
}

void _egatype(const egainfo_t& info) {
    if (info.bh == 1) {
        _detectresult = 5;
        return;
    }
    _detectresult = 4;
    if (_egaswitch(info.cl) || info.bl == 0) return;
    _detectresult = 3;
    if (_detectvga() || _biosz449()) _detectresult = 9;
}

void _detectcard() {
    egainfo_t info;
    if (_biosgetmode() != MONO_TEXT_MODE) {
        if (_detectega(&info)) _egatype(info);
        return;
    }
    if (_detectega(&info))
        _egatype(info);
    else if (_detecthgc())
        _detectresult = 7;
}

int16_t _detectgraph() {
    _detectresult = NONE;
    _detectcard();
    return int8_t(_detectresult);
}

int16_t _detecthgc() {
    constexpr uint16_t HGC_STATUS = 0x3BA;
    constexpr uint8_t RETRACE = 0x80;
    constexpr int16_t CHANGES_NEEDED = 10;
    uint8_t first = pc::inp(HGC_STATUS) & RETRACE;
    int16_t changes = 0;
    for (int32_t i = 0; i < 32768; ++i) {
        if ((pc::inp(HGC_STATUS) & RETRACE) != first && ++changes > CHANGES_NEEDED) return 1;
    }
    return 0;
}
