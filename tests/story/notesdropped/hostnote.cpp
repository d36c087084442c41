// Linked into the player in place of the stand-in PC's own host notes: a
// player that says nothing of a story's slips, and otherwise runs as the
// real one does.
#include "pc/pc.h"

namespace pc {

void hostNote(const char*, unsigned) {}

}  // namespace pc
