/*
 * Draws bevelled boxes from a filled bar and one-pixel lines, and shows a notice in such a box.
 * Corner coordinates are inclusive, and the bevel shades are entries 0 and 15 of _colormap. The
 * bar goes down first, then the outer edge, then any inner edge, since each would be covered by
 * what is drawn after it. The notice saves the screen area before drawing and puts it back after
 * the key.
 */
#include "screenutil/screenutil.h"

#include "hangul/hangul.h"
#include "pc/pc.h"

#include <cstring>

namespace {

int16_t dark() { return _colormap[0]; }
int16_t light() { return _colormap[15]; }

// The outer edge lines one pixel in, and the inner edge lines w pixels in,
// each pair in the colours given (top and left first, then bottom and right).
void outerLines(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t upper, int16_t lower) {
    // From 0 to 100 the length is 99, covering pixels 1 to 99.
    hhline(px1 + 1, py1 + 1, px2 - px1 - 1, upper);
    hvline(px1 + 1, py1 + 1, py2 - py1 - 1, upper);
    // Drawn after the upper pair, so the two corners they share take the lower colour.
    hhline(px1 + 1, py2 - 1, px2 - px1 - 1, lower);
    hvline(px2 - 1, py1 + 1, py2 - py1 - 1, lower);
}

void innerLines(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t w, int16_t upper,
                int16_t lower) {
    // From 0 to 100 with w = 5 the length is 91, covering pixels 5 to 95.
    hhline(px1 + w, py1 + w, px2 - px1 + 1 - 2 * w, upper);
    hvline(px1 + w, py1 + w, py2 - py1 + 1 - 2 * w, upper);
    hhline(px1 + w, py2 - w, px2 - px1 + 1 - 2 * w, lower);
    hvline(px2 - w, py1 + w, py2 - py1 + 1 - 2 * w, lower);
}

}  // namespace

// The lines lie on the given corners themselves, hence the + 1: 0 to 10 is 11 pixels.
void drawbox(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color) {
    hhline(px1, py1, px2 - px1 + 1, color);
    hhline(px1, py2, px2 - px1 + 1, color);
    hvline(px1, py1, py2 - py1 + 1, color);
    hvline(px2, py1, py2 - py1 + 1, color);
}

void out_upperline(int16_t px1, int16_t py1, int16_t px2, int16_t py2) {
    hhline(px1 + 1, py1 + 1, px2 - px1 - 1, light());
    hvline(px1 + 1, py1 + 1, py2 - py1 - 1, light());
}

// Call it after out_upperline: the shared bottom-left and top-right corners then end up dark.
void out_lowerline(int16_t px1, int16_t py1, int16_t px2, int16_t py2) {
    hhline(px1 + 1, py2 - 1, px2 - px1 - 1, dark());
    hvline(px2 - 1, py1 + 1, py2 - py1 - 1, dark());
}

// Dark here and light in in_lowerline, the reverse of the outer pair, so the band between them
// looks raised.
void in_upperline(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t w) {
    hhline(px1 + w, py1 + w, px2 - px1 + 1 - 2 * w, dark());
    hvline(px1 + w, py1 + w, py2 - py1 + 1 - 2 * w, dark());
}

void in_lowerline(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t w) {
    hhline(px1 + w, py2 - w, px2 - px1 + 1 - 2 * w, light());
    hvline(px2 - w, py1 + w, py2 - py1 + 1 - 2 * w, light());
}

// Draws the shadow alone, so it must come before its box; with a positive sd a strip then shows at
// the right and bottom.
void shadow_box(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t sdcol, int16_t sd) {
    hsolidbarpxy(px1 + sd, py1 + sd, px2 + sd, py2 + sd, sdcol);
}

void box2(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color) {
    hsolidbarpxy(px1, py1, px2, py2, color);
    out_upperline(px1, py1, px2, py2);
    out_lowerline(px1, py1, px2, py2);
}

// The shades are swapped against box3, so the band looks sunken instead of raised.
void box1(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color, int16_t w) {
    hsolidbarpxy(px1, py1, px2, py2, color);
    outerLines(px1, py1, px2, py2, dark(), light());
    innerLines(px1, py1, px2, py2, w, light(), dark());
}

void box3(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color, int16_t w) {
    hsolidbarpxy(px1, py1, px2, py2, color);
    out_upperline(px1, py1, px2, py2);
    out_lowerline(px1, py1, px2, py2);
    in_upperline(px1, py1, px2, py2, w);
    in_lowerline(px1, py1, px2, py2, w);

    // Corner notches: a dark line with a light one beside it, across the band
    // between the outer and the inner edge, 2w pixels from each corner.
    int16_t lw = w - 1;
    int16_t c0 = dark(), c15 = light();
    // With w = 5 and py1 = 0 this covers rows 1 to 4, stopping just above the inner edge on row 5.
    hvline(px1 + 2 * w, py1 + 1, lw, c0);
    hvline(px1 + 2 * w + 1, py1 + 1, lw, c15);
    hvline(px2 - 2 * w, py1 + 1, lw, c0);
    hvline(px2 - 2 * w + 1, py1 + 1, lw, c15);
    hvline(px1 + 2 * w, py2 - w, lw, c0);
    hvline(px1 + 2 * w + 1, py2 - w, lw, c15);
    hvline(px2 - 2 * w, py2 - w, lw, c0);
    hvline(px2 - 2 * w + 1, py2 - w, lw, c15);
    hhline(px1 + 1, py1 + 2 * w, lw, c0);
    hhline(px1 + 1, py1 + 2 * w + 1, lw, c15);
    hhline(px2 - w, py1 + 2 * w, lw, c0);
    hhline(px2 - w, py1 + 2 * w + 1, lw, c15);
    hhline(px1 + 1, py2 - 2 * w, lw, c0);
    hhline(px1 + 1, py2 - 2 * w + 1, lw, c15);
    hhline(px2 - w, py2 - 2 * w, lw, c0);
    hhline(px2 - w, py2 - 2 * w + 1, lw, c15);
}

void NoticeBox(uint8_t* str) {
    int16_t cols = int16_t(_CW->width / _CW->charspace);
    // Leaves 18 cells on the right to match the 144 pixels on the left: 80 columns give 62 * 8 =
    // 496.
    int16_t right = int16_t((cols - 18) * 8);
    // A window too narrow for the box leaves no area to save: the notice is
    // still shown and waited for, with nothing to put back.
    int32_t size = himagesize(144, 160, right, 208);
    void* under = nullptr;
    if (size > 0) {
        under = pc::farmalloc(uint32_t(size));
        if (under == nullptr) printerr(1, "Memory Error..Menu..");
        hgetimage(144, 160, right, 208, under);
    }
    box2(144, 160, right, 208, _colormap[7]);
    // The window keeps this text colour after the return.
    _CW->forecolor = _colormap[4];
    int16_t len = int16_t(std::strlen(reinterpret_cast<const char*>(str)));
    // Centred on the columns: 24 characters in 80 columns start at 40 - 12 + 1 = 29.
    hprintfxy(int16_t(cols / 2 - len / 2 + 1), 12, "%s", str);
    getxch();
    if (under != nullptr) {
        hputimage(144, 160, under);
        pc::farfree(under);
    }
}
