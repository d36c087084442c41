// The Esc menu: save, load and quit. Only quit does anything: it closes the
// story file, and the caller ends the story.
#include "story/story.h"

#include "screenutil/screenutil.h"

namespace {

// " 게임  저  장", " 게임  읽  기", " 게임  마치기" in Johab.
uint8_t SAVEENTRY[] = {0x20, 0x89, 0x41, 0xB7, 0xB1, 0x20, 0x20, 0xB8, 0xE1, 0x20, 0x20, 0xB8, 0x77, 0};
uint8_t LOADENTRY[] = {0x20, 0x89, 0x41, 0xB7, 0xB1, 0x20, 0x20, 0xB7, 0xAA, 0x20, 0x20, 0x8B, 0xA1, 0};
uint8_t QUITENTRY[] = {0x20, 0x89, 0x41, 0xB7, 0xB1, 0x20, 0x20, 0xA0, 0x61, 0xC3, 0xA1, 0x8B, 0xA1, 0};

constexpr int16_t QUIT = 2;

}  // namespace

uint8_t* LISTMENU[3] = {SAVEENTRY, LOADENTRY, QUITENTRY};

int16_t UserMenu() {
    if (ListMenu(1, 1, LISTMENU, 3) != QUIT) return 0;
    StoryFileClose();
    return -1;
}
