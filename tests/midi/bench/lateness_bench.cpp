// How late MIDI bytes leave the stand-in PC on the real clock, against the
// times the timer was set to play them at. A song of eight tracks, a note
// on every track at every sixteenth at 120 bpm for ten seconds, plays
// through PlayMusic while the foreground waits for a key as the story does;
// the host notes the steady clock as each byte arrives.
//
// The schedule is worked out from the song alone: the first timer interrupt
// after the start (the BIOS rate, 65536 counts, from the machine's boot)
// plays tick 0 and sets the tempo; tick k follows k tempo periods later, a
// period being the player's 500 ms x 1193 / 96 = 6213 counts. Machine counts
// map to the steady clock through pc::wallNanos.
//
// Each run is one song; the figures are the counters (milliseconds) and a
// line on standard error:
//   p50/p99/p999/max  lateness of the bytes against their due times
//   within2ms          share of bytes at most 2 ms late, in percent
//   machineMax         the largest lag of the machine time a byte carried
//                      behind its due time (the handler ran late in
//                      machine time, not only in wall time)
//   musicDrift         the timer schedule against the song's own times at
//                      the last byte (negative: the timer runs ahead)
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/window.h"
#include "midi/midi.h"
#include "midi/midiplay.h"
#include "pc/devices.h"
#include "pc/pc.h"
#include "../smf.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int TRACKS = 8;
constexpr uint16_t DIVISION = 96;
constexpr uint32_t TEMPO = 500000;         // 120 bpm
constexpr uint32_t SIXTEENTH = DIVISION / 4;
constexpr int SIXTEENTHS = 80;             // ten seconds
constexpr uint64_t BIOS_PERIOD = 65536;
// The player's divisor for the tempo: whole milliseconds times 1193.
constexpr uint64_t PERIOD = uint64_t(TEMPO / 1000) * 1193 / DIVISION;

struct Due {
    uint32_t tick;
    uint8_t byte;
};

struct Song {
    smf::File file;
    std::vector<Due> bytes;   // every byte the first pass sends, in order
};

// Each track sounds a note at every sixteenth and lets it go half a
// sixteenth later. The expected line is built alongside: at one tick the
// tracks play in their order, each track's events in file order.
Song buildSong()
{
    Song song;
    song.file.division = DIVISION;
    std::vector<std::vector<std::vector<uint8_t>>> perTick(SIXTEENTHS * SIXTEENTH + 1);
    std::vector<std::vector<std::pair<uint32_t, std::vector<uint8_t>>>> events(TRACKS);
    for (int t = 0; t < TRACKS; t++) {
        smf::Track track;
        uint32_t last = 0;
        if (t == 0) track.tempo(0, TEMPO);
        uint8_t ch = uint8_t(t);
        for (int s = 0; s < SIXTEENTHS; s++) {
            uint8_t note = uint8_t(40 + (s * 5 + t * 7) % 48);
            uint32_t on = uint32_t(s) * SIXTEENTH, off = on + SIXTEENTH / 2;
            track.at(on - last, {uint8_t(0x90 | ch), note, 100});
            track.at(off - on, {uint8_t(0x80 | ch), note, 0});
            last = off;
            events[size_t(t)].push_back({on, {uint8_t(0x90 | ch), note, 100}});
            events[size_t(t)].push_back({off, {uint8_t(0x80 | ch), note, 0}});
        }
        track.end(SIXTEENTH / 2);
        song.file.tracks.push_back(track);
    }
    for (uint32_t tick = 0; tick < perTick.size(); tick++)
        for (const auto& track : events)
            for (const auto& [at, bytes] : track)
                if (at == tick)
                    for (uint8_t b : bytes) song.bytes.push_back({tick, b});
    return song;
}

struct Arrival {
    uint8_t byte;
    uint64_t machine;
    SteadyClock::time_point wall;
};

enum class Idle { DeadlineSleep, ShortSleeps, Window };
enum class Wait { Kbhit, Getch };

// Records every byte's arrival and waits the way the chosen front end does;
// with a window, every hook goes on to the window host.
class LatenessHost : public pc::Host {
public:
    std::vector<Arrival> arrivals;
    pc::Host* window = nullptr;
    Idle idle = Idle::DeadlineSleep;
    size_t wanted = 0;                    // bytes after which the run is over
    SteadyClock::time_point giveUpAt{};

    // How far past its deadline each wait returned, and the longest time
    // the window's own hooks took, in ms.
    std::vector<double> overshoots;
    double serviceMax = 0, keyboardMax = 0, synthMax = 0;

    bool done() const { return arrivals.size() >= wanted || SteadyClock::now() >= giveUpAt; }

