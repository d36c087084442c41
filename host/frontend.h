// Choosing the front end and the machine from the environment (never from
// the command line, whose only argument is the story's name):
//
//   GAME_VIDEO     window | headless     default: window when a display is there
//   GAME_SCALE     1, 2, 3               default: the largest that fits
//   GAME_MIDI      synth | log:FILE | none   default: synth (headless: none)
//   GAME_SOUNDFONT a General MIDI .sf2   default: Debian's GM soundfont
//   GAME_KEYS      a key script (keyscript.h) for headless runs
//   GAME_SHOTS     a folder for headless PNG screenshots
//   GAME_MACHINE   the stand-in PC (machineFromText)
//
// Each setting is read from its text by settings.h.
#pragma once

#include "pc/pc.h"

#include <string>

namespace host {

// The front end; nullptr, after one line on standard error, when a setting
// is wrong or cannot work (an unknown video kind, a key script that cannot
// be read or has an unknown key name, a screenshot folder that cannot be
// made or written, GAME_VIDEO=window with no display). Without GAME_VIDEO:
// a window when a display is named, and when it cannot open the headless
// runner with a line saying so.
pc::Host* chooseHost(const std::string& storyName);
// Whether chooseHost gave a window.
bool chosenWindow();

// The machine GAME_MACHINE names, on the real clock under a window and the
// virtual one headless unless GAME_MACHINE names the clock; false, after one
// line on standard error, when GAME_MACHINE is wrong.
bool chooseMachine(pc::Config& config);

}  // namespace host
