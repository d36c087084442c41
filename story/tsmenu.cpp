#include "story/story.h"

void TalksMenu(uint8_t*) {}
