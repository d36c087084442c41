// The host's notes, in a file of their own: the tests link a player whose
// notes are dropped in its place, to show that a story plays the same
// whether its warnings are said or not.
#include "pc/machine.h"

namespace pc {

void hostNote(const char* text, unsigned n) { detail::writeAll(2, text, n); }

}  // namespace pc
