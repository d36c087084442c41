// TS: text lines typed into the message area byte by byte.
#include "story/story.h"
#include "story/textlines.h"

void TalksMenu(uint8_t* src) { ShowTextLines(src, 1); }
