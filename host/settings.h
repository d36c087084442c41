// Reading the settings the environment gives: each one from its text, with
// the reason when the text is wrong. Nothing here looks at the environment
// itself or starts anything (frontend.h does).
#pragma once

#include "pc/pc.h"

#include <string>

namespace host {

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
// False with the reason in `error`. `clockNamed`, when given, tells whether
// the text named the clock.
bool machineFromText(const std::string& text, pc::Config& config, std::string& error, bool* clockNamed = nullptr);

// A window scale: empty (0: the largest that fits) or 1 to 8. False with the
// reason in `error`.
bool scaleFromText(const std::string& text, int& scale, std::string& error);

// Where the MIDI line goes: synth, log:FILE or none (empty: synth). False
// with the reason in `error`.
struct MidiSetting {
    enum class Kind { Synth, Log, None };
    Kind kind = Kind::Synth;
    std::string logPath;   // Log: the file
};
bool midiFromText(const std::string& text, MidiSetting& midi, std::string& error);

}  // namespace host
