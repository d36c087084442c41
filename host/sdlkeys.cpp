/*
 * Translates an SDL scan code and modifier bits into the 16-bit word that a PC's BIOS would queue,
 * and modifier bits alone into the BIOS shift flags. Letters and function keys are worked out by
 * arithmetic, the other keys come from constant tables or a closing switch, and the first group
 * that knows the key settles the answer. No state is kept between calls, so the caller passes the
 * modifiers and the BIOS kind each time. A result of 0 means that nothing goes into the buffer.
 */
#include "host/sdlkeys.h"

#include <SDL_keycode.h>

namespace host {

namespace {

// The scan code goes into the high byte and the character into the low one: word(0x1E, 'a') is
// 0x1E61.
constexpr uint16_t word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// A key of the typewriter block: its words unshifted, shifted, with Ctrl and
// with Alt (0: none). `altEnhanced`/`ctrlEnhanced`: only the enhanced BIOS
// knows that combination.
struct MainKey {
    SDL_Scancode key;
    uint8_t scan;
    uint8_t normal, shifted;
    uint16_t ctrl, alt;
    bool ctrlEnhanced, altEnhanced;
};

// Shift+Tab has no character but still gives a word, 0x0F00, because the scan code is added to it.
// The Ctrl and Alt columns hold finished words, so a 0 there means no key at all.
constexpr MainKey kMainKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B, 0x011B, 0x0100, false, true},
    {SDL_SCANCODE_1, 0x02, '1', '!', 0, 0x7800, false, false},
    {SDL_SCANCODE_2, 0x03, '2', '@', 0x0300, 0x7900, false, false},
    {SDL_SCANCODE_3, 0x04, '3', '#', 0, 0x7A00, false, false},
    {SDL_SCANCODE_4, 0x05, '4', '$', 0, 0x7B00, false, false},
    {SDL_SCANCODE_5, 0x06, '5', '%', 0, 0x7C00, false, false},
    {SDL_SCANCODE_6, 0x07, '6', '^', 0x071E, 0x7D00, false, false},
    {SDL_SCANCODE_7, 0x08, '7', '&', 0, 0x7E00, false, false},
    {SDL_SCANCODE_8, 0x09, '8', '*', 0, 0x7F00, false, false},
    {SDL_SCANCODE_9, 0x0A, '9', '(', 0, 0x8000, false, false},
    {SDL_SCANCODE_0, 0x0B, '0', ')', 0, 0x8100, false, false},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x0C1F, 0x8200, false, false},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+', 0, 0x8300, false, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08, 0x0E7F, 0x0E00, false, true},
    {SDL_SCANCODE_TAB, 0x0F, 0x09, 0x00, 0x9400, 0xA500, true, true},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B, 0x1A00, false, true},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D, 0x1B00, false, true},
    {SDL_SCANCODE_RETURN, 0x1C, 0x0D, 0x0D, 0x1C0A, 0x1C00, false, true},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', 0, 0x2700, false, true},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', 0, 0x2800, false, true},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~', 0, 0x2900, false, true},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C, 0x2B00, false, true},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<', 0, 0x3300, false, true},
    {SDL_SCANCODE_PERIOD, 0x34, '.', '>', 0, 0x3400, false, true},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?', 0, 0x3500, false, true},
    {SDL_SCANCODE_SPACE, 0x39, ' ', ' ', 0x3920, 0x3920, false, false},
};

// PC scan codes of the letters A to Z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// A key of the numeric pad's cursor and digit keys, with its twin in the
// separate cursor block (SDL_SCANCODE_UNKNOWN for the centre key).
struct PadKey {
    SDL_Scancode pad, block;
    uint8_t scan;
    uint8_t digit;
    // Unlike the words in the other tables this is a bare scan code, because the low byte depends
    // on where the key sits: Ctrl+Home is 0x77E0 from the cursor block of the enhanced BIOS and
    // 0x7700 from the pad.
    uint8_t ctrlScan;   // Ctrl with the key (pad and block)
    bool ctrlEnhanced;  // that Ctrl combination is the enhanced BIOS's only
    uint8_t altScan;    // Alt with the cursor-block key (enhanced)
};

