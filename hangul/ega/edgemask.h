// The edge bytes of a run of pixels across a row: the Bit Masks that cover
// the run's bits in its first and its last screen byte.
#pragma once

#include <cstdint>

struct leftedge_t {
    uint8_t mask;   // bits s to the run's end, at most to the byte's last bit
    int16_t rest;   // pixels of the run right of this byte; 0 when it ends in it
};

// A run of w pixels from bit s (0-7) of its first byte.
inline leftedge_t EGA_leftedge(int16_t s, int16_t w) {
    uint8_t mask = uint8_t(0xFF >> s);
    int16_t rest = int16_t(w + s - 8);
    if (rest < 0) {
        int16_t k = int16_t(-rest);   // the byte's bits right of the run
        mask = k >= 8 ? 0 : uint8_t((mask >> k) << k);
        rest = 0;
    }
    return {mask, rest};
}

// The last byte of a run that covers its first q bits (1-7).
inline uint8_t EGA_rightedge(int16_t q) { return uint8_t(~(0xFF >> q)); }
