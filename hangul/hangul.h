// The Hangul screen library: windows, Johab text, jamo-set glyphs, keyboard,
// screen images, lines, bars and palette calls, start-up and video modes,
// the device dispatch and clipping.
//
// "int" of the library is a signed 16-bit value throughout. Far pointers are
// plain pointers here. Positions are window-relative pixels (`...pxy`) or
// 1-based text cells (`...xy`) of the current window `_CW`; a negative
// position is absolute while the window's `vcoord` is clear.
#pragma once

#include <cstdint>

#include "hangul/dispatch.h"

// ================================================================ Johab codes

struct hcode_t {
    int16_t type;     // 0 invalid, 1 Hangul syllable, 2 Hanja, 3 KS symbol, 4 graphic symbol
    uint8_t first;
    uint8_t second;
    uint8_t initial;  // type 1: initial index + 0x80
    uint8_t medial;   // type 1: medial index + 0xA0
    uint8_t final;    // type 1: final index + 0xC0
    int16_t index;    // types 2, 3, 4: glyph index
};

struct codeconv_t {
    void (*decode)(hcode_t* rec, int16_t first, int16_t second);
    void (*encode)(uint8_t* first, uint8_t* second, hcode_t* rec);
};

extern codeconv_t* _code;         // the converter in use: &_code_KSSM
extern codeconv_t _code_KSSM;
extern uint8_t _HGR1st;           // 0xD4: first byte of every graphic symbol
extern uint8_t _HGR2nd;           // 0x80: lowest second byte of a graphic symbol
extern const uint8_t _codetbl_COMMON[180];
void _decode_KSSM(hcode_t* rec, int16_t first, int16_t second);
void _encode_KSSM(uint8_t* first, uint8_t* second, hcode_t* rec);

// ================================================================ fonts and attributes

using fontindex_t = uint8_t (*)[2][22];   // three consecutive set-choice blocks

struct hanfontinfo_t {
    void* header;          // loaded font image to complete the rest from; NULL when built in
    void* body;            // jamo glyph block
    fontindex_t fontindex;
    uint8_t initial;       // numbers of initial, medial and final sets
    uint8_t medial;
    uint8_t final;
};

using hanfont_t = hanfontinfo_t*;
using engfont_t = void*;
using auxfont_t = void*;
using egrfont_t = void*;
using hgrfont_t = void*;
using kssfont_t = void*;
using usrfont_t = void*;
using hjafont_t = void*;
using linkedin_font_t = void*;

using attrfunc_fn = void (*)(uint8_t* glyph);

// Run in this order on a glyph bitmap; NULL = the attribute is off.
struct attrfuncp_t {
    attrfunc_fn bold;
    attrfunc_fn outline;
    attrfunc_fn threed;
    attrfunc_fn faint;
    attrfunc_fn shadow;
    attrfunc_fn under;
    attrfunc_fn frame;
    attrfunc_fn block;
    attrfunc_fn reverse;
};

// Built-in font blocks.
extern uint8_t _ENGGD5_font[128][16];
extern uint8_t _HAN8GD1_font[344][32];
extern uint8_t _IKS_font[1128][32];
extern uint8_t _ISPC_font[128][32];
extern uint8_t _fontindex8x4x4[3][2][22];
extern hanfontinfo_t _han8gd1;

// Hanja hook: writes the glyph of Hanja number index, of size bytes, into buf.
extern void (*__hputhanja)(uint8_t* buf, int16_t index, int16_t size);

int16_t _hmakefont(uint8_t* buf, hcode_t* rec, int16_t size);
uint8_t* _emakefont(int16_t c, int16_t size);
void _hmakefontattr(uint8_t* glyph);
void _emakefontattr(uint8_t* glyph);
void hnormattr();
void registerhanfont(hanfont_t h);
void registerengfont(engfont_t f);
void registerhgrfont(hgrfont_t f);
void registerkssfont(kssfont_t f);

// ================================================================ windows

// Six ints laid out like the first six members of window_t.
struct rect_t {
    int16_t left, top, right, bottom;   // absolute, inclusive
    int16_t width, height;
};

struct window_t {
    int16_t left;          // absolute screen pixels, inclusive
    int16_t top;
    int16_t right;
    int16_t bottom;
    int16_t width;         // right - left + 1
    int16_t height;        // bottom - top + 1
    int16_t charspace;     // cell width; a two-byte character takes two cells
    int16_t linespace;     // line height
    int16_t apx;           // text cursor, absolute pixels
    int16_t apy;
    int16_t forecolor;     // device colours
    int16_t backcolor;
    char vcoord;           // nonzero: virtual coordinates
    char reserved1;
    char isnormattr;       // nonzero: glyphs are drawn without attributes
    char lastattr;
    attrfuncp_t hanattr;   // for two-byte glyphs
    attrfuncp_t engattr;   // for one-byte glyphs
    int16_t xmag;
    int16_t ymag;
    hanfont_t HAN;
    engfont_t ENG;
    auxfont_t AUX;         // bytes 0x21-0x7E before ENG when set
    hgrfont_t HGR;
    egrfont_t EGR;         // single bytes 0x80-0xFF
    kssfont_t KSS;
    usrfont_t USR;
    hjafont_t HJA;
    void* reserved2;
    int16_t (*hputchapxy)(hcode_t* rec, int16_t x, int16_t y);
    int16_t (*eputchapxy)(int16_t c, int16_t x, int16_t y);
    glyph_fn* hputfont;    // address of a current entry (16 x 16)
    glyph_fn* eputfont;    // address of a current entry (8 x 16)
    void (*autoscroll)();
    int16_t tabsize;
    int16_t textjustify;   // 0 none, 1 centre, 2 right
    uint8_t hputchbuf;     // pending first byte of a two-byte code; 0 = none
};

