#include "story/story.h"

void LoadTalkGDF(int16_t, int16_t, uint8_t*, uint8_t, uint8_t, uint8_t) {}
void PlayTalkAnimate() {}
void TalkAniOn(int16_t) {}
void FreeAnimate(uint8_t) {}
void TalkAniEnd(uint8_t) {}