constexpr PadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME, 0x47, '7', 0x77, false, 0x97},
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP, 0x48, '8', 0x8D, true, 0x98},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP, 0x49, '9', 0x84, false, 0x99},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT, 0x4B, '4', 0x73, false, 0x9B},
    {SDL_SCANCODE_KP_5, SDL_SCANCODE_UNKNOWN, 0x4C, '5', 0x8F, true, 0},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT, 0x4D, '6', 0x74, false, 0x9D},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END, 0x4F, '1', 0x75, false, 0x9F},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN, 0x50, '2', 0x91, true, 0xA0},
    {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN, 0x51, '3', 0x76, false, 0xA1},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT, 0x52, '0', 0x92, true, 0xA2},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE, 0x53, '.', 0x93, true, 0xA3},
};

// The grey keys of the pad with their Ctrl and Alt words (enhanced only).
struct GreyKey {
    SDL_Scancode key;
    uint8_t scan, ch;
    uint16_t ctrl, alt;
};

constexpr GreyKey kGreyKeys[] = {
    {SDL_SCANCODE_KP_MINUS, 0x4A, '-', 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E, '+', 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', 0x9600, 0x3700},
};

// Alt is tested before Ctrl and Ctrl before Shift, so Shift makes no difference once one of the
// others is down.
uint16_t functionKey(int n, bool shift, bool ctrl, bool alt, BiosKind kind) {
    if (n <= 10) {
        // F1 to F10 have consecutive scan codes, and each modifier moves the whole run by a fixed
        // distance: F1 is 0x3B, with Shift 0x54, with Ctrl 0x5E and with Alt 0x68.
        uint8_t scan = static_cast<uint8_t>(0x3B + n - 1);
        if (alt) return word(static_cast<uint8_t>(scan + 0x2D), 0);
        if (ctrl) return word(static_cast<uint8_t>(scan + 0x23), 0);
        if (shift) return word(static_cast<uint8_t>(scan + 0x19), 0);
        return word(scan, 0);
    }
    if (kind == BiosKind::Plain)
        return 0;
    // F11 and F12 form pairs of neighbouring codes, so each modifier step is 2: F11 is 0x85, with
    // Shift 0x87, with Ctrl 0x89 and with Alt 0x8B.
    uint8_t scan = static_cast<uint8_t>(0x85 + n - 11);
    if (alt) return word(static_cast<uint8_t>(scan + 6), 0);
    if (ctrl) return word(static_cast<uint8_t>(scan + 4), 0);
    if (shift) return word(static_cast<uint8_t>(scan + 2), 0);
    return word(scan, 0);
}

// Num Lock and Shift cancel each other on the pad: KP_7 gives 0x4737 with either one alone and
// 0x4700 with both or neither. A key of the separate block never gives a digit.
uint16_t padKey(const PadKey& k, bool fromBlock, bool shift, bool ctrl, bool alt, bool numLock,
                BiosKind kind) {
    const bool enhanced = kind == BiosKind::Enhanced;
    // The low byte E0h tells the separate block from the pad: Home is 0x47E0 here, but 0x4700 from
    // the pad. With Alt the low byte is 0, as the altScan codes already differ from the pad's.
    // This branch must come first, since the tests below it would treat the key as a pad key.
    if (fromBlock && enhanced) {
        if (alt) return word(k.altScan, 0);
        if (ctrl) return word(k.ctrlScan, 0xE0);
        return word(k.scan, 0xE0);
    }
    if (alt)
        return 0;  // Alt with pad digits composes a character code: not modelled
    // Ctrl+Left is 0x7300 on both kinds of BIOS, while Ctrl+Up is 0x8D00 on the enhanced one and
    // nothing on the plain one.
    if (ctrl)
        return (k.ctrlEnhanced && !enhanced) ? 0 : word(k.ctrlScan, 0);
    // On the plain BIOS a cursor-block key reads as the pad key in its
    // cursor meaning: the keyboard wraps it in shift codes when Num Lock is on.
    if (!fromBlock && (numLock != shift))
        return word(k.scan, k.digit);
    if (k.scan == 0x4C && !enhanced)
        return 0;  // the centre key without Num Lock is the enhanced BIOS's only
    return word(k.scan, 0);
}

}  // namespace

