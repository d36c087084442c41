// PS: text lines shown in the message area at once.
#include "story/story.h"
#include "story/textlines.h"

void PrintsMenu(uint8_t* src) { ShowTextLines(src, 0); }
