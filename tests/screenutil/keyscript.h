// A host that types a script of keys, one each time the program finds the
// keyboard empty, and keeps a picture of the screen as it was just before
// each key was typed.
#pragma once

#include <deque>
#include <vector>

#include "hangul/gfxscreen.h"

namespace gfx {

class KeyScript : public pc::Host {
public:
    explicit KeyScript(std::vector<uint16_t> keys) : keys_(keys.begin(), keys.end()) { pc::setHost(this); }
    ~KeyScript() override { pc::setHost(nullptr); }
    bool keyboardIdle(bool) override {
        asks++;
        if (keys_.empty()) {
            // Nothing more to type: end the program rather than spin.
            return asks < 100000;
        }
        shots.push_back(planes());
        pc::keyboard().push(keys_.front());
        keys_.pop_front();
        return true;
    }
    bool done() const { return keys_.empty(); }
    std::vector<Planes> shots;   // the screen before each key
    long asks = 0;

private:
    std::deque<uint16_t> keys_;
};

constexpr uint16_t KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B, KEY_A = 0x1E61,
                   KEY_SPACE = 0x3920, KEY_CURSOR_DOWN = 0x50E0;

}  // namespace gfx
