// Stand-ins for parts of the screen library that are still being written:
// each does nothing (or answers 0) so that everything links. A definition is
// removed from here when its real one lands.
#include "hangul/hangul.h"