extern window_t* _CW;          // the current window
extern window_t _defwin;
extern window_t _fullscrwin;
extern window_t* _FW;          // &_fullscrwin
extern window_t** _CCWp;       // the way to the clip window: &_FW

int16_t hsetwindowpxy(window_t* w, int16_t l, int16_t t, int16_t r, int16_t b, int16_t forecolor,
                      int16_t backcolor, window_t* tmpl);
void hgotoxy(int16_t x, int16_t y);
void hclrscr();
void _calcpxy(int16_t* outx, int16_t* outy, int16_t px, int16_t py);
int16_t _calcrectpsize(int16_t px1, int16_t py1, int16_t* px2, int16_t* py2, int16_t* w, int16_t* h);
void _calcwin(int16_t px, int16_t py, rect_t* out, window_t* w);

// ================================================================ text output

struct putfont_t {
    glyph_fn* hputfont;    // address of the current entry drawing 16 x 16 glyphs
    glyph_fn* eputfont;    // address of the current entry drawing 8 x 16 glyphs
    int16_t charspace;
    int16_t linespace;
    int16_t xmag;
    int16_t ymag;
};

struct putchpair_t {
    int16_t (*hputchapxy)(hcode_t* rec, int16_t x, int16_t y);
    int16_t (*eputchapxy)(int16_t c, int16_t x, int16_t y);
};

extern putfont_t _putfont16;     // replace mode
extern putfont_t _putORfont16;   // OR mode
extern putfont_t* _defputfont;   // &_putfont16
extern putchpair_t _putch16;
extern putchpair_t* _defputch;   // &_putch16

extern int16_t _islinefeednewline;
extern int16_t _noctrlcode;
extern int16_t _clearblank;
extern int16_t _allowhan1stcursormove;
extern int16_t (*_hooknocode)(int16_t first, int16_t second, uint8_t* buf, int16_t width, int16_t height);
extern void (*_hookputch)(window_t* w, int16_t byte, int16_t x, int16_t y);
extern void (*_hookscroll)(rect_t* r, window_t* w);

int16_t hputch(int16_t c);
void hputsnpxy(int16_t px, int16_t py, int16_t n, const char* s);
void hputsnxy(int16_t x, int16_t y, int16_t n, const char* s);
int16_t hprintfpxy(int16_t px, int16_t py, const char* fmt, ...);
int16_t hprintfxy(int16_t x, int16_t y, const char* fmt, ...);
void hsetoutputmode(putfont_t* pf);

void _hputsnpxy(rect_t* r, int16_t px, int16_t py, uint16_t n, const uint8_t* s);
void _linefeed(rect_t* r, window_t* w, int16_t* y);
int16_t _hputch(int16_t first, int16_t second);
void _eputch(int16_t c);
int16_t _hputch16x16(hcode_t* rec, int16_t x, int16_t y);
int16_t _eputch8x16(int16_t c, int16_t x, int16_t y);

// ================================================================ keyboard

struct xkey_t {
    int16_t key;     // key value; 0 = none
    int16_t scan;    // BIOS key word >> 8, signed
    int16_t flags;   // bits 0-11 shift state, bit 14 cursor block, bit 15 read from the BIOS
};

extern xkey_t _unbegotext;     // push-back slot
extern xkey_t _xkeybuf;
extern int16_t _lastkey;
extern xkey_t _lastxkey;
extern void (*_hookgetxkey)(xkey_t* rec);

int16_t _bioskey(int16_t cmd);
xkey_t* getxkey();
int16_t getkey();
int16_t getxch();
int16_t keypressed();

// ================================================================ graphics, images, palette

