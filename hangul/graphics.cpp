// Lines, bars and screen images: window-relative positions turned into
// absolute pixels and handed to the selected device, inside the mouse guard.
#include "hangul/hangul.h"

#include <cstring>

void hhline(int16_t px, int16_t py, int16_t len, int16_t color) {
    if (len <= 0) return;
    int16_t x, y;
    _calcpxy(&x, &y, px, py);
    mou__entry(x, y, len, 1);
    _hhline(x, y, len, color);
    mou__exit();
}

void hvline(int16_t px, int16_t py, int16_t len, int16_t color) {
    if (len <= 0) return;
    int16_t x, y;
    _calcpxy(&x, &y, px, py);
    mou__entry(x, y, 1, len);
    _hvline(x, y, len, color);
    mou__exit();
}

int16_t hsolidbarpxy(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color) {
    int16_t w, h;
    if (_calcrectpsize(px1, py1, &px2, &py2, &w, &h) == -1) return _errorcode = -21;
    int16_t x, y;
    _calcpxy(&x, &y, px1, py1);
    mou__entry(x, y, w, h);
    _hclrscr(x, y, w, h, color);
    mou__exit();
    return 0;
}

int16_t hgetimage(int16_t px1, int16_t py1, int16_t px2, int16_t py2, void* img) {
    int16_t w, h;
    if (_calcrectpsize(px1, py1, &px2, &py2, &w, &h) == -1) return _errorcode = -21;
    int16_t x, y;
    _calcpxy(&x, &y, px1, py1);
    uint8_t* p = static_cast<uint8_t*>(img);
    mou__entry(x, y, w, h);
    _hgetimage(x, y, w, h, p + 4);
    mou__exit();
    // Little-endian words, as the image lies in memory and in picture files.
    p[0] = uint8_t(w);
    p[1] = uint8_t(uint16_t(w) >> 8);
    p[2] = uint8_t(h);
    p[3] = uint8_t(uint16_t(h) >> 8);
    return 0;
}

int16_t hputimage(int16_t px, int16_t py, void* img) {
    uint8_t* p = static_cast<uint8_t*>(img);
    int16_t w = int16_t(p[0] | p[1] << 8);
    int16_t h = int16_t(p[2] | p[3] << 8);
    if (w < 1 || h < 1) return _errorcode = -21;
    int16_t x, y;
    _calcpxy(&x, &y, px, py);
    mou__entry(x, y, w, h);
    _hputimage(x, y, w, h, p + 4);
    mou__exit();
    return 0;
}

int32_t himagesize(int16_t px1, int16_t py1, int16_t px2, int16_t py2) {
    int16_t w, h;
    if (_calcrectpsize(px1, py1, &px2, &py2, &w, &h) == -1) return _errorcode = -21;
    int32_t rows = int32_t(h), bytes = (int32_t(w) + 14) / 8;
    switch (_hmaxcolor) {
    case 1:
        return rows * bytes + 8;
    case 15:
        return 4 * rows * bytes + 8;
    case 255:
        return int32_t(w) * h + 8;
    case 32767:
    case -1: {
        int64_t size = (_hmaxcolor24 == 0x00FFFFFF ? 3 : 2) * int64_t(w) * h + 8;
        // Past 2 GB the size cannot be given, so there is no image of it.
        if (size > INT32_MAX) return _errorcode = -21;
        return int32_t(size);
    }
    default:
        return _errorcode = -21;
    }
}
