// GT story label: go on after the first record of the story file that
// begins with the label. The search starts at the top of the file, so a GT
// into the story in use can jump backwards. A label that is not found is
// said to the author; the story then ends at the end of that file.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstdio>
#include <cstring>

void GotoMenu(uint8_t* src) {
    STORYPLACE at = StoryPlace();
    StoryFileClose();
    uint8_t FILENAME[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), reinterpret_cast<char*>(FILENAME), 2);
    StoryFileOpen(FILENAME);

    uint8_t label[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), reinterpret_cast<char*>(label), 3);
    size_t L = std::strlen(reinterpret_cast<char*>(label));
    // A file that cannot be opened or is no story was said as it opened.
    if (!StoryFileIsOpen()) return;

    // The label's last byte is left out: it is the blank behind it when
    // another word follows, and the label's own last character when it ends
    // the line (its line-end byte already gone). An empty label finds only
    // an empty record.
    uint8_t string[STORY_LINE_BUFFER];
    while (GetString(string) != -1) {
        if (L == 0 ? string[0] == 0 : SameLetters(string, label, L - 1)) return;
    }
    char story[STORY_LINE_BUFFER], name[STORY_LINE_BUFFER];
    NamedWord(src, 2, story);
    NamedWord(src, 3, name);
    char text[3 * STORY_LINE_BUFFER];
    std::snprintf(text, sizeof text, "no line of %s.KIB begins with the label %s", story, SaidName(name));
    StoryWarning(at, text);
}
