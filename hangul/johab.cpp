// The Johab (KSSM) code converter: two bytes to a code record and back.
#include "hangul/hangul.h"

// First byte of the type 4 characters, and the second byte that counts as their index 0. With 0xD4
// the initial field is 21, which the field table marks 0xFF, so no valid syllable starts with this
// byte.
uint8_t _HGR1st = 0xD4;
uint8_t _HGR2nd = 0x80;

// Field tables (32 entries, by 5-bit field value; 0xFF = no jamo), then the
// inverse tables (28 entries, by jamo index, giving the field value).
const uint8_t _codetbl_COMMON[180] = {
    // initial field
    0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0x11, 0x12, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    // medial field
    0xFF, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFF, 0xFF, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
    0xFF, 0xFF, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0xFF, 0xFF, 0x12, 0x13, 0x14, 0x15, 0xFF, 0xFF,
    // final field
    0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0xFF, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0xFF, 0xFF,
    // inverse initial
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
    0x11, 0x12, 0x13, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // inverse medial
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x12, 0x13, 0x14, 0x15,
    0x16, 0x17, 0x1A, 0x1B, 0x1C, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // inverse final
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
    0x11, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
};

namespace {

// The offsets follow the table's layout: three field tables of 32 bytes, then three inverse tables
// of 28, 180 in all. Resizing one table shifts each pointer after it.
const uint8_t* const initialField = _codetbl_COMMON;
const uint8_t* const medialField = _codetbl_COMMON + 32;
const uint8_t* const finalField = _codetbl_COMMON + 64;
const uint8_t* const inverseInitial = _codetbl_COMMON + 96;
const uint8_t* const inverseMedial = _codetbl_COMMON + 124;
const uint8_t* const inverseFinal = _codetbl_COMMON + 152;
constexpr int inverseEntries = 28;

// Each symbol or Hanja first byte holds two rows of 94: 188 characters.
constexpr int16_t perFirstByte = 188;
constexpr int ksFirst = 0xD9, ksLast = 0xDE;
constexpr int hanjaFirst = 0xE0, hanjaLast = 0xF9;

}  // namespace

void _decode_KSSM(hcode_t* rec, int16_t first, int16_t second) {
    uint8_t b1 = uint8_t(first);
    uint8_t b2 = uint8_t(second);
    rec->first = b1;
    rec->second = b2;

    // Tested before the ranges and the syllable split, so this lead byte wins whatever it is set
    // to. A second byte below _HGR2nd gives type 0 and a negative index.
    if (b1 == _HGR1st) {
        rec->type = b2 < _HGR2nd ? 0 : 4;
        rec->index = int16_t(b2 - _HGR2nd);
        return;
    }

    int base = -1;
    if (b1 >= ksFirst && b1 <= ksLast) {
        rec->type = 3;
        base = ksFirst;
    } else if (b1 >= hanjaFirst && b1 <= hanjaLast) {
        rec->type = 2;
        base = hanjaFirst;
    }
    if (base >= 0) {
        int column;
        if (b2 >= 0x31 && b2 <= 0x7E) {
            column = b2 - 0x31;
        } else if (b2 >= 0x91 && b2 <= 0xFE) {
            // The second bytes skip 0x7F to 0x90. Subtracting 0x43 closes that gap: 0x7E gives
            // column 77 and 0x91 gives 78, up to 187 for 0xFE.
            column = b2 - 0x43;
        } else {
            column = 0;
            rec->type = 0;
        }
        rec->index = int16_t((b1 - base) * perFirstByte + column);
        return;
    }

    // The low 15 bits hold three 5-bit fields, and the medial one straddles the two bytes. For
    // 0x88 0x61 the fields are 2, 3 and 1, which the tables turn into jamo 1, 1 and 0, stored as
    // 0x81, 0xA1 and 0xC0.
    uint8_t initial = initialField[(b1 >> 2) & 0x1F];
    uint8_t medial = medialField[((b1 & 3) << 3) | (b2 >> 5)];
    uint8_t final = finalField[b2 & 0x1F];
    rec->type = (initial == 0xFF || medial == 0xFF || final == 0xFF) ? 0 : 1;
    // The offsets are added even for 0xFF, which wraps to 0x7F, 0x9F or 0xBF, so type has to be
    // checked before these are used.
    rec->initial = uint8_t(initial + 0x80);
    rec->medial = uint8_t(medial + 0xA0);
    rec->final = uint8_t(final + 0xC0);
}

void _encode_KSSM(uint8_t* first, uint8_t* second, hcode_t* rec) {
    uint8_t b1 = 0x20, b2 = 0x20;   // what a record without a code gives
    switch (rec->type) {
    case 1: {
        uint8_t i = uint8_t(rec->initial - 0x80);
        uint8_t m = uint8_t(rec->medial - 0xA0);
        uint8_t f = uint8_t(rec->final - 0xC0);
        // An index past the inverse tables has no code: it stays invalid
        // rather than reading beyond them.
        if (i >= inverseEntries || m >= inverseEntries || f >= inverseEntries) break;
        uint8_t fi = inverseInitial[i], fm = inverseMedial[m], ff = inverseFinal[f];
        // Rebuilds the fields with the top bit set: jamo 1, 1, 0 give fields 2, 3, 1 and so 0x88
        // 0x61 again.
        b1 = uint8_t(0x80 | (fi << 2) | (fm >> 3));
        b2 = uint8_t((fm << 5) | ff);
        break;
    }
    case 2:
    case 3: {
        int16_t q = int16_t(rec->index / perFirstByte);
        int16_t r = int16_t(rec->index % perFirstByte);
        b1 = uint8_t(q + (rec->type == 2 ? hanjaFirst : ksFirst));
        b2 = uint8_t(r + 0x31);
        // Jumps the gap between the two ranges of second bytes: remainder 78 gives 0x7F, which
        // becomes 0x91.
        if (r + 0x31 > 0x7E) b2 = uint8_t(b2 + 0x12);
        break;
    }
    case 4:
        b1 = _HGR1st;
        b2 = uint8_t(rec->index + _HGR2nd);
        break;
    default:
        break;
    }
    *first = b1;
    *second = b2;
}

codeconv_t _code_KSSM = {_decode_KSSM, _encode_KSSM};
// Text output decodes through this pointer, so replacing it changes the code that strings are read
// in.
codeconv_t* _code = &_code_KSSM;
