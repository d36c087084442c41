// The script interpreter: reads the story record by record, polls the
// keyboard once per record for Esc, and runs the handler of every command
// word that the record's first word matches.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstring>

#include "hangul/hangul.h"
#include "screenutil/screenutil.h"

int16_t MENUCOUNT = 0;

namespace {

constexpr int16_t ESC = 27;

void ClearScreen(uint8_t*) { hclrscr(); }
void StopMusicLine(uint8_t*) { MusicStopMenu(); }
void FadeIn(uint8_t*) { Fade_In(); }
void FadeOut(uint8_t*) { Fade_Out(); }
void EndStory(uint8_t*) {
    StoryFileClose();
    MusicStopMenu();
}

struct COMMAND {
    const char* word;
    bool prefix;  // matches every word that begins with it
    void (*run)(uint8_t* src);
    bool ends;    // the story ends after it
};

// Every entry is compared, in this order, and each one that matches runs.
const COMMAND COMMANDS[] = {
    {"PM", false, MusicMenu, false},
    {"TAS", false, TalkAniMenu, false},
    {"TAE", false, TalkAniEndMenu, false},
    {"VR", false, ReadVarMenu, false},
    {"VW", false, WriteVarMenu, false},
    {"VN", false, VarNumMenu, false},
    {"GT", false, GotoMenu, false},
    {"M", false, MenuMenu, false},
    {"MN", false, MenuNum, false},
    {"CLS", true, ClearScreen, false},
    {"SM", true, StopMusicLine, false},
    {"FI", true, FadeIn, false},
    {"FO", true, FadeOut, false},
    {"END", true, EndStory, true},
    {"PS", false, PrintsMenu, false},
    {"TS", false, TalksMenu, false},
    {"PI", false, PutImageMenu, false},
    {"SPI", false, SPutImageMenu, false},
};

bool matches(const COMMAND& c, const uint8_t* command) {
    const uint8_t* word = reinterpret_cast<const uint8_t*>(c.word);
    size_t n = c.prefix ? std::strlen(c.word) : STORY_LINE_BUFFER;
    return SameLetters(command, word, n);
}

}  // namespace

void MainLoop(uint8_t* file) {
    uint8_t string[STORY_LINE_BUFFER] = {};
    uint8_t command[STORY_LINE_BUFFER] = {};

    StartVar();
    ClearStoryWarnings();
    StoryFileOpen(file);
    // At the end of the file the story ends as it is: its music plays on
    // into the credits.
    while (GetString(string) != -1) {
        GetCommand(string, command);
        if (getkey() == ESC && UserMenu() == -1) {
            MusicStopMenu();
            return;
        }
        for (const COMMAND& c : COMMANDS) {
            if (!matches(c, command)) continue;
            c.run(string);
            if (c.ends) return;
        }
    }
}
