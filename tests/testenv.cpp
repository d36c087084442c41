// Every test program knows the source and build folders of the tree it was
// built from, unless the environment already names others.
#include <cstdlib>

namespace {
const bool folders_named = [] {
    setenv("GAME_SOURCE_DIR", GAME_SOURCE_DIR_PATH, 0);
    setenv("GAME_BINARY_DIR", GAME_BINARY_DIR_PATH, 0);
    return true;
}();
}  // namespace
