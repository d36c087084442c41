// The text lines of a PS or TS command, read from the story file.
#pragma once

#include <cstdint>

// Reads the count text lines that follow a PS or TS line and shows them in
// the message area, with typewriter timing when wait is not 0.
void ShowTextLines(uint8_t* src, int16_t wait);
