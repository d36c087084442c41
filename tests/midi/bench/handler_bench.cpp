// Cost of the timer interrupt handler for one tick, on songs of different
// density. The handler is called directly with IRQ 0 masked, so that only
// the calls counted here run it; every MIDI byte still goes through the
// MPU-401 ports of the stand-in PC.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midi/midiplay.h"
#include "pc/pc.h"
#include "../smf.h"

namespace {

class CountingHost : public pc::Host {
public:
    uint64_t bytes = 0;
    void midiByte(uint8_t, uint64_t) override { ++bytes; }
};

CountingHost host;

// `tracks` tracks, each on its own channel, each with `perTick` events at
// every tick: notes on and off and a controller now and then.
smf::File denseSong(int tracks, int perTick, int ticks)
{
    smf::File f;
    for (int t = 0; t < tracks; t++) {
        smf::Track track;
        if (t == 0) track.tempo(0, 500000);
        uint8_t ch = uint8_t(t & 15);
        for (int k = 0; k < ticks; k++) {
            for (int e = 0; e < perTick; e++) {
                uint32_t delta = e == 0 && k > 0 ? 1 : 0;
                uint8_t note = uint8_t(36 + (k * 7 + e * 5 + t) % 60);
                if (e % 3 == 2)
                    track.at(delta, {uint8_t(0xB0 | ch), 11, uint8_t(k & 127)});
                else if (e % 3 == 1)
                    track.at(delta, {note, 0});   // running status
                else
                    track.at(delta, {uint8_t(0x90 | ch), note, 100});
            }
        }
        track.end(1);
        f.tracks.push_back(track);
    }
    return f;
}

void startSong(const smf::File& song)
{
    auto dir = std::filesystem::temp_directory_path() / ("bench-midi-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    smf::Bytes bytes = song.bytes();
    std::ofstream(dir / "BENCH.MID", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    pc::Config config;
    config.exitThrows = true;
    config.dir = dir.string();
    pc::boot(config);
    pc::setHost(&host);
    pc::outp(0x21, 0x01);   // IRQ 0 masked: only the benchmark runs the handler
    playMidiLoopCounter = INT_MAX;
    char name[] = "BENCH.MID";
    if (playMidiData(name) != MIDI_PLAYING) std::abort();
    std::filesystem::remove_all(dir);
}

void HandlerTick(benchmark::State& state)
{
    int tracks = int(state.range(0));
    int perTick = int(state.range(1));
    startSong(denseSong(tracks, perTick, 2000));
    host.bytes = 0;
    uint64_t t0 = pc::now();
    for (auto _ : state) {
        pc::disable();   // as the processor enters an interrupt
        timerTickStamp();
    }
    endMidiPlay();
    double ticks = double(state.iterations());
    state.counters["bytes/tick"] = double(host.bytes) / ticks;
    // Machine time the handler takes at the stand-in PC's port costs.
    state.counters["counts/tick"] = double(pc::now() - t0) / ticks;
    state.counters["events/tick"] = double(tracks * perTick);
}
BENCHMARK(HandlerTick)
    ->Args({1, 1})      // a sparse song: one event a tick
    ->Args({4, 2})
    ->Args({16, 3})     // dense: 48 events a tick on 16 tracks
    ->Args({32, 4})     // the most tracks played, 128 events a tick
    ->Unit(benchmark::kNanosecond);

// A tick at which nothing is due: the handler's fixed cost.
void HandlerIdleTick(benchmark::State& state)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.tempo(0, 500000).at(0x0FFFFFFF, {0x90, 1, 1}).end());
    startSong(f);
    for (auto _ : state) {
        pc::disable();
        timerTickStamp();
    }
    endMidiPlay();
}
BENCHMARK(HandlerIdleTick)->Unit(benchmark::kNanosecond);

}  // namespace
