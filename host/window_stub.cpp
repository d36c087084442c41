// Without the SDL2 window front end in the tree, there is no window and the
// program runs headless. (Once host/windowhost.h is there, host/window.cpp
// gives the real one and this file is empty.)
#if !__has_include("host/windowhost.h")

#include "host/window.h"

#include <cstdio>

namespace host {

pc::Host* makeWindowHost(const std::string&, int, bool) {
    std::fputs("game: this build has no window\n", stderr);
    return nullptr;
}

}  // namespace host

#endif
