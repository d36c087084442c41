// Screenshots of the stand-in PC's screen as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Writes width x height 0xRRGGBB pixels as an 8-bit RGB PNG; false (and the
// reason in `error`) when the file cannot be written. The file is made anew
// and takes the name when it is complete: a file or link at the name is
// replaced, never written into, and a failure leaves the name as it was. The
// reason names the file and says why ("NAME: cannot be written: REASON").
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);

// The screen as the monitor shows it, through the attribute palette and the
// DAC (640 x 480 in mode 12h, 640 x 350 in mode 10h, ...).
bool saveScreen(const std::string& path, std::string* error);

}  // namespace host
