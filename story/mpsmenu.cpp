// PM starts background music, SM stops it.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstring>

#include "midi/midi.h"

void MusicMenu(uint8_t* src) {
    char name[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), name, 2);
    PlayMusic(name);
}

void MusicStopMenu() { StopMusic(); }
