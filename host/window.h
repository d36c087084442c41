// The window front end: the screen in an SDL2 window, the host keyboard as the
// PC's keyboard, the MIDI line played by a General MIDI synthesizer
// (GAME_SOUNDFONT), on the real clock.
#pragma once

#include "pc/pc.h"

#include <string>

namespace host {

// A window of 640 x 480 times `scale` (0: the largest that fits). With
// `music` the MIDI line plays through the synthesizer; without it the host
// takes the bytes and drops them. nullptr when no window can be opened (no
// display), with the reason in `error`, or without `error` after one line on
// standard error. The host lives until the process ends.
pc::Host* makeWindowHost(const std::string& title, int scale, bool music, std::string* error = nullptr);

}  // namespace host
