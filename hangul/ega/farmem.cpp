// Copying and OR-ing blocks of far memory, word by word and the odd byte
// last. Blocks must not overlap (copy) and stay within one segment.
#include "hangul/ega/ega.h"

void farmemcpy(void* dst, const void* src, uint16_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint16_t i = 0;
    for (uint16_t words = n / 2; words > 0; --words, i += 2) {
        uint8_t lo = s[i], hi = s[i + 1];
        d[i] = lo;
        d[i + 1] = hi;
    }
    if (n & 1) d[i] = s[i];
}

void farmemadd(void* dst, const void* src, uint16_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint16_t i = 0;
    for (uint16_t words = n / 2; words > 0; --words, i += 2) {
        uint8_t lo = s[i], hi = s[i + 1];
        d[i] |= lo;
        d[i + 1] |= hi;
    }
    if (n & 1) d[i] |= s[i];
}
