#include "story/story.h"

void PrintsMenu(uint8_t*) {}