struct rgbpalette_t {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// A screen image: this header, then the image body of the driver (bit
// offset, bytes per row per plane, planes 3, 2, 1, 0). Little-endian bytes in
// far memory; the whole may pass 64 KB.
struct himage_t {
    int16_t width;
    int16_t height;
    // the image body follows
};

extern int16_t _colormap[16];
extern const int16_t _cmap_mono[16];
extern const int16_t _cmap_std[16];
extern const int16_t _cmap_hc15[16];
extern const int16_t _cmap_hc16[16];
extern const int16_t _cmap_tc24[16];

int16_t hgetimage(int16_t px1, int16_t py1, int16_t px2, int16_t py2, void* img);
int16_t hputimage(int16_t px, int16_t py, void* img);
int32_t himagesize(int16_t px1, int16_t py1, int16_t px2, int16_t py2);
void hhline(int16_t px, int16_t py, int16_t len, int16_t color);
void hvline(int16_t px, int16_t py, int16_t len, int16_t color);
int16_t hsolidbarpxy(int16_t px1, int16_t py1, int16_t px2, int16_t py2, int16_t color);
int16_t hgetpalette(int16_t i);
void hsetrgbpalette(int16_t i, rgbpalette_t* rgb);
void hsetallcolormap();

// Mouse guard around one drawing step (runs only while _mouhiddenlevel is 0).
extern int16_t _mouhiddenlevel;
extern int16_t _mouautohidden;
extern int16_t _mouhidarea0[5];    // active, left, top, right, bottom
extern int16_t _moureentrancecnt;
extern int16_t _moufrozenlevel;
extern int16_t _mouinhidarea;
extern int16_t (*_mou__checkinhidarea0p)();
extern int16_t (*_mou__checkinhidareap)();
extern void (*_mou__hidep)();
extern void (*_mou__showp)();
int16_t mou__entry(int16_t x, int16_t y, int16_t w, int16_t h);
int16_t mou__exit();

// ================================================================ start-up, modes, closing

struct modetbl_t {
    int16_t bpsl;
    int16_t width;
    int16_t height;
    int16_t maxcolor;
};
// Rows for mode numbers 1 to 6 (row mode - 1).
extern const modetbl_t _modetbl[6];

// Settings.
extern int16_t _allowmodesetting;   // 1: the library sets and restores the video mode
extern int16_t _page;               // display page, 0 or 1
extern int16_t _homepx;             // top-left pixel of the default window
extern int16_t _homepy;

// Screen state.
extern int16_t _hanmode;            // mode number in use; 0 before start-up
extern int16_t _bpsl;               // bytes per scan line
extern int16_t _pxwidth;
extern int16_t _pyheight;
extern int16_t _pxmax;              // _pxwidth - 1
extern int16_t _pymax;              // _pyheight - 1
extern int16_t _hmaxcolor;          // 1, 15 or 255
extern int32_t _hmaxcolor24;
extern uint16_t _dispseg;           // video segment of the active page
extern int16_t _isega;              // a plain EGA was found
extern int16_t _isgraphmode;
extern int16_t _crtmode;            // BIOS mode before the switch
extern uint16_t _lastSCW;           // equipment word before the switch
extern int16_t _errorcode;
extern int16_t _atexitinstalled;
extern hanfont_t _defhanfont;
extern engfont_t _defengfont;

extern void (*hsetgraphmode)();
extern void (*hrestorecrtmode)();
void _nullmodefunc();
extern void (*_hookclosehan)(int16_t stage);
extern void (*_BGIclosehan)();
extern void (*_hookputerr)();
extern const char* _puterrmsg;

void inithan(int16_t (*init)(int16_t mode), int16_t mode, hanfont_t han, engfont_t eng);
int16_t initstdhan(int16_t mode);
void _stdhsetgraphmode();
void _stdhrestorecrtmode();
void _sethgcgraphmode(int16_t page, uint8_t fill);
void closehan();
[[noreturn]] void printerr(int16_t code, const char* fmt, ...);
[[noreturn]] void puterr(const char* msg, int16_t code);
void _writeputerr();

// ================================================================ adapter detection

// 3 EGA, 4 EGA 64 KB or low switch setting, 5 EGA mono, 7 Hercules, 9 VGA, -1 none.
int16_t _detectgraph();
int16_t _detecthgc();
extern uint8_t _detectresult;

// ================================================================ clipping

extern int16_t _isclip;
extern int16_t _isfardataptr;
using checkarea_fn = int16_t (*)(int16_t x, int16_t y, int16_t w, int16_t h, int16_t* x1, int16_t* y1,
                                 int16_t* x2, int16_t* y2);
using cliparea_fn = int16_t (*)(int16_t* x, int16_t* y, int16_t* w, int16_t* h);
using clippnt_fn = int16_t (*)(int16_t x, int16_t y);
extern checkarea_fn _checkarea;     // glyph and sprite writers
extern cliparea_fn _cliparea;       // fills, lines, scrolls
extern clippnt_fn _clippnt;         // pixel writer

void hsetclip(int16_t on);
// 1: the cell lies wholly inside the clip window; x1..y2 get the clip window.
int16_t __checkarea(int16_t x, int16_t y, int16_t w, int16_t h, int16_t* x1, int16_t* y1, int16_t* x2,
                    int16_t* y2);
// 1: something is visible, and x, y, w, h hold the visible part.
int16_t __cliparea(int16_t* x, int16_t* y, int16_t* w, int16_t* h);
// As __cliparea, keeping the image's bit offset b, row and byte skips and
// source start S in step with the cut.
int16_t _clipimage(int16_t* x, int16_t* y, int16_t* w, int16_t* h, int16_t* b, int16_t* rowskip,
                   int16_t* byteskip, uint8_t** S);
// 1: the point lies inside the clip window.
int16_t __clippnt(int16_t x, int16_t y);
