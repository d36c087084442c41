// Start-up in a video mode, the mode switch and its undoing, and closing.
#include "hangul/bios.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

// Indexed by mode number minus 1, so the order of the rows is fixed.
const modetbl_t _modetbl[6] = {
    {80, 640, 400, 1},     // 1 Hercules graphics
    {80, 640, 350, 15},    // 2 EGA/VGA, BIOS mode 10h
    {80, 640, 480, 15},    // 3 VGA, BIOS mode 12h
    {320, 320, 200, 255},  // 4 BIOS mode 13h
    {80, 640, 400, 15},    // 5 not served
    {80, 640, 200, 1},     // 6 BIOS mode 06h
};

// When 0, the application sets and restores the video mode itself: start-up just records the
// display segment and closing just clears _isgraphmode.
int16_t _allowmodesetting = 1;
int16_t _page = 0;
int16_t _homepx = 0;
int16_t _homepy = 0;

int16_t _hanmode = 0;
int16_t _bpsl = 0;
int16_t _pxwidth = 0;
int16_t _pyheight = 0;
int16_t _pxmax = 0;
int16_t _pymax = 0;
int16_t _hmaxcolor = 0;
int32_t _hmaxcolor24 = 0;
uint16_t _dispseg = 0;
int16_t _isega = 0;
int16_t _isgraphmode = 0;
int16_t _crtmode = 0;
uint16_t _lastSCW = 0;
int16_t _errorcode = 0;
int16_t _atexitinstalled = 0;
hanfont_t _defhanfont = nullptr;
engfont_t _defengfont = nullptr;

void _nullmodefunc() {}
void (*hsetgraphmode)() = _nullmodefunc;
void (*hrestorecrtmode)() = _nullmodefunc;
// Called with 0 before the mode is restored and with 1 afterwards.
void (*_hookclosehan)(int16_t) = nullptr;
// When set, this replaces the normal restoring in closehan. initstdhan clears it.
void (*_BGIclosehan)() = nullptr;

namespace {

constexpr int16_t ERR_BADMODE = -21;
constexpr int16_t ERR_NOADAPTER = -11;

// The mask clears bits 4 and 5 of the equipment word, which hold the initial video mode; 0x0020
// then selects 80-column colour.
constexpr uint16_t EQUIPMENT_VIDEO_MASK = 0xFFCF;
constexpr uint16_t EQUIPMENT_COLOR80 = 0x0020;

// The mode number that serves `mode` on adapter g, or an error result.
int16_t checkmode(int16_t mode, int16_t g) {
    // Mode 0 picks a mode from the adapter. Mode 1 asks _detecthgc instead of looking at g, so it
    // does not depend on which adapter was reported. Mode 5 has a table row but ends in
    // ERR_BADMODE.
    switch (mode) {
    case 0:
        if (g == 3) return 2;
        if (g == 7) return 1;
        if (g == 9) return 3;
        return ERR_NOADAPTER;
    case 1:
        return _detecthgc() ? 1 : ERR_NOADAPTER;
    case 2:
    case 6:
        return (g == 3 || g == 9) ? mode : ERR_NOADAPTER;
    case 3:
    case 4:
        return g == 9 ? mode : ERR_NOADAPTER;
    default:
        return ERR_BADMODE;
    }
}

// With the mode set by the application: only where the video memory is.
void recordmode() {
    if (_page != 0 && _page != 1) _page = 0;
    switch (_hanmode) {
    case 1: _dispseg = _page == 0 ? 0xB000 : 0xB800; break;
    case 2: _dispseg = _page == 0 ? 0xA000 : 0xA800; break;
    case 3: _dispseg = 0xA000; _page = 0; break;
    case 4: _dispseg = 0xA000; break;
    case 6: _dispseg = 0xB800; _page = 0; break;
    }
    _isgraphmode = 1;
}

void setequipmentcolor80() {
    // Built from the saved word, so _lastSCW must have been read first.
    _biossetequipment(uint16_t((_lastSCW & EQUIPMENT_VIDEO_MASK) | EQUIPMENT_COLOR80));
}

}  // namespace

