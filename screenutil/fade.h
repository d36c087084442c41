// State of the palette fades, for the code that needs to look at it or put
// it back (the fades themselves are declared in screenutil/screenutil.h).
#pragma once

#include <cstdint>

// The DAC colours the last Fade_Out saved, 0-63 each.
extern uint8_t red[256];
extern uint8_t green[256];
extern uint8_t blue[256];

// Steps of a fade in and of a fade out.
extern int16_t in_rate;
extern int16_t out_rate;

// Calls of WaitVerticalRetrace since it last waited; it waits when this is 30.
extern int16_t pass;
