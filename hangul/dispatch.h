// The device dispatch of the screen library: 24 device operations, each with
// a current entry (what every caller calls through) and ten device slots, one
// per device number. A driver links itself by filling its own slot of every
// record; selecting a device copies that slot into the current entry.
//
// Until linked and selected the entries lead to PutSelectError (current
// entries) and PutLinkError (slots), which end the program with a fixed
// message and exit code 1.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- entry types

// x, y, w, h are absolute screen pixels; colours are device colours.
using scroll_fn = void (*)(int16_t x, int16_t y, int16_t w, int16_t h, int16_t n);
using fill_fn = void (*)(int16_t x, int16_t y, int16_t w, int16_t h, int16_t color);
using image_fn = void (*)(int16_t x, int16_t y, int16_t w, int16_t h, void* body);
using getpixel_fn = int16_t (*)(int16_t x, int16_t y);
using line_fn = void (*)(int16_t x, int16_t y, int16_t len, int16_t color);
using regs_fn = void (*)();
// The glyph-writer call: (x, y) is the top-left pixel of the cell.
using glyph_fn = void (*)(int16_t x, int16_t y, uint8_t* glyph, int16_t fore, int16_t back, int16_t xmag,
                          int16_t ymag);
using putpixel_fn = void (*)(int16_t x, int16_t y, int16_t color);
using sprite_fn = void (*)(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* pixels, uint8_t* mask);

constexpr int DEVICE_SLOTS = 10;

// ---------------------------------------------------------------- dispatch records
// In record order. Each record: current entry `_name`, slots `CN_name`.

extern scroll_fn _hbackscroll;        // 1: moves the rectangle's content down by n scan lines
extern scroll_fn CN_hbackscroll[DEVICE_SLOTS];
extern fill_fn _hclrscr;              // 2: fills the rectangle
extern fill_fn CN_hclrscr[DEVICE_SLOTS];
extern image_fn _hgetimage;           // 3: rectangle into an image body
extern image_fn CN_hgetimage[DEVICE_SLOTS];
extern getpixel_fn _hgetpixel;        // 4
extern getpixel_fn CN_hgetpixel[DEVICE_SLOTS];
extern line_fn _hhline;               // 5: len pixels to the right
extern line_fn CN_hhline[DEVICE_SLOTS];
extern regs_fn _hloadregs;            // 6
extern regs_fn CN_hloadregs[DEVICE_SLOTS];
extern glyph_fn _hputfont8x16;        // 7: replace mode
extern glyph_fn CN_hputfont8x16[DEVICE_SLOTS];
extern glyph_fn _hputfont16x16;       // 8
extern glyph_fn CN_hputfont16x16[DEVICE_SLOTS];
extern glyph_fn _hputfont12x24;       // 9
extern glyph_fn CN_hputfont12x24[DEVICE_SLOTS];
extern glyph_fn _hputfont24x24;       // 10
extern glyph_fn CN_hputfont24x24[DEVICE_SLOTS];
extern glyph_fn _hputfont8nx16m;      // 11: magnified
extern glyph_fn CN_hputfont8nx16m[DEVICE_SLOTS];
extern glyph_fn _hputfont16nx16m;     // 12
extern glyph_fn CN_hputfont16nx16m[DEVICE_SLOTS];
extern image_fn _hputimage;           // 13: image body onto the screen
extern image_fn CN_hputimage[DEVICE_SLOTS];
extern glyph_fn _hputORfont8x16;      // 14: OR mode
extern glyph_fn CN_hputORfont8x16[DEVICE_SLOTS];
extern glyph_fn _hputORfont16x16;     // 15
extern glyph_fn CN_hputORfont16x16[DEVICE_SLOTS];
extern glyph_fn _hputORfont12x24;     // 16
extern glyph_fn CN_hputORfont12x24[DEVICE_SLOTS];
extern glyph_fn _hputORfont24x24;     // 17
extern glyph_fn CN_hputORfont24x24[DEVICE_SLOTS];
extern glyph_fn _hputORfont8nx16m;    // 18
extern glyph_fn CN_hputORfont8nx16m[DEVICE_SLOTS];
extern glyph_fn _hputORfont16nx16m;   // 19
extern glyph_fn CN_hputORfont16nx16m[DEVICE_SLOTS];
extern putpixel_fn _hputpixel;        // 20
extern putpixel_fn CN_hputpixel[DEVICE_SLOTS];
extern sprite_fn _hputsprite;         // 21
extern sprite_fn CN_hputsprite[DEVICE_SLOTS];
extern regs_fn _hsaveregs;            // 22
extern regs_fn CN_hsaveregs[DEVICE_SLOTS];
extern scroll_fn _hscroll;            // 23: moves the rectangle's content up by n scan lines
extern scroll_fn CN_hscroll[DEVICE_SLOTS];
extern line_fn _hvline;               // 24: len pixels downward
extern line_fn CN_hvline[DEVICE_SLOTS];

// ---------------------------------------------------------------- selectors

void SELECT_hbackscroll(int16_t device);
void SELECT_hclrscr(int16_t device);
void SELECT_hgetimage(int16_t device);
void SELECT_hgetpixel(int16_t device);
void SELECT_hhline(int16_t device);
void SELECT_hloadregs(int16_t device);
void SELECT_hputfont8x16(int16_t device);
void SELECT_hputfont16x16(int16_t device);
void SELECT_hputfont12x24(int16_t device);
void SELECT_hputfont24x24(int16_t device);
void SELECT_hputfont8nx16m(int16_t device);
void SELECT_hputfont16nx16m(int16_t device);
void SELECT_hputimage(int16_t device);
void SELECT_hputORfont8x16(int16_t device);
void SELECT_hputORfont16x16(int16_t device);
void SELECT_hputORfont12x24(int16_t device);
void SELECT_hputORfont24x24(int16_t device);
void SELECT_hputORfont8nx16m(int16_t device);
void SELECT_hputORfont16nx16m(int16_t device);
void SELECT_hputpixel(int16_t device);
void SELECT_hputsprite(int16_t device);
void SELECT_hsaveregs(int16_t device);
void SELECT_hscroll(int16_t device);
void SELECT_hvline(int16_t device);
// All 24, in the alphabetical order of the operation names.
void SELECT_all(int16_t device);

// ---------------------------------------------------------------- link and select lists

using linkerptr_t = void (*)();
using selectorptr_t = void (*)(int16_t device);

// Calls each linker of the NULL-ended list.
void linkhan(const linkerptr_t* list);
// Calls each selector of the NULL-ended list with device.
void selecthan(const selectorptr_t* list, int16_t device);

extern const linkerptr_t _stdhan_EGA_all_link[];   // { LINK_EGA_all, NULL }
extern const selectorptr_t _all_select[];          // { SELECT_all, NULL }

// Device number for a mode number: the table's entry for 1..39, else -1.
int16_t _autoselect(int16_t mode);
// Indexed by the mode number itself; entry 0 is not a mode.
extern const int8_t _autoselecttbl[40];

// ---------------------------------------------------------------- fatal entries

// What an unselected current entry and an unlinked slot run. The typed
// entries above hold adapters of the right signature that call these; they
// take no arguments and do not return.
[[noreturn]] void PutSelectError();
[[noreturn]] void PutLinkError();

// An entry of type F that ends in PutSelectError / PutLinkError, whatever
// arguments its caller passes.
template <typename F>
struct fatal_entry;
template <typename R, typename... A>
struct fatal_entry<R (*)(A...)> {
    static R select(A...) { PutSelectError(); }
    static R link(A...) { PutLinkError(); }
};
