// The screen library as a fresh program has it, on a fresh stand-in PC, for
// the tests of start-up, detection, dispatch, windows and clipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/devices.h"
#include "pc/pc.h"

namespace core {

// The windows as they are at load, taken before any test runs.
inline const window_t kLoadWindow = _defwin;

#define CORE_EACH_RECORD(X)                                                                    \
    X(scroll_fn, hbackscroll) X(fill_fn, hclrscr) X(image_fn, hgetimage)                        \
    X(getpixel_fn, hgetpixel) X(line_fn, hhline) X(regs_fn, hloadregs)                          \
    X(glyph_fn, hputfont8x16) X(glyph_fn, hputfont16x16) X(glyph_fn, hputfont12x24)              \
    X(glyph_fn, hputfont24x24) X(glyph_fn, hputfont8nx16m) X(glyph_fn, hputfont16nx16m)          \
    X(image_fn, hputimage) X(glyph_fn, hputORfont8x16) X(glyph_fn, hputORfont16x16)              \
    X(glyph_fn, hputORfont12x24) X(glyph_fn, hputORfont24x24) X(glyph_fn, hputORfont8nx16m)      \
    X(glyph_fn, hputORfont16nx16m) X(putpixel_fn, hputpixel) X(sprite_fn, hputsprite)            \
    X(regs_fn, hsaveregs) X(scroll_fn, hscroll) X(line_fn, hvline)

// Every dispatch record back to unlinked and unselected.
inline void resetRecords() {
#define CORE_RESET(type, name)                                            \
    _##name = fatal_entry<type>::select;                                  \
    for (auto& slot : CN_##name) slot = fatal_entry<type>::link;
    CORE_EACH_RECORD(CORE_RESET)
#undef CORE_RESET
}

inline void resetLibrary() {
    _hanmode = 0;
    _bpsl = 0;
    _pxwidth = _pyheight = 0;
    _pxmax = _pymax = 0;
    _hmaxcolor = 0;
    _hmaxcolor24 = 0;
    _dispseg = 0;
    _isega = 0;
    _isgraphmode = 0;
    _crtmode = 0;
    _lastSCW = 0;
    _errorcode = 0;
    _atexitinstalled = 0;
    _allowmodesetting = 1;
    _page = 0;
    _homepx = _homepy = 0;
    _defhanfont = nullptr;
    _defengfont = nullptr;
    hsetgraphmode = _nullmodefunc;
    hrestorecrtmode = _nullmodefunc;
    _hookclosehan = nullptr;
    _BGIclosehan = nullptr;
    _hookputerr = nullptr;
    _puterrmsg = nullptr;
    _defwin = kLoadWindow;
    _fullscrwin = kLoadWindow;
    _CW = &_defwin;
    _FW = &_fullscrwin;
    _CCWp = &_FW;
    _isclip = 0;
    _checkarea = nullptr;
    _cliparea = nullptr;
    _clippnt = nullptr;
    _mouhiddenlevel = -1;
    resetRecords();
}

// A fresh machine and library. Tests run with exit throwing pc::ExitCalled;
// death tests boot their own machine with a real exit.
inline void fresh(pc::Config config = {}, bool exitThrows = true) {
    config.exitThrows = exitThrows;
    pc::boot(config);
    resetLibrary();
}

inline pc::Config machine(pc::Adapter adapter, uint8_t biosMode = 0x03) {
    pc::Config c;
    c.adapter = adapter;
    c.biosMode = biosMode;
    return c;
}

inline uint8_t biosMode() {
    pc::REGS r{};
    r.x.ax = 0x0F00;
    pc::int86(0x10, &r, &r);
    return r.h.al;
}

inline uint16_t equipment() { return pc::peek(0x40, 0x10); }

}  // namespace core