    void midiByte(uint8_t byte, uint64_t time) override
    {
        auto t0 = SteadyClock::now();
        arrivals.push_back({byte, time, t0});
        if (window) {
            window->midiByte(byte, time);
            synthMax = std::max(synthMax, msSince(t0));
        }
    }
    bool keyboardIdle(bool waiting) override
    {
        if (window) {
            auto t0 = SteadyClock::now();
            window->keyboardIdle(waiting);
            keyboardMax = std::max(keyboardMax, msSince(t0));
        }
        // A getch that waits is given its key once the song is over.
        if (done()) pc::keyboard().push(0x011B);
        return true;
    }
    void service() override
    {
        if (window) {
            auto t0 = SteadyClock::now();
            window->service();
            serviceMax = std::max(serviceMax, msSince(t0));
        }
    }
    void idleUntil(uint64_t until) override
    {
        auto deadline = SteadyClock::time_point(std::chrono::nanoseconds(pc::wallNanos(until)));
        sleep(until, deadline);
        // A wait cut short by a key or by the short sleeps is not an overshoot.
        auto now = SteadyClock::now();
        if (now >= deadline) overshoots.push_back(std::chrono::duration<double, std::milli>(now - deadline).count());
    }
    static double msSince(SteadyClock::time_point t0)
    {
        return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
    }
    void sleep(uint64_t until, SteadyClock::time_point deadline)
    {
        if (window) {
            window->idleUntil(until);
            return;
        }
        if (idle == Idle::ShortSleeps) {
            // The headless runner's way: at most 20 ms at a time, measured
            // from the machine's own time.
            uint64_t t = pc::now();
            if (until <= t) return;
            uint64_t us = (until - t) * 1000000 / pc::PIT_HZ;
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(us, 20000)));
            return;
        }
        std::this_thread::sleep_until(deadline);
    }
    void exiting(int code) override
    {
        if (window) window->exiting(code);
    }
    void shutdown(int code) override
    {
        if (window) window->shutdown(code);
    }
};

// The window front end under SDL's dummy drivers, with the synthesizer
// playing the line (music) or without it; one of each for the whole run.
pc::Host* windowHost(bool music = false)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static pc::Host* quiet = nullptr;
    static pc::Host* playing = nullptr;
    pc::Host*& w = music ? playing : quiet;
    if (!w) w = host::makeWindowHost("lateness", 1, music);
    return w;
}

