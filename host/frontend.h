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

// A machine from words separated by commas. The first may name a profile:
//   vga            VGA, display combination code 08h (the default)
//   vga-mono, vga-0b, vga-0c     VGA with the code 07h, 0Bh, 0Ch
//   vga-nodcc      VGA BIOS without the display-combination service, Z449 in its ROM
//   vga-plain      VGA BIOS with neither
//   ega            EGA, colour monitor, 256 KB, switch setting 9
//   ega-64k, ega-128k, ega-mono
//   hercules, mda, cga           (in text mode 7, 7 and 3)
// and then settings:
//   mode=HH        BIOS video mode at start, hexadecimal (00 = none kept)
//   keyboard=enhanced|plain
//   mpu=330|320|none|stuck|uart  (uart: left in UART mode, at 330h)
//   memory=64k|128k|192k|256k    switch=N     (EGA)
//   far=N, near=N  heap budgets in bytes (suffix k or m)
//   clock=virtual|real
// False with the reason in `error`.
bool machineFromText(const std::string& text, pc::Config& config, std::string& error);

}  // namespace host