uint16_t biosKeyWord(SDL_Scancode key, uint16_t mod, BiosKind kind) {
    const bool shift = mod & KMOD_SHIFT;
    const bool ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_ALT;
    const bool caps = mod & KMOD_CAPS;
    const bool numLock = mod & KMOD_NUM;
    const bool enhanced = kind == BiosKind::Enhanced;
    // No table has a column for Ctrl and Alt together, so the pair is turned away here and the
    // code below can test them one at a time.
    if (ctrl && alt)
        return 0;

    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        // SDL numbers the letters from A to Z without gaps, so the difference serves as table
        // index, control code and letter offset. For C it is 2: Ctrl+C becomes 0x2E03.
        int i = key - SDL_SCANCODE_A;
        uint8_t scan = kLetterScan[i];
        if (alt) return word(scan, 0);
        if (ctrl) return word(scan, static_cast<uint8_t>(i + 1));
        // Shift and Caps Lock together cancel out, so A gives 'a' with both or neither and 'A'
        // with just one.
        return word(scan, static_cast<uint8_t>((shift != caps ? 'A' : 'a') + i));
    }
    for (const MainKey& k : kMainKeys) {
        if (k.key != key)
            continue;
        if (alt) return (k.altEnhanced && !enhanced) ? 0 : k.alt;
        if (ctrl) return (k.ctrlEnhanced && !enhanced) ? 0 : k.ctrl;
        // Caps Lock plays no part here, as it affects letters only.
        return word(k.scan, shift ? k.shifted : k.normal);
    }
    // functionKey counts from 1, hence the + 1; SDL's codes for F1 to F12 are consecutive.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12)
        return functionKey(key - SDL_SCANCODE_F1 + 1, shift, ctrl, alt, kind);
    for (const PadKey& k : kPadKeys) {
        if (k.pad == key)
            return padKey(k, false, shift, ctrl, alt, numLock, kind);
        // The centre key's row has SDL_SCANCODE_UNKNOWN as its block key. Without the second test
        // an unknown key would match that row and be read as the centre key.
        if (k.block == key && key != SDL_SCANCODE_UNKNOWN)
            return padKey(k, true, shift, ctrl, alt, numLock, kind);
    }
    for (const GreyKey& k : kGreyKeys) {
        if (k.key != key)
            continue;
        if (alt) return enhanced ? k.alt : 0;
        if (ctrl) return enhanced ? k.ctrl : 0;
        return word(k.scan, k.ch);
    }
    switch (key) {
    case SDL_SCANCODE_KP_ENTER:
        // The plain BIOS gives pad Enter the words of the main Enter key, 0x1C0D and 0x1C0A; the
        // enhanced one marks it with E0h in the high byte.
        if (!enhanced) return ctrl ? 0x1C0A : alt ? 0 : 0x1C0D;
        if (alt) return 0xA600;
        return ctrl ? 0xE00A : 0xE00D;
    case SDL_SCANCODE_KP_DIVIDE:
        if (!enhanced) return alt || ctrl ? 0 : 0x352F;
        if (alt) return 0xA400;
        return ctrl ? 0x9500 : 0xE02F;
    case SDL_SCANCODE_NONUSBACKSLASH:
        // The 102nd key of international keyboards.
        if (!enhanced || alt || ctrl) return 0;
        return shift ? 0x567C : 0x565C;
    default:
        return 0;
    }
}

// AL has one bit for Ctrl and one for Alt whichever side is held, and AH tells the sides apart. On
// the enhanced BIOS the left Ctrl key alone gives 0x0104 and the right one 0x0404.
uint16_t biosShiftState(uint16_t mod, BiosKind kind) {
    uint16_t al = 0;
    if (mod & KMOD_RSHIFT) al |= 0x01;
    if (mod & KMOD_LSHIFT) al |= 0x02;
    if (mod & KMOD_CTRL) al |= 0x04;
    if (mod & KMOD_ALT) al |= 0x08;
    if (mod & KMOD_SCROLL) al |= 0x10;
    if (mod & KMOD_NUM) al |= 0x20;
    if (mod & KMOD_CAPS) al |= 0x40;
    if (kind == BiosKind::Plain)
        return al;
    uint16_t ah = 0;
    if (mod & KMOD_LCTRL) ah |= 0x01;
    if (mod & KMOD_LALT) ah |= 0x02;
    if (mod & KMOD_RCTRL) ah |= 0x04;
    if (mod & KMOD_RALT) ah |= 0x08;
    return static_cast<uint16_t>(ah << 8 | al);
}

}  // namespace host
