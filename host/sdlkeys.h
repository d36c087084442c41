// Keys of the host keyboard as a PC's keyboard BIOS puts them into its
// buffer. The key is taken by its place on the keyboard (scan code) and read
// with the US layout, as on a DOS PC without a keyboard driver.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace host {

enum class BiosKind {
    Plain,     // knows the 84-key keyboard only: the separate cursor block
               // reads as the numeric pad, F11, F12 and the newer
               // combinations give nothing
    Enhanced,  // the 101-key BIOS: cursor-block keys carry E0h in AL
};

// The key word (scan code << 8 | character) for a key press with the
// modifiers `mod` (SDL's KMOD_ bits, caps and num lock included); 0 when the
// key puts nothing into the buffer (shift keys, locks, unknown keys).
uint16_t biosKeyWord(SDL_Scancode key, uint16_t mod, BiosKind kind);

// What the shift-state calls report: AL (02h) the shift keys and lock
// states, AH (12h, enhanced only) the left and right Ctrl and Alt keys.
uint16_t biosShiftState(uint16_t mod, BiosKind kind);

}  // namespace host
