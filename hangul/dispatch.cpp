// The 24 dispatch records with their selectors, and the link and select walks.
#include "hangul/hangul.h"
#include "hangul/ega/ega.h"

// Exactly ten initialisers, matching DEVICE_SLOTS. If that constant grows, add entries here too,
// or the extra slots start as null pointers instead of ending in PutLinkError.
#define UNLINKED(type)                                                                          \
    fatal_entry<type>::link, fatal_entry<type>::link, fatal_entry<type>::link,                   \
        fatal_entry<type>::link, fatal_entry<type>::link, fatal_entry<type>::link,               \
        fatal_entry<type>::link, fatal_entry<type>::link, fatal_entry<type>::link,               \
        fatal_entry<type>::link

// Selecting copies the slot's pointer, so a driver must be linked before its device is selected;
// linking afterwards leaves the current entry as it was. Selecting an unlinked slot succeeds
// quietly and installs the link stub, so the fatal message appears only at the first call through
// the entry. A device outside 0..9, such as the -1 from _autoselect, changes nothing: the previous
// selection, or the initial PutSelectError stub, stays in force.
#define DISPATCH_RECORD(type, name)                                         \
    type _##name = fatal_entry<type>::select;                               \
    type CN_##name[DEVICE_SLOTS] = {UNLINKED(type)};                        \
    void SELECT_##name(int16_t device) {                                    \
        if (device >= 0 && device < DEVICE_SLOTS) _##name = CN_##name[device]; \
    }

DISPATCH_RECORD(scroll_fn, hbackscroll)
DISPATCH_RECORD(fill_fn, hclrscr)
DISPATCH_RECORD(image_fn, hgetimage)
DISPATCH_RECORD(getpixel_fn, hgetpixel)
DISPATCH_RECORD(line_fn, hhline)
DISPATCH_RECORD(regs_fn, hloadregs)
DISPATCH_RECORD(glyph_fn, hputfont8x16)
DISPATCH_RECORD(glyph_fn, hputfont16x16)
DISPATCH_RECORD(glyph_fn, hputfont12x24)
DISPATCH_RECORD(glyph_fn, hputfont24x24)
DISPATCH_RECORD(glyph_fn, hputfont8nx16m)
DISPATCH_RECORD(glyph_fn, hputfont16nx16m)
DISPATCH_RECORD(image_fn, hputimage)
DISPATCH_RECORD(glyph_fn, hputORfont8x16)
DISPATCH_RECORD(glyph_fn, hputORfont16x16)
DISPATCH_RECORD(glyph_fn, hputORfont12x24)
DISPATCH_RECORD(glyph_fn, hputORfont24x24)
DISPATCH_RECORD(glyph_fn, hputORfont8nx16m)
DISPATCH_RECORD(glyph_fn, hputORfont16nx16m)
DISPATCH_RECORD(putpixel_fn, hputpixel)
DISPATCH_RECORD(sprite_fn, hputsprite)
DISPATCH_RECORD(regs_fn, hsaveregs)
DISPATCH_RECORD(scroll_fn, hscroll)
DISPATCH_RECORD(line_fn, hvline)

void SELECT_all(int16_t device) {
    // Each selector touches only its own record, so the order has no effect on the result, but an
    // operation missing from this list would keep its earlier entry.
    SELECT_hbackscroll(device);
    SELECT_hclrscr(device);
    SELECT_hgetimage(device);
    SELECT_hgetpixel(device);
    SELECT_hhline(device);
    SELECT_hloadregs(device);
    SELECT_hputfont12x24(device);
    SELECT_hputfont16nx16m(device);
    SELECT_hputfont16x16(device);
    SELECT_hputfont24x24(device);
    SELECT_hputfont8nx16m(device);
    SELECT_hputfont8x16(device);
    SELECT_hputimage(device);
    SELECT_hputORfont12x24(device);
    SELECT_hputORfont16nx16m(device);
    SELECT_hputORfont16x16(device);
    SELECT_hputORfont24x24(device);
    SELECT_hputORfont8nx16m(device);
    SELECT_hputORfont8x16(device);
    SELECT_hputpixel(device);
    SELECT_hputsprite(device);
    SELECT_hsaveregs(device);
    SELECT_hscroll(device);
    SELECT_hvline(device);
}

// The closing nullptr is the only thing that stops the walks below, as no length is passed.
const linkerptr_t _stdhan_EGA_all_link[] = {LINK_EGA_all, nullptr};
const selectorptr_t _all_select[] = {SELECT_all, nullptr};

void linkhan(const linkerptr_t* list) {
    for (; *list != nullptr; ++list) (*list)();
}

void selecthan(const selectorptr_t* list, int16_t device) {
    for (; *list != nullptr; ++list) (*list)(device);
}

// One entry per mode number 0..39; 0 is no mode.
const int8_t _autoselecttbl[40] = {
    -1, 1, 2, 2, 3, 2, 0, 4, 4, 4,   // 0-9
    6, 6, 2, 6, 5, 6, 5, 6, 5, 6,    // 10-19
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7,    // 20-29
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8,    // 30-39
};

// The range test runs before the table is indexed. Mode 12 gives 2, the slot the EGA routines link
// into; mode 6 gives 0, which is a valid device number and not a failure.
int16_t _autoselect(int16_t mode) {
    if (mode < 1 || mode > 39) return -1;
    return _autoselecttbl[mode];
}

// Declared noreturn, so puterr must end the program here: the typed stubs, including the one for
// hgetpixel that should yield an int16_t, have no return statement after this call.
void PutSelectError() { puterr("\r\nFatal error: Switch not selected!\r\n", 1); }

void PutLinkError() { puterr("\r\nFatal error: Device not linked!\r\n", 1); }
