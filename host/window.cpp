// The window front end as the program's front-end chooser sees it.
#include "host/window.h"

#include <cstdio>

#include "host/windowhost.h"

namespace host {

pc::Host* makeWindowHost(const std::string& title, int scale, bool music, std::string* error) {
    std::string why;
    std::unique_ptr<WindowHost> w = WindowHost::open(title, scale, &why);
    if (!w) {
        if (error) *error = why;
        else std::fprintf(stderr, "game: no window (%s)\n", why.c_str());
        return nullptr;
    }
    if (music)
        w->openSynth();
    return w.release();  // lives until the process ends
}

}  // namespace host
