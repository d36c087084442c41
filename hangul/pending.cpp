// Stand-ins for parts of the screen library that are still being written:
// each does nothing (or answers 0) so that everything links. A definition is
// removed from here when its real one lands.
#include "hangul/hangul.h"

// ---------------------------------------------------------------- Johab codes

void _decode_KSSM(hcode_t* rec, int16_t first, int16_t second) {
    rec->type = 0;
    rec->first = uint8_t(first);
    rec->second = uint8_t(second);
}
void _encode_KSSM(uint8_t* first, uint8_t* second, hcode_t*) {
    *first = 0x20;
    *second = 0x20;
}
codeconv_t _code_KSSM = {_decode_KSSM, _encode_KSSM};
codeconv_t* _code = &_code_KSSM;
uint8_t _HGR1st = 0xD4;
uint8_t _HGR2nd = 0x80;
const uint8_t _codetbl_COMMON[180] = {};

// ---------------------------------------------------------------- fonts and attributes

uint8_t _ENGGD5_font[128][16] = {};
uint8_t _HAN8GD1_font[344][32] = {};
uint8_t _IKS_font[1128][32] = {};
uint8_t _ISPC_font[128][32] = {};
uint8_t _fontindex8x4x4[3][2][22] = {};
hanfontinfo_t _han8gd1 = {nullptr, _HAN8GD1_font, _fontindex8x4x4, 8, 4, 4};
void (*__hputhanja)(uint8_t*, int16_t, int16_t) = nullptr;

int16_t _hmakefont(uint8_t*, hcode_t*, int16_t) { return 0; }
uint8_t* _emakefont(int16_t, int16_t) { return nullptr; }
void _hmakefontattr(uint8_t*) {}
void _emakefontattr(uint8_t*) {}
void hnormattr() {}
void registerhanfont(hanfont_t h) { _CW->HAN = h; }
void registerengfont(engfont_t f) { _CW->ENG = f; }
void registerhgrfont(hgrfont_t f) { _CW->HGR = f; }
void registerkssfont(kssfont_t f) { _CW->KSS = f; }

// ---------------------------------------------------------------- text output

putfont_t _putfont16 = {&_hputfont16x16, &_hputfont8x16, 8, 16, 1, 1};
putfont_t _putORfont16 = {&_hputORfont16x16, &_hputORfont8x16, 8, 16, 1, 1};
putfont_t* _defputfont = &_putfont16;
putchpair_t _putch16 = {_hputch16x16, _eputch8x16};
putchpair_t* _defputch = &_putch16;

int16_t _islinefeednewline = 1;
int16_t _noctrlcode = 0;
int16_t _clearblank = 1;
int16_t _allowhan1stcursormove = 0;
int16_t (*_hooknocode)(int16_t, int16_t, uint8_t*, int16_t, int16_t) = nullptr;
void (*_hookputch)(window_t*, int16_t, int16_t, int16_t) = nullptr;
void (*_hookscroll)(rect_t*, window_t*) = nullptr;

int16_t hputch(int16_t c) { return c; }
void hputsnpxy(int16_t, int16_t, int16_t, const char*) {}
void hputsnxy(int16_t, int16_t, int16_t, const char*) {}
int16_t hprintfpxy(int16_t, int16_t, const char*, ...) { return 0; }
int16_t hprintfxy(int16_t, int16_t, const char*, ...) { return 0; }
void hsetoutputmode(putfont_t*) {}
void _hputsnpxy(rect_t*, int16_t, int16_t, uint16_t, const uint8_t*) {}
void _linefeed(rect_t*, window_t*, int16_t*) {}
int16_t _hputch(int16_t, int16_t) { return 0; }
void _eputch(int16_t) {}
int16_t _hputch16x16(hcode_t*, int16_t, int16_t) { return 0; }
int16_t _eputch8x16(int16_t, int16_t, int16_t) { return 0; }

