/*
 * Checks how SDL key presses turn into the 16-bit words a PC BIOS gives a program, and SDL
 * modifiers into the BIOS shift flags. A word has the scan code in its high byte and the
 * character, or 0 or E0h, in its low byte. One table runs each key through both BIOS kinds, since
 * the plain one lacks some keys and reports others differently. A second test derives the letter
 * codes from the keyboard rows, independently of the table.
 */
#include "host/sdlkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using host::BiosKind;
using host::biosKeyWord;
using host::biosShiftState;

// One key press with its modifiers and the word expected from each BIOS kind. An expected 0 means
// that the key gives no word there, as with F11 on the plain BIOS.
struct KeyCase {
    const char* name;
    SDL_Scancode key;
    uint16_t mod;
    uint16_t enhanced;  // word from the enhanced BIOS's keyboard interrupt
    uint16_t plain;     // word from the plain BIOS's
};

// Four hex digits make a mismatch readable as scan code and character, where the bare integers
// would print in decimal.
std::string hex(uint16_t w) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", w);
    return buf;
}

TEST(SdlKeys, WordsForBothBiosKinds) {
    // Shift and Caps Lock cancel out on letters: either alone gives 0x1E41 for A, both together
    // 0x1E61. Num Lock and Shift cancel out the same way on the pad, so pad 8 with both is the
    // cursor word 0x4800 again. Caps Lock does not touch digits, and Num Lock does not touch the
    // separate cursor block. That block carries E0h in its low byte on the enhanced BIOS and 0 on
    // the plain one: Up is 0x48E0 or 0x4800. Function keys move to another range with each
    // modifier, F1 from 0x3B00 to 0x5400 with Shift and 0x5E00 with Ctrl.
    const std::vector<KeyCase> cases = {
        {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61, 0x1E61},
        {"shift a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41, 0x1E41},
        {"caps a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41, 0x1E41},
        {"caps shift a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61, 0x1E61},
        {"z", SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A, 0x2C7A},
        {"q", SDL_SCANCODE_Q, KMOD_NONE, 0x1071, 0x1071},
        {"m", SDL_SCANCODE_M, KMOD_NONE, 0x326D, 0x326D},
        {"ctrl c", SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03, 0x2E03},
        {"alt x", SDL_SCANCODE_X, KMOD_LALT, 0x2D00, 0x2D00},
        {"1", SDL_SCANCODE_1, KMOD_NONE, 0x0231, 0x0231},
        {"shift 1", SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221, 0x0221},
        {"0", SDL_SCANCODE_0, KMOD_NONE, 0x0B30, 0x0B30},
        {"shift 2 (caps lock leaves digits alone)", SDL_SCANCODE_2, KMOD_LSHIFT | KMOD_CAPS, 0x0340, 0x0340},
        {"alt 1", SDL_SCANCODE_1, KMOD_LALT, 0x7800, 0x7800},
        {"minus", SDL_SCANCODE_MINUS, KMOD_NONE, 0x0C2D, 0x0C2D},
        {"shift equals", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, 0x0D2B, 0x0D2B},
        {"semicolon", SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0x273B, 0x273B},
        {"shift quote", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, 0x2822, 0x2822},
        {"shift slash", SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F, 0x353F},
        {"alt semicolon", SDL_SCANCODE_SEMICOLON, KMOD_LALT, 0x2700, 0},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D, 0x1C0D},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B, 0x011B},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08, 0x0E08},
        {"alt Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LALT, 0x0E00, 0},
        {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, 0x0F09, 0x0F09},
        {"shift Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00, 0x0F00},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920, 0x3920},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B00, 0x3B00},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, 0x4400, 0x4400},
        {"shift F1", SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400, 0x5400},
        {"ctrl F1", SDL_SCANCODE_F1, KMOD_LCTRL, 0x5E00, 0x5E00},
        {"alt F10", SDL_SCANCODE_F10, KMOD_LALT, 0x7100, 0x7100},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, 0x8500, 0},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, 0x8600, 0},
        {"shift F12", SDL_SCANCODE_F12, KMOD_LSHIFT, 0x8800, 0},
        {"alt F12", SDL_SCANCODE_F12, KMOD_LALT, 0x8C00, 0},
        // The separate cursor block.
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x48E0, 0x4800},
        {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, 0x50E0, 0x5000},
        {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0x4BE0, 0x4B00},
        {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4DE0, 0x4D00},
        {"Home", SDL_SCANCODE_HOME, KMOD_NONE, 0x47E0, 0x4700},
        {"End", SDL_SCANCODE_END, KMOD_NONE, 0x4FE0, 0x4F00},
        {"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x49E0, 0x4900},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x51E0, 0x5100},
        {"Ins", SDL_SCANCODE_INSERT, KMOD_NONE, 0x52E0, 0x5200},
        {"Del", SDL_SCANCODE_DELETE, KMOD_NONE, 0x53E0, 0x5300},
        {"Up with Num Lock (block ignores it)", SDL_SCANCODE_UP, KMOD_NUM, 0x48E0, 0x4800},
        {"shift Down", SDL_SCANCODE_DOWN, KMOD_LSHIFT, 0x50E0, 0x5000},
        {"ctrl Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x73E0, 0x7300},
        {"ctrl Up", SDL_SCANCODE_UP, KMOD_LCTRL, 0x8DE0, 0},
        {"alt Up", SDL_SCANCODE_UP, KMOD_LALT, 0x9800, 0},
        // The numeric pad.
        {"pad 8", SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800, 0x4800},
        {"pad 2", SDL_SCANCODE_KP_2, KMOD_NONE, 0x5000, 0x5000},
        {"pad 8 with Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838, 0x4838},
        {"shift pad 8", SDL_SCANCODE_KP_8, KMOD_LSHIFT, 0x4838, 0x4838},
        {"shift pad 8 with Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800, 0x4800},
        {"pad 0 with Num Lock", SDL_SCANCODE_KP_0, KMOD_NUM, 0x5230, 0x5230},
        {"pad point with Num Lock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x532E, 0x532E},
        {"pad 5", SDL_SCANCODE_KP_5, KMOD_NONE, 0x4C00, 0},
        {"pad 5 with Num Lock", SDL_SCANCODE_KP_5, KMOD_NUM, 0x4C35, 0x4C35},
        {"ctrl pad 4", SDL_SCANCODE_KP_4, KMOD_LCTRL, 0x7300, 0x7300},
        {"ctrl pad 8", SDL_SCANCODE_KP_8, KMOD_LCTRL, 0x8D00, 0},
        {"pad minus", SDL_SCANCODE_KP_MINUS, KMOD_NONE, 0x4A2D, 0x4A2D},
        {"pad plus", SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x4E2B, 0x4E2B},
        {"pad star", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A, 0x372A},
        {"ctrl pad star", SDL_SCANCODE_KP_MULTIPLY, KMOD_LCTRL, 0x9600, 0},
        {"pad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D, 0x1C0D},
        {"ctrl pad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RCTRL, 0xE00A, 0x1C0A},
        {"pad slash", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0xE02F, 0x352F},
        // Keys that give no word.
        {"left shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0, 0},
        {"caps lock", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, 0, 0},
        {"ctrl alt a", SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT, 0, 0},
        {"ctrl 1", SDL_SCANCODE_1, KMOD_LCTRL, 0, 0},
        {"unknown key", SDL_SCANCODE_APPLICATION, KMOD_NONE, 0, 0},
    };
    // Both kinds are checked for each row, and the row's name goes into the failure message
    // because the loop hides which one failed.
    for (const KeyCase& c : cases) {
        EXPECT_EQ(hex(biosKeyWord(c.key, c.mod, BiosKind::Enhanced)), hex(c.enhanced))
            << c.name << " (enhanced)";
        EXPECT_EQ(hex(biosKeyWord(c.key, c.mod, BiosKind::Plain)), hex(c.plain)) << c.name << " (plain)";
    }
}

TEST(SdlKeys, EveryLetterHasItsPcScanCode) {
    // The top row of letters runs 10h-19h, the home row 1Eh-26h, the bottom 2Ch-32h.
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Scan code of the first letter in each row; the others follow by one per key. For w, row 0
    // and position 1 give 0x11, so the expected word is 0x1177.
    const uint8_t first[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            char ch = rows[r][i];
            // SDL numbers its letter keys alphabetically, not by position, so the offset from 'a'
            // finds the key while the row position finds the PC code.
            auto key = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (ch - 'a'));
            EXPECT_EQ(biosKeyWord(key, KMOD_NONE, BiosKind::Enhanced), (first[r] + i) << 8 | ch) << ch;
        }
    }
}

TEST(SdlKeys, ShiftState) {
    EXPECT_EQ(biosShiftState(KMOD_NONE, BiosKind::Enhanced), 0);
    // Right Shift is bit 0 and left Shift bit 1, so the two stay distinct.
    EXPECT_EQ(biosShiftState(KMOD_RSHIFT, BiosKind::Enhanced), 0x01);
    // 0x62 is left Shift 0x02, Num Lock 0x20 and Caps Lock 0x40 together.
    EXPECT_EQ(biosShiftState(KMOD_LSHIFT | KMOD_NUM | KMOD_CAPS, BiosKind::Plain), 0x62);
    // The enhanced BIOS adds a high byte that tells left from right: 0x04 says that a Ctrl key is
    // down, 0x0100 that it is the left one. Right Alt likewise gives 0x08 and 0x0800.
    EXPECT_EQ(biosShiftState(KMOD_LCTRL, BiosKind::Enhanced), 0x0104);
    EXPECT_EQ(biosShiftState(KMOD_RALT, BiosKind::Enhanced), 0x0808);
    // The plain BIOS leaves the high byte clear, so Alt 0x08 and Ctrl 0x04 make 0x0C whichever
    // side was pressed.
    EXPECT_EQ(biosShiftState(KMOD_RALT | KMOD_LCTRL, BiosKind::Plain), 0x0C);
}

}  // namespace
