// Starting a fresh machine, and the link to the host behind it.
#include "pc/machine.h"

#include <chrono>
#include <thread>

namespace pc::detail {

namespace {

// The host of a machine that has none: it gives no keys (a program that
// waits for one is ended), plays nothing, and sleeps on the real clock.
class NullHost : public Host {
public:
    bool keyboardIdle(bool waiting) override {
        if (waiting) std::fputs("pc: the program waits for a key and there is no keyboard\n", stderr);
        return !waiting;
    }
    void idleUntil(uint64_t until) override {
        uint64_t t = now();
        if (until <= t) return;
        uint64_t us = (until - t) * 1000000 / PIT_HZ;
        std::this_thread::sleep_for(std::chrono::microseconds(us < 20000 ? us : 20000));
    }
};

NullHost nullHost;
Host* currentHost = &nullHost;
Config currentConfig;

}  // namespace

}  // namespace pc::detail

namespace pc {

using namespace detail;

void boot(const Config& config) {
    currentConfig = config;
    currentHost = &nullHost;
    resetClock(config);
    resetInterrupts();
    resetPitPic();
    resetMemory(config);
    resetCards(config);
    resetVga(config);
    resetKeyboard(config);
    resetConsole();
    resetMpu(config);
    resetHeaps(config);
    resetExit();
    resetClockTicks();
    uint16_t equipment = 0x0021;
    if (config.adapter == Adapter::MDA || config.adapter == Adapter::Hercules ||
        (config.adapter == Adapter::EGA && config.egaMono) || config.biosMode == 0x07) {
        equipment = 0x0031;
    } else if (config.biosMode <= 0x01) {
        equipment = 0x0011;
    }
    setBdaWord(0x10, equipment);
    lastPortAccess = 0;
    rescheduled();
}

const Config& config() { return currentConfig; }

void setHost(Host* h) { currentHost = h ? h : &nullHost; }

Host& host() { return *currentHost; }

}  // namespace pc
