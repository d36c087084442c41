// Talk animations: five slots, each a small picture of three frames that the
// message area advances while it writes text.
#pragma once

#include <cstdint>

constexpr int TALKANISLOTS = 5;
constexpr int TALKANIFRAMES = 3;

struct TALKANISLOT {
    int16_t x;      // top-left corner of the frames, window-relative pixels
    int16_t y;
    uint8_t* buffer[TALKANIFRAMES];   // screen images in far-heap blocks, or null
};

extern TALKANISLOT TALKANIMATE[TALKANISLOTS];
extern int16_t TALKANINUM[TALKANISLOTS];    // frame the next step draws, 0-2
extern uint8_t TALKANISTATE[TALKANISLOTS];  // 1 while the slot is on
