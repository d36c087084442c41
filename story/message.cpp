#include "story/story.h"

void Message(uint8_t**, int16_t, int16_t) {}
