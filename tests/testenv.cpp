// Every test program knows the source and build folders of the tree it was
// built from, unless the environment already names others; the programs it
// starts under a sanitizer pass over the system libraries' leaks (as
// tools/run-tests sets for the test programs themselves).
#include <cstdlib>

namespace {
const bool folders_named = [] {
    setenv("GAME_SOURCE_DIR", GAME_SOURCE_DIR_PATH, 0);
    setenv("GAME_BINARY_DIR", GAME_BINARY_DIR_PATH, 0);
    setenv("LSAN_OPTIONS", "suppressions=" GAME_SOURCE_DIR_PATH "/tools/lsan.supp:print_suppressions=0", 0);
    return true;
}();
}  // namespace
