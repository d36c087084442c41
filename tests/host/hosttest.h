// What the tests of the host's front ends share: a scratch path of the test's
// own, a file's bytes, a wait for a key as the screen library waits, and a
// fixture with no front-end setting left in the environment.
#pragma once

#include "pc/pc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testfiles.h"

namespace hosttest {

namespace fs = std::filesystem;

inline fs::path scratch(const std::string& what) {
    fs::path p = fs::temp_directory_path() /
                 ("headless-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what);
    fs::remove_all(p);
    return p;
}

// Waits for a key the way the screen library's getxch does: polls until one
// is there, then reads it.
inline uint16_t waitKey() {
    for (;;) {
        pc::REGS r{};
        r.x.ax = 0x1100;
        r.x.flags = pc::FLAG_ZERO;
        pc::int86(0x16, &r, &r);
        if (!(r.x.flags & pc::FLAG_ZERO)) break;
    }
    pc::REGS r{};
    r.x.ax = 0x1000;
    pc::int86(0x16, &r, &r);
    return r.x.ax;
}

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL finds a Wayland desktop by XDG_RUNTIME_DIR alone.
        for (const char* v : {"GAME_VIDEO", "GAME_KEYS", "GAME_SHOTS", "GAME_MIDI", "GAME_MACHINE", "DISPLAY",
                              "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER", "GAME_SCALE"})
            ::unsetenv(v);
    }
};

}  // namespace hosttest
