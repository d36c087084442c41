// M count: a list menu of the count lines that follow, whose choice goes to
// MENUCOUNT; MN value count: skips count records unless MENUCOUNT is value.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstring>

#include "hangul/hangul.h"
#include "pc/pc.h"
#include "screenutil/screenutil.h"

namespace {

char NOMEMORY[] = "Memory Error........";

// The list menu stands at the top-left cell in 8 x 16 cells, one cell of
// face right of its widest entry and a row below its last; entries and rows
// beyond the screen are not shown.
int16_t entriesThatFit() {
    int16_t n = int16_t((_pymax - 32) / 16);
    return n < 1 ? 1 : n;
}
size_t widthThatFits() {
    int w = (_pxmax - 16) / 8;
    return w < 2 ? 2 : size_t(w);
}

// Cuts an entry to the width of the screen, never inside a two-byte code.
void fitEntry(uint8_t* text) {
    size_t width = widthThatFits();
    size_t i = 0;
    while (text[i] != 0) {
        size_t n = (text[i] >= 0x80 && text[i + 1] != 0) ? 2 : 1;
        if (i + n > width) break;
        i += n;
    }
    text[i] = 0;
}

void freeEntries(uint8_t** entries, int16_t count) {
    for (int16_t i = 0; i < count; i++) pc::free(entries[i]);
    pc::free(entries);
}

void dropRecords(int16_t count) {
    uint8_t string[STORY_LINE_BUFFER];
    for (int16_t i = 0; i < count; i++)
        if (GetString(string) == -1) return;
}

}  // namespace

void MenuMenu(uint8_t* src) {
    int16_t count = int16_t(GetNumber(src, 2));
    // A menu needs an entry; without one there is no menu and no choice.
    if (count <= 0) return;
    int16_t shown = count < entriesThatFit() ? count : entriesThatFit();

    uint8_t** entries = static_cast<uint8_t**>(pc::malloc(sizeof(uint8_t*) * size_t(shown)));
    if (entries == nullptr) {
        NoticeBox(reinterpret_cast<uint8_t*>(NOMEMORY));
        return;
    }
    uint8_t string[STORY_LINE_BUFFER];
    for (int16_t i = 0; i < shown; i++) {
        GetString(string);
        size_t len = std::strlen(reinterpret_cast<char*>(string));
        uint8_t* copy = static_cast<uint8_t*>(pc::malloc(len + 1));
        if (copy == nullptr) {
            NoticeBox(reinterpret_cast<uint8_t*>(NOMEMORY));
            freeEntries(entries, i);
            return;
        }
        std::memcpy(copy, string, len + 1);
        fitEntry(copy);
        entries[i] = copy;
    }
    // Entry lines that do not fit on the screen still belong to the menu.
    dropRecords(int16_t(count - shown));

    MENUCOUNT = ListMenu(1, 1, entries, shown);
    freeEntries(entries, shown);
}

void MenuNum(uint8_t* src) {
    int16_t value = int16_t(GetNumber(src, 2));
    if (MENUCOUNT == value) return;
    dropRecords(int16_t(GetNumber(src, 3)));
}
