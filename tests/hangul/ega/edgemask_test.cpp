// The Bit Masks of a run's edge bytes, which the box fill, the image put and
// the scroll share.
#include "hangul/ega/edgemask.h"

#include <gtest/gtest.h>

namespace {

TEST(EdgeMask, FirstByteCoversTheRunFromItsBitToItsEndOrTheByteEnd) {
    struct Case {
        int16_t s, w;
        uint8_t mask;
        int16_t rest;
    } cases[] = {
        {0, 8, 0xFF, 0},  {0, 1, 0x80, 0},  {0, 3, 0xE0, 0},  {0, 20, 0xFF, 12}, {1, 7, 0x7F, 0},
        {1, 8, 0x7F, 1},  {3, 2, 0x18, 0},  {3, 5, 0x1F, 0},  {3, 6, 0x1F, 1},   {7, 1, 0x01, 0},
        {7, 2, 0x01, 1},  {7, 640, 0x01, 639}, {5, 0, 0x00, 0},  {2, -40, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bit " + std::to_string(c.s) + ", " + std::to_string(c.w) + " pixels");
        leftedge_t e = EGA_leftedge(c.s, c.w);
        EXPECT_EQ(e.mask, c.mask);
        EXPECT_EQ(e.rest, c.rest);
    }
}

TEST(EdgeMask, LastByteCoversItsFirstBits) {
    const uint8_t masks[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    for (int16_t q = 1; q < 8; ++q) EXPECT_EQ(EGA_rightedge(q), masks[q]) << q;
}

// Every run of 1 to 24 pixels from every bit: the edge masks and the whole
// bytes between them cover its pixels once each and no other.
TEST(EdgeMask, TheEdgesAndWholeBytesCoverEachRunExactly) {
    for (int16_t s = 0; s < 8; ++s)
        for (int16_t w = 1; w <= 24; ++w) {
            uint32_t want = ((1u << w) - 1) << (32 - s - w), got = 0;
            leftedge_t e = EGA_leftedge(s, w);
            got |= uint32_t(e.mask) << 24;
            int16_t whole = int16_t(e.rest >> 3), q = int16_t(e.rest & 7);
            for (int16_t k = 0; k < whole; ++k) got |= 0xFFu << (16 - 8 * k);
            if (q) got |= uint32_t(EGA_rightedge(q)) << (16 - 8 * whole);
            EXPECT_EQ(got, want) << "bit " << s << ", " << w << " pixels";
        }
}

}  // namespace
