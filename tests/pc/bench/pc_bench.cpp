// Speed of the stand-in PC's hot paths.
#include "pc/devices.h"
#include "pc/pc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void bootVga() {
    pc::Config c;
    c.exitThrows = true;
    pc::boot(c);
    pc::REGS r{};
    r.x.ax = 0x0012;
    pc::int86(0x10, &r, &r);
}

// A whole 640 x 480 planar frame through the attribute palette and the DAC.
void FrameToRgb(benchmark::State& state) {
    bootVga();
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 0x10000; ++i) pc::vga().plane(p)[i] = uint8_t(i * (p + 3));
    std::vector<uint32_t> frame(640 * 480);
    for (auto _ : state) {
        pc::vga().frame(frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(FrameToRgb)->Unit(benchmark::kMicrosecond);

// 10^6 video byte writes in write mode 0 with set/reset and a partial bit
// mask (the glyph and fill paths), each a safe point.
void MillionVideoWrites(benchmark::State& state) {
    bootVga();
    pc::outpw(0x3CE, 0x0500);
    pc::outpw(0x3CE, 0x0F01);
    pc::outpw(0x3CE, 0x3C08);
    for (auto _ : state) {
        for (uint32_t i = 0; i < 1000000; ++i) pc::pokeb(0xA000, uint16_t(i), uint8_t(i));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MillionVideoWrites)->Unit(benchmark::kMillisecond);

// 10^6 read-modify-writes: a read loading the latches, then a write.
void MillionReadModifyWrites(benchmark::State& state) {
    bootVga();
    pc::outpw(0x3CE, 0x0F01);
    pc::outpw(0x3CE, 0x3C08);
    for (auto _ : state) {
        for (uint32_t i = 0; i < 1000000; ++i) {
            uint16_t off = uint16_t(i);
            pc::peekb(0xA000, off);
            pc::pokeb(0xA000, off, 0xFF);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MillionReadModifyWrites)->Unit(benchmark::kMillisecond);

// One poll of an empty keyboard on the virtual clock, as a waiting program
// makes it (the probe and the check of the screen library's key test).
void IdlePoll(benchmark::State& state) {
    bootVga();
    struct Quiet : pc::Host {
        bool keyboardIdle(bool) override { return true; }
    } quiet;
    pc::setHost(&quiet);
    pc::REGS r{};
    for (auto _ : state) {
        r.x.ax = 0x1200;
        pc::int86(0x16, &r, &r);
        r.x.ax = 0x1100;
        pc::int86(0x16, &r, &r);
        benchmark::DoNotOptimize(r);
    }
    state.counters["machine_s"] = double(pc::now()) / pc::PIT_HZ;
    pc::setHost(nullptr);
}
BENCHMARK(IdlePoll);

// A port write on the virtual clock with the timer running at 1 kHz and the
// BIOS handler taking every tick.
void PortWrite(benchmark::State& state) {
    bootVga();
    pc::outp(0x43, 0x34);
    pc::outp(0x40, uint8_t(1193));
    pc::outp(0x40, uint8_t(1193 >> 8));
    for (auto _ : state) pc::outp(0x3C8, 0);
}
BENCHMARK(PortWrite);

}  // namespace

namespace {

// On the real clock: how long a loop of empty keyboard polls spins after a
// key before the machine lets the host sleep (goal: well under 5 ms, so a
// typewriter loop costs little CPU).
class FirstSleepHost : public pc::Host {
public:
    bool slept = false;
    bool keyboardIdle(bool) override { return true; }
    void idleUntil(uint64_t) override { slept = true; }
};

void RealClockSpinBeforeSleep(benchmark::State& state) {
    pc::Config c;
    c.clock = pc::ClockKind::Real;
    c.exitThrows = true;
    pc::boot(c);
    FirstSleepHost host;
    pc::setHost(&host);
    for (auto _ : state) {
        pc::keyboard().push(0x1E61);
        pc::REGS r{};
        r.x.ax = 0x1000;
        pc::int86(0x16, &r, &r);
        host.slept = false;
        while (!host.slept) {
            r.x.ax = 0x1100;
            pc::int86(0x16, &r, &r);
        }
    }
    pc::setHost(nullptr);
}

}  // namespace

BENCHMARK(RealClockSpinBeforeSleep)->Unit(benchmark::kMillisecond);
