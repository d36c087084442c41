#include "story/story.h"

void TalkAniMenu(uint8_t*) {}
void TalkAniEndMenu(uint8_t*) {}
