// PM starts background music, SM stops it.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstdio>
#include <cstring>

#include "midi/midi.h"

// Tries to start the music first, then turns a failure code into a warning and returns normally,
// so the script goes on without music.
void MusicMenu(uint8_t* src) {
    char name[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), name, 2);
    int started = StartMusic(name);

    // Read again because GetOption leaves the blank behind an inner word, which the message should
    // not quote.
    char file[STORY_LINE_BUFFER];
    NamedWord(src, 2, file);
    char text[2 * STORY_LINE_BUFFER + 64];
    switch (started) {
    case MUSIC_NO_FILE:
        std::snprintf(text, sizeof text, "cannot open the MIDI file %s%s", SaidName(file), NameCause(file).c_str());
        break;
    case MUSIC_TOO_LARGE:
        std::snprintf(text, sizeof text, "the MIDI file %s is too large to play (more than %lu bytes)", SaidName(file),
                      MUSIC_MAX_FILE);
        break;
    case MUSIC_UNREADABLE:
        std::snprintf(text, sizeof text, "cannot read the MIDI file %s", SaidName(file));
        break;
    case MUSIC_NOT_MIDI:
        std::snprintf(text, sizeof text, "%s is not a Standard MIDI File that can be played", SaidName(file));
        break;
    // Every result without a case above, success included, leaves without a warning.
    default:
        return;
    }
    // This handler reads no further record, so the place is still the command's own line.
    StoryWarning(StoryPlace(), text);
}

void MusicStopMenu() { StopMusic(); }
