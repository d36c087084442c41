#include "screenutil/screenutil.h"

#include "hangul/hangul.h"
#include "pc/pc.h"

#include <cstring>

namespace {

void printEntry(int16_t x, int16_t y, uint8_t** list, int16_t i, int16_t color) {
    _CW->forecolor = color;
    hprintfxy(int16_t(x + 1), int16_t(y + i + 1), "%s", list[i]);
}

}  // namespace

int16_t ListMenu(int16_t x, int16_t y, uint8_t** list, int16_t max) {
    // A menu needs an entry to show and to choose.
    if (list == nullptr || max < 1) return -1;

    size_t len = 0;
    for (int16_t i = 0; i < max; i++) {
        size_t n = std::strlen(reinterpret_cast<const char*>(list[i]));
        if (n > len) len = n;
    }
    // The box is laid out in 8 x 16 cells whatever the window's own cells.
    int16_t px = int16_t((x - 1) * 8);
    int16_t py = int16_t((y - 1) * 16);
    int16_t px2 = int16_t(px + int32_t(len) * 8 + 16);
    int16_t py2 = int16_t(py + max * 16 + 32);

    // A box too large for the coordinates has no size to save; the menu
    // still works, with nothing to put back.
    int32_t size = himagesize(px, py, px2, py2);
    void* under = nullptr;
    if (size > 0) {
        under = pc::farmalloc(uint32_t(size));
        if (under == nullptr) printerr(1, "Memory Error..Menu..");
        hgetimage(px, py, px2, py2, under);
    }
    box3(px, py, px2, py2, _colormap[7], 5);

    for (int16_t i = 0; i < max; i++) printEntry(x, y, list, i, _colormap[8]);
    int16_t current = 0;
    printEntry(x, y, list, current, _colormap[15]);

    int16_t key;
    for (;;) {
        key = getkey();
        if (key == 0x000D || key == 0x001B) break;
        int16_t next = current;
        if (key == 0x4800 && current > 0) next = current - 1;
        if (key == 0x5000 && current < max - 1) next = current + 1;
        if (next != current) {
            printEntry(x, y, list, current, _colormap[8]);
            current = next;
            printEntry(x, y, list, current, _colormap[15]);
        }
    }
    if (under != nullptr) {
        hputimage(px, py, under);
        pc::farfree(under);
    }
    return key == 0x001B ? -1 : current;
}