double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty()) return 0;
    size_t i = size_t(p / 100.0 * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

void Lateness(benchmark::State& state)
{
    auto idle = Idle(state.range(0));
    auto wait = Wait(state.range(1));
    static const Song song = buildSong();
    LatenessHost lh;
    lh.idle = idle;
    if (idle == Idle::Window) {
        lh.window = windowHost(state.range(2) != 0);
        if (!lh.window) {
            state.SkipWithError("no window host");
            return;
        }
    }

    auto dir = std::filesystem::temp_directory_path() / ("lateness-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    smf::Bytes bytes = song.file.bytes();
    std::ofstream(dir / "LATE.MID", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    std::vector<double> late;
    double machineMax = 0, drift = 0, anchor = 0;
    for (auto _ : state) {
        pc::Config config;
        config.clock = pc::ClockKind::Real;
        config.exitThrows = true;
        config.dir = dir.string();
        pc::boot(config);
        pc::setHost(&lh);
        lh.arrivals.clear();
        lh.overshoots.clear();
        lh.serviceMax = lh.keyboardMax = lh.synthMax = 0;
        lh.arrivals.reserve(song.bytes.size() + 200);

        // Start just after a BIOS tick, so that loading the song cannot
        // straddle one: tick 0 is then the next BIOS tick.
        uint64_t t = pc::now();
        pc::advance(BIOS_PERIOD - t % BIOS_PERIOD + 64);
        uint64_t start = pc::now();
        uint64_t first = (start / BIOS_PERIOD + 1) * BIOS_PERIOD;

        const size_t volumes = 48;   // the channel volumes the start sends itself
        lh.wanted = volumes + song.bytes.size();
        lh.giveUpAt = SteadyClock::now() + std::chrono::seconds(15);
        char name[] = "LATE.MID";
        PlayMusic(name);
        if (flagMidiPlay != 1) {
            state.SkipWithError("the song did not start");
            break;
        }
        if (wait == Wait::Kbhit) {
            while (!lh.done()) pc::kbhit();
        } else {
            pc::getch();
        }
        StopMusic();
        pc::setHost(nullptr);

        if (lh.arrivals.size() < lh.wanted) {
            state.SkipWithError("not every byte arrived within 15 s");
            break;
        }
        late.clear();
        machineMax = -1e9;
        for (size_t i = 0; i < song.bytes.size(); i++) {
            const Due& due = song.bytes[i];
            const Arrival& a = lh.arrivals[volumes + i];
            if (a.byte != due.byte) {
                state.SkipWithError("the line differs from the song");
                break;
            }
            uint64_t dueCounts = first + due.tick * PERIOD;
            int64_t dueNs = int64_t(pc::wallNanos(dueCounts));
            int64_t atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(a.wall.time_since_epoch()).count();
            late.push_back(double(atNs - dueNs) / 1e6);
            if (i == 0) anchor = late.back();
            machineMax = std::max(machineMax, (double(a.machine) - double(dueCounts)) * 1000.0 / pc::PIT_HZ);
            if (i + 1 == song.bytes.size()) {
                double musicMs = double(due.tick) * TEMPO / DIVISION / 1000.0;
                double timerMs = double(due.tick * PERIOD) * 1000.0 / pc::PIT_HZ;
                drift = timerMs - musicMs;
            }
        }
    }
    std::filesystem::remove_all(dir);
    if (late.empty()) return;

    std::vector<double> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    double within = double(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms <= 2.0; })) /
                    double(sorted.size()) * 100.0;
    state.counters["p50"] = percentile(sorted, 50);
    state.counters["p99"] = percentile(sorted, 99);
    state.counters["p999"] = percentile(sorted, 99.9);
    state.counters["max"] = sorted.back();
    state.counters["min"] = sorted.front();
    state.counters["within2ms"] = within;
    state.counters["machineMax"] = machineMax;
    state.counters["musicDrift"] = drift;
    state.counters["firstByte"] = anchor;
    std::vector<double> over = lh.overshoots;
    std::sort(over.begin(), over.end());
    state.counters["waitOverP99"] = percentile(over, 99);
    state.counters["waitOverMax"] = over.empty() ? 0 : over.back();
    static const char* idles[] = {"deadline sleep", "short sleeps", "window"};
    static const char* waits[] = {"kbhit loop", "getch"};
    bool music = state.range(2) != 0;
    std::fprintf(stderr,
                 "lateness [%s%s, %s] %zu bytes: p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms, max %.3f ms, "
                 "min %.3f ms; %.2f%% within 2 ms; machine lag max %.3f ms; timer vs song %.3f ms; first byte %.3f ms; "
                 "%zu waits overshot p50 %.3f p99 %.3f max %.3f ms; window service max %.3f ms, keyboard poll max %.3f ms, synth byte max %.3f ms\n",
                 idles[int(idle)], music ? " + synth" : "", waits[int(wait)], sorted.size(), percentile(sorted, 50), percentile(sorted, 99),
                 percentile(sorted, 99.9), sorted.back(), sorted.front(), within, machineMax, drift, anchor, over.size(),
                 percentile(over, 50), percentile(over, 99), over.empty() ? 0 : over.back(), lh.serviceMax, lh.keyboardMax, lh.synthMax);
}
BENCHMARK(Lateness)
    ->ArgNames({"idle", "wait", "music"})
    ->Args({int(Idle::DeadlineSleep), int(Wait::Kbhit), 0})
    ->Args({int(Idle::DeadlineSleep), int(Wait::Getch), 0})
    ->Args({int(Idle::ShortSleeps), int(Wait::Kbhit), 0})
    ->Args({int(Idle::Window), int(Wait::Kbhit), 0})
    ->Args({int(Idle::Window), int(Wait::Getch), 0})
    ->Args({int(Idle::Window), int(Wait::Kbhit), 1})
    ->Args({int(Idle::Window), int(Wait::Getch), 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What the window's sleep is made of: SDL_WaitEventTimeout for `ms`
// milliseconds with no event coming, against a plain sleep of the same
// length. Counters: how far past the asked time each returned, in ms.
void WaitOvershoot(benchmark::State& state)
{
    bool sdl = state.range(0) != 0;
    int ms = int(state.range(1));
    if (sdl && !windowHost()) {
        state.SkipWithError("no window host");
        return;
    }
    std::vector<double> over;
    for (auto _ : state) {
        auto t0 = SteadyClock::now();
        if (sdl) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {}
            SDL_WaitEventTimeout(&event, ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        over.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count() - ms);
    }
    std::sort(over.begin(), over.end());
    state.counters["overP50"] = percentile(over, 50);
    state.counters["overP99"] = percentile(over, 99);
    state.counters["overMax"] = over.back();
    state.counters["overMin"] = over.front();
}
BENCHMARK(WaitOvershoot)
    ->ArgNames({"sdl", "ms"})
    ->ArgsProduct({{0, 1}, {1, 3, 5}})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