void inithan(int16_t (*init)(int16_t), int16_t mode, hanfont_t han, engfont_t eng) {
    // The fonts must be stored before init runs, because setting up the default window copies them
    // into it. The result of init is not passed on; initstdhan leaves a failure in _errorcode.
    _defhanfont = han;
    _defengfont = eng;
    init(mode);
}

int16_t initstdhan(int16_t mode) {
    int16_t g = _detectgraph();
    _isega = g == 3 ? 1 : 0;
    int16_t used = checkmode(mode, g);
    // Fails before the mode, geometry or windows are touched.
    if (used < 0) {
        _errorcode = used;
        return used;
    }

    _hanmode = used;
    const modetbl_t& row = _modetbl[used - 1];
    _bpsl = row.bpsl;
    _pxwidth = row.width;
    _pyheight = row.height;
    _hmaxcolor = row.maxcolor;
    _pxmax = int16_t(_pxwidth - 1);
    _pymax = int16_t(_pyheight - 1);
    // Going through uint16_t keeps a depth of -1 as 65535 instead of sign-extending it.
    _hmaxcolor24 = int32_t(uint16_t(_hmaxcolor));

    hrestorecrtmode = _stdhrestorecrtmode;
    hsetgraphmode = _stdhsetgraphmode;
    if (_allowmodesetting)
        _stdhsetgraphmode();
    else
        recordmode();

    // Start-up may run again for another mode, but closehan is registered once.
    if (!_atexitinstalled) {
        pc::atexit(closehan);
        _atexitinstalled = 1;
    }
    _BGIclosehan = nullptr;

    _CW = &_defwin;
    // A home position off the screen is refused; the default window then
    // covers the whole screen rather than keep what it held before.
    if (hsetwindowpxy(_CW, _homepx, _homepy, _pxmax, _pymax, 15, 0, nullptr) != 0)
        hsetwindowpxy(_CW, 0, 0, _pxmax, _pymax, 15, 0, nullptr);
    // The full-screen window, which negative coordinates refer to, starts as a copy of the default
    // window, home position included.
    _fullscrwin = _defwin;
    hnormattr();
    return 0;
}

void _stdhsetgraphmode() {
    // A second call must not save the graphics mode as the one to return to.
    if (_isgraphmode == 1) return;
    _crtmode = _biosgetmode();
    // Saved before setequipmentcolor80 changes the word in the mode cases below.
    _lastSCW = _biosequipment();
    if (_page != 0 && _page != 1) _page = 0;

    switch (_hanmode) {
    case 1:
        _sethgcgraphmode(_page, 0);
        _dispseg = _page == 0 ? 0xB000 : 0xB800;
        break;
    case 2:
        setequipmentcolor80();
        _biossetmode(0x10);
        _biossetpage(uint8_t(_page));
        _dispseg = _page == 0 ? 0xA000 : 0xA800;
        break;
    case 3:
        setequipmentcolor80();
        _biossetmode(0x12);
        _dispseg = 0xA000;
        _page = 0;
        break;
    case 4:
        setequipmentcolor80();
        _biossetmode(0x13);
        _dispseg = 0xA000;
        _page = 0;
        break;
    case 6:
        setequipmentcolor80();
        _biossetmode(0x06);
        _dispseg = 0xB800;
        _page = 0;
        break;
    default:
        return;
    }
    _CW->forecolor = 15;
    _CW->backcolor = 0;
    _isgraphmode = 1;
}

void _stdhrestorecrtmode() {
    // A kept mode of 0 counts as none kept.
    if (_isgraphmode == 0 || _crtmode == 0) return;
    // The equipment word goes back first because the BIOS consults it when setting a mode, to tell
    // monochrome from colour.
    _biossetequipment(_lastSCW);
    _biossetmode(uint8_t(_crtmode));
    _isgraphmode = 0;
}

// Runs at program exit or by a direct call; once _isgraphmode is 0, a further call does nothing.
void closehan() {
    if (_isgraphmode == 0) return;
    if (_hookclosehan) _hookclosehan(0);
    if (_BGIclosehan)
        _BGIclosehan();
    else if (_allowmodesetting)
        hrestorecrtmode();
    else
        _isgraphmode = 0;
    if (_hookclosehan) _hookclosehan(1);
    // Last, so that a fatal message kept by puterr is written after the text mode is back and is
    // not wiped by the mode change.
    if (_hookputerr) _hookputerr();
}
