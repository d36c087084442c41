// The window front end as the program's front-end chooser sees it.
#include "host/window.h"

#include <cstdio>

#include "host/windowhost.h"

namespace host {

pc::Host* makeWindowHost(const std::string& title, int scale, bool music) {
    std::string error;
    std::unique_ptr<WindowHost> w = WindowHost::open(title, scale, &error);
    if (!w) {
        std::fprintf(stderr, "game: no window (%s)\n", error.c_str());
        return nullptr;
    }
    if (music)
        w->openSynth();
    return w.release();  // lives until the process ends
}

}  // namespace host
