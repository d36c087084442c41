// Latency and idle cost of the window front end on the real clock.
//
// Run under X (e.g. `xvfb-run -a bench_host`) to measure the X11 path end to
// end: key presses are then made by the X server's test extension, as a
// keyboard would. Without a display SDL's dummy video driver is used and the
// keys are put into SDL's queue from another thread.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "host/synth.h"
#include "host/windowhost.h"
#include "midi/midi.h"
#include "pc/devices.h"
#include "pc/pc.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Median, 99th percentile and worst of the latencies, as counters.
void report(benchmark::State& state, std::vector<double> v) {
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    state.counters["p50_ms"] = v[v.size() / 2];
    state.counters["p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    state.counters["worst_ms"] = v.back();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string demoDir() {
    return (std::filesystem::path(__FILE__).parent_path() / "../../../assets/demo").lexically_normal();
}

// Key presses through XTest, loaded at run time so that the benchmark needs
// neither the library's headers nor the library when it runs without X.
struct FakeKeyboard {
    using OpenDisplay = Display* (*)(const char*);
    using KeysymToKeycode = KeyCode (*)(Display*, KeySym);
    using Flush = int (*)(Display*);
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    Display* display = nullptr;
    KeyCode enter = 0;
    Flush flush = nullptr;
    FakeKey fakeKey = nullptr;

    bool open() {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return false;
        auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        auto toKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
        fakeKey = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
        if (!openDisplay || !toKeycode || !flush || !fakeKey)
            return false;
        display = openDisplay(nullptr);
        if (!display)
            return false;
        enter = toKeycode(display, XK_Return);
        return enter != 0;
    }
    void press() {
        fakeKey(display, enter, True, 0);
        fakeKey(display, enter, False, 0);
        flush(display);
    }
};

struct Rig {
    std::unique_ptr<host::WindowHost> win;
    FakeKeyboard xkeys;
    bool x11 = false;

    Rig() {
        const char* display = std::getenv("DISPLAY");
        x11 = display && *display;
        if (!x11)
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc::Config c;
        c.clock = pc::ClockKind::Real;
        c.dir = demoDir();
        pc::boot(c);
        std::string error;
        win = host::WindowHost::open("latency", 1, &error);
        if (!win) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            std::exit(1);
        }
        pc::setHost(win.get());
        pc::REGS r{};
        r.x.ax = 0x12;
        pc::int86(0x10, &r, &r);
        if (x11) {
            x11 = xkeys.open();
            SDL_RaiseWindow(win->sdlWindow());
            SDL_SetWindowInputFocus(win->sdlWindow());
            // Let the window be mapped and focused before the first key.
            for (int i = 0; i < 50; ++i) {
                win->pumpEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    ~Rig() {
        pc::setHost(nullptr);
    }
    void pressEnter() {
        if (x11) {
            xkeys.press();
            return;
        }
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&e);
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

// A waiting program (a story at the end of a page) and a key pressed at a
// random moment: time from the press until the key is in the BIOS buffer.
void BM_KeyPressToBuffer(benchmark::State& state) {
    Rig& r = rig();
    std::mt19937 random(1);
    std::vector<double> latencies;
    for (auto _ : state) {
        std::atomic<int64_t> pressedAt{0};
        int delay = std::uniform_int_distribution<int>(3, 25)(random);
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            pressedAt = Clock::now().time_since_epoch().count();
            r.pressEnter();
        });
        while (pc::keyboard().count() == 0)
            (void)pc::kbhit();
        auto seen = Clock::now();
        typist.join();
        double latency = ms(seen - Clock::time_point(Clock::duration(pressedAt.load())));
        latencies.push_back(latency);
        state.SetIterationTime(latency / 1000);
        while (pc::kbhit())
            (void)pc::getch();
    }
    report(state, latencies);
    state.SetLabel(r.x11 ? "X11, XTest key" : "dummy video, SDL queue");
}
BENCHMARK(BM_KeyPressToBuffer)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// One byte of video memory changes while the program goes on polling: time
// until the frame that shows it is on the window.
void BM_ScreenChangeToWindow(benchmark::State& state) {
    Rig& r = rig();
    std::mt19937 random(2);
    std::vector<double> latencies;
    uint8_t colour = 1;
    for (auto _ : state) {
        // Change at a random moment within the frame.
        pc::advance(std::uniform_int_distribution<uint64_t>(0, pc::PIT_HZ / 60)(random));
        uint64_t frames = r.win->framesPresented();
        colour = static_cast<uint8_t>(colour % 15 + 1);
        pc::outpw(0x3CE, static_cast<uint16_t>(colour << 8));
        pc::outpw(0x3CE, 0x0F01);
        pc::pokeb(0xA000, 40 * 80 + 40, 0xFF);
        auto changed = Clock::now();
        while (r.win->framesPresented() == frames)
            (void)pc::kbhit();
        double latency = ms(r.win->lastPresentTime() - changed);
        latencies.push_back(latency);
        state.SetIterationTime(std::max(latency, 0.0) / 1000);
    }
    pc::outpw(0x3CE, 0x0001);
    report(state, latencies);
}
BENCHMARK(BM_ScreenChangeToWindow)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// Share of one core the process uses over `seconds` while the program polls
// for a key that does not come.
double cpuWhileWaiting(double seconds) {
    double cpu0 = cpuSeconds();
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        (void)pc::kbhit();
    return (cpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - start).count() * 100;
}

void BM_CpuWaitingForKey(benchmark::State& state) {
    rig();
    double percent = 0;
    for (auto _ : state)
        percent = cpuWhileWaiting(3.0);
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_CpuWaitingForKey)->Iterations(1)->Unit(benchmark::kSecond);

// The same wait while the demo's theme plays through FluidSynth. Without a
// sound card set SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE=/dev/null: the
// synthesizer then renders in real time all the same.
void BM_CpuWaitingWithMusic(benchmark::State& state) {
    Rig& r = rig();
    r.win->openSynth();
    char name[] = "THEME.MID";
    PlayMusic(name);
    double percent = 0;
    for (auto _ : state)
        percent = cpuWhileWaiting(5.0);
    state.counters["timer_hz"] = static_cast<double>(pc::PIT_HZ) / pc::pit().divisor();
    StopMusic();
    state.counters["cpu_percent"] = percent;
    state.SetLabel(r.win->audible() ? "synth playing" : "silent: no sound device or soundfont");
}
BENCHMARK(BM_CpuWaitingWithMusic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
