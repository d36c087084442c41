// Glyph composition: Hangul syllables from jamo pieces of the 8x4x4 layout,
// symbols copied whole, one-byte codes from the English fonts.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

#include <cstring>
#include <initializer_list>

// Set-choice tables: [block][has final][jamo index]. Block 0 gives the
// initial set by medial, block 1 the medial set by initial, block 2 the
// final set by medial.
uint8_t _fontindex8x4x4[3][2][22] = {
    {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0},
     {6, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5}},
    {{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0xFF, 0xFF},
     {3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3, 0xFF, 0xFF}},
    {{3, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1},
     {3, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1}},
};

hanfontinfo_t _han8gd1 = {nullptr, _HAN8GD1_font, _fontindex8x4x4, 8, 4, 4};

void (*__hputhanja)(uint8_t* buf, int16_t index, int16_t size) = nullptr;

namespace {

constexpr int INITIALS = 19, MEDIALS = 21, FINALS = 27;

// Glyph n of a block: its offset is 16-bit, so a block lies in one segment.
const uint8_t* glyphAt(const void* block, int n, int16_t size) {
    return static_cast<const uint8_t*>(block) + uint16_t(n * size);
}

void blank(uint8_t* buf, int16_t size) {
    std::memset(buf, 0, uint16_t(size));
}

int16_t syllable(uint8_t* buf, const hcode_t* rec, int16_t size) {
    const hanfontinfo_t* h = _CW->HAN;
    if (!h || !h->body || !h->fontindex) {
        blank(buf, size);
        return 0;
    }
    const uint8_t i = uint8_t(rec->initial + 0x80);
    const uint8_t m = uint8_t(rec->medial + 0x60);
    const uint8_t f = uint8_t(rec->final + 0x40);
    // A record that no decoder made may carry anything: indices past the
    // tables, or tables that name sets the font lacks, have no glyph.
    if (i > INITIALS || m > MEDIALS || f > FINALS) return -1;
    const int hf = f != 0;
    const uint8_t initialSet = h->fontindex[0][hf][m];
    const uint8_t medialSet = h->fontindex[1][hf][i];
    const uint8_t finalSet = h->fontindex[2][hf][m];
    if ((i && initialSet >= h->initial) || (m && medialSet >= h->medial) || (f && finalSet >= h->final))
        return -1;

    const uint16_t n = uint16_t(size);
    if (i)
        farmemcpy(buf, glyphAt(h->body, INITIALS * initialSet + i - 1, size), n);
    else
        blank(buf, size);
    const int medials = INITIALS * h->initial;
    if (m) farmemadd(buf, glyphAt(h->body, medials + MEDIALS * medialSet + m - 1, size), n);
    const int finals = medials + MEDIALS * h->medial;
    if (f) farmemadd(buf, glyphAt(h->body, finals + FINALS * finalSet + f - 1, size), n);
    return 0;
}

void copyGlyph(uint8_t* buf, const void* font, int16_t index, int16_t size) {
    if (!font)
        blank(buf, size);
    else
        farmemcpy(buf, glyphAt(font, index, size), uint16_t(size));
}

void runAttributes(const attrfuncp_t& a, uint8_t* glyph) {
    for (attrfunc_fn fn : {a.bold, a.outline, a.threed, a.faint, a.shadow, a.under, a.frame, a.block, a.reverse})
        if (fn) fn(glyph);
}

}  // namespace

int16_t _hmakefont(uint8_t* buf, hcode_t* rec, int16_t size) {
    switch (rec->type) {
    case 1:
        return syllable(buf, rec, size);
    case 2:
        if (__hputhanja)
            __hputhanja(buf, rec->index, size);
        else
            blank(buf, size);
        return 0;
    case 3:
        copyGlyph(buf, _CW->KSS, rec->index, size);
        return 0;
    case 4:
        copyGlyph(buf, _CW->HGR, rec->index, size);
        return 0;
    default:
        return -1;
    }
}

uint8_t* _emakefont(int16_t c, int16_t size) {
    const uint8_t code = uint8_t(c);
    void* font;
    int n;
    if (code >= 0x80) {
        font = _CW->EGR;
        n = code - 0x80;
    } else if (_CW->AUX && code >= 0x21 && code <= 0x7E) {
        font = _CW->AUX;
        n = code - 0x21;
    } else {
        font = _CW->ENG;
        n = code;
    }
    if (!font) return nullptr;
    return const_cast<uint8_t*>(glyphAt(font, n, size));
}

void _hmakefontattr(uint8_t* glyph) {
    runAttributes(_CW->hanattr, glyph);
}

void _emakefontattr(uint8_t* glyph) {
    runAttributes(_CW->engattr, glyph);
}

void hnormattr() {
    _CW->isnormattr = 1;
    _CW->lastattr = 0;
    _CW->hanattr = attrfuncp_t{};
    _CW->engattr = attrfuncp_t{};
}

void registerhanfont(hanfont_t h) {
    if (h && !h->body && h->header) {
        // A loaded font image: the set-choice tables start at byte 22, whose
        // first word is also the body's offset from there; set counts follow.
        uint8_t* image = static_cast<uint8_t*>(h->header);
        uint8_t* tables = image + 22;
        h->body = tables + uint16_t(tables[0] | tables[1] << 8);
        h->fontindex = reinterpret_cast<fontindex_t>(tables);
        h->initial = image[26];
        h->medial = image[27];
        h->final = image[28];
    }
    _CW->HAN = h;
}

void registerengfont(engfont_t f) {
    _CW->ENG = f;
}

void registerhgrfont(hgrfont_t f) {
    _CW->HGR = f;
}

void registerkssfont(kssfont_t f) {
    _CW->KSS = f;
}
