// The whole-glyph fonts: KS symbols, graphic symbols, English 8 x 16.
#pragma once

#include "glyph.h"

// Rows 1-12 of KS X 1001, 94 columns each: glyph 94 (row - 1) + column - 1.
// `missing` counts the places that have no character or no Unifont glyph.
std::vector<Glyph16> ksSymbols(const Unifont& font, int& missing);

// The 128 graphic symbols D4 80 to D4 FF; glyph 0x7A is the page mark.
std::vector<Glyph16> graphicSymbols(const Unifont& font);

// One-byte codes 0x00-0x7F: ASCII, and the PC picture symbols at 0x01-0x1F
// and 0x7F. `missing` counts the codes the console font has no glyph for.
std::vector<std::array<uint8_t, 16>> englishFont(const ConsoleFont& font, int& missing);
