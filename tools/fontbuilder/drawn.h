// The pieces of the compound vowels with a final, drawn as whole strokes
// rather than fitted pixel by pixel.
#pragma once

#include "jamo.h"

#include <vector>

// Initial set 7 serves ㅘ ㅙ ㅚ ㅢ and ㅝ ㅞ ㅟ alike, where Unifont draws the
// initial about two rows apart: a fit averages the two places into specks
// and fragments. Instead every piece takes one place, with a clear row
// between initial, vowel and final: the initials of set 7 are Unifont's
// initials over ㅝ ㅞ ㅟ (rows 0-4; ㅎ draws a flat ring), the vowels
// ㅝ ㅞ ㅟ of medial sets 2 and 3 are Unifont's over ㄴ (bar on row 7) with
// a one-pixel ㅜ stem, and ㅘ ㅙ ㅚ ㅢ take Unifont's strokes with their ㅗ
// or ㅡ moved up one row onto the same bar row (a ㅗ stem of one pixel, of
// two after ㄱ and ㅋ).
// Returns, by piece number (layout.h), which pieces these are; the search
// leaves them as drawn.
std::vector<bool> drawCompoundPieces(JamoFont& font, const std::vector<Syllable>& syllables);

// Initial set 6 serves ㅗ ㅛ ㅡ and ㅜ ㅠ with a final, and Unifont draws
// some initials a row longer over ㅜ ㅠ (ㅈ of 중 against 종 and 증): a fit
// blends the two into a stroke neither has. Those initials take the shape
// most of their Unifont syllables over ㅗ ㅛ ㅡ share, which leaves room over
// the bar of ㅜ ㅠ. Returns which pieces these are; the search leaves them
// as drawn but still fits their syllables' other pieces.
std::vector<bool> drawInitialsOverO(JamoFont& font, const std::vector<Syllable>& syllables);

// Initial set 0's ㄱ, before the vowels on the right without a final:
// Unifont's tail sweeps left under the bar as far as ㅋ's middle stroke
// reaches, and a reader takes 기 for 키 and 개 for 캐. This ㄱ comes down
// straight and bends only at its end. The search leaves its syllables out,
// so that their vowels do not take up the tail it leaves off.
std::vector<bool> drawGiyeokBeforeVertical(JamoFont& font);
