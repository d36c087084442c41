// Arbitrary bytes through the text output engine, as strings with a count
// and byte by byte at the cursor, drawn in a small window in OR or replace
// mode: nothing may read past the input or draw outside the screen memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace {

window_t win;

void start() {
    pc::Config config;
    config.exitThrows = true;
    pc::boot(config);
    LINK_EGA_all();
    inithan(initstdhan, 3, &_han8gd1, _ENGGD5_font);
    SELECT_all(_autoselect(_hanmode));
    registerhgrfont(_ISPC_font);
    registerkssfont(_IKS_font);
    hsetwindowpxy(&win, 8, 300, 631, 471, 15, 1, _CW);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    if (size < 6) return 0;
    _CW = &win;
    win.apx = win.left;
    win.apy = win.top;
    win.hputchbuf = 0;
    win.textjustify = int16_t(data[0] % 3);
    win.tabsize = int16_t(data[1] % 20);
    win.vcoord = char(data[2] & 1);
    _noctrlcode = data[2] >> 1 & 1;
    _islinefeednewline = data[2] >> 2 & 1;
    _allowhan1stcursormove = data[2] >> 3 & 1;
    hsetoutputmode(data[2] & 0x10 ? &_putORfont16 : &_putfont16);
    int16_t px = int16_t(int8_t(data[3]) * 4), py = int16_t(int8_t(data[4]) * 2);
    const uint8_t* text = data + 5;
    size_t n = size - 5;

    // Justification measures the string, so it gets its terminator; the
    // engine itself must stop at the count.
    std::vector<char> terminated(text, text + n);
    terminated.push_back(0);
    hputsnpxy(px, py, int16_t(n), win.textjustify ? terminated.data() : reinterpret_cast<const char*>(text));
    hputsnxy(int16_t(px / 8), int16_t(py / 16), int16_t(n), terminated.data());
    for (size_t i = 0; i < n; ++i) hputch(text[i]);
    _CW = &_defwin;
    return 0;
}
