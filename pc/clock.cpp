// One clock for the whole machine, in PIT input counts, and the slow path of
// every safe point: timer terminal counts, IRQ 0 delivery, host service.
#include "pc/machine.h"

#include <algorithm>
#include <chrono>

namespace pc::detail {

Clock clk;

namespace {

// Work units between two looks at the wall clock on the real clock.
constexpr uint64_t REAL_WORK = 256;

uint64_t wallCounts() {
    using namespace std::chrono;
    uint64_t ns = uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    uint64_t since = ns - clk.realOrigin;
    // counts = ns * 1193182 / 1e9, without overflow for centuries of run time
    return (since / 1000000000u) * PIT_HZ + (since % 1000000000u) * PIT_HZ / 1000000000u;
}

}  // namespace

uint64_t nextEvent() {
    return std::min(pitState.next, clk.serviceNext);
}

void rescheduled() {
    if (clk.real) {
        clk.limit = REAL_WORK;
        return;
    }
    uint64_t t = nextEvent();
    clk.limit = t > clk.now ? t - clk.now : 0;
}

void runUntil(uint64_t target) {
    for (;;) {
        deliverPending();
        uint64_t t = nextEvent();
        if (t > target) break;
        if (t > clk.now) clk.now = t;
        if (t == pitState.next) {
            pitEvent();
        } else {
            clk.serviceNext += SERVICE_PERIOD;
            host().service();
        }
    }
    if (target > clk.now) clk.now = target;
    deliverPending();
}

void safePoint() {
    if (clk.real) {
        clk.spent = 0;
        runUntil(std::max(clk.now, wallCounts()));
    } else {
        uint64_t target = clk.now + clk.spent;
        clk.spent = 0;
        runUntil(target);
    }
    rescheduled();
}

uint64_t current() {
    if (clk.real) {
        safePoint();
        return clk.now;
    }
    return clk.now + clk.spent;
}

void idleUntil(uint64_t until) {
    if (clk.real) {
        if (until > wallCounts()) host().idleUntil(until);
        safePoint();
        return;
    }
    uint64_t target = std::max(clk.now + clk.spent, until);
    clk.spent = 0;
    runUntil(target);
    rescheduled();
}

void resetClock(const Config& config) {
    clk = Clock{};
    clk.real = config.clock == ClockKind::Real;
    if (clk.real) {
        using namespace std::chrono;
        clk.realOrigin = uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    }
    clk.serviceNext = SERVICE_PERIOD;
}

}  // namespace pc::detail

namespace pc {

uint64_t now() { return detail::current(); }

void advance(uint64_t counts) {
    using namespace detail;
    if (clk.real) {
        uint64_t until = current() + counts;
        while (current() < until) idleUntil(std::min(until, nextEvent()));
        return;
    }
    clk.spent += counts;
    safePoint();
}

}  // namespace pc
