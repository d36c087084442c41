// Any bytes as a MIDI file: loading and playing it on the virtual clock for
// a bounded number of timer interrupts must stay inside the loaded file, end
// every tick, and leave the timer and its vector as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "midi/midiplay.h"
#include "pc/devices.h"
#include "pc/pc.h"

namespace {

constexpr int MAX_INTERRUPTS = 3000;

const std::filesystem::path& folder()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz-midi-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "loadplay: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen((folder() / "FUZZ.MID").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    pc::Config config;
    config.exitThrows = true;
    config.dir = folder().string();
    pc::boot(config);
    pc::isr_t bios = pc::vector(8);

    // The player as at program start (the machine under it is new).
    midiExitRegistered = false;
    speedMidiPlay = 100;
    oldTimerTick = 0;
    timer0Counts = 65536;
    midiMainVolume = 100;
    for (int& v : currentMidiChannelVolume) v = 127;
    playMidiLoopCounter = 2;

    char name[] = "FUZZ.MID";
    int result = playMidiData(name);
    check(result == MIDI_PLAYING || result == MIDI_REFUSED || result == MIDI_CANNOT_LOAD, "unexpected result");
    for (int i = 0; i < MAX_INTERRUPTS && flagMidiPlay == 1; i++) {
        if (i == 100) setMidiPlaySpeed(150);
        pc::advance(uint64_t(MP.timer0Divisor));
    }
    endMidiPlay();

    check(pc::vector(8) == bios, "vector 8 not restored");
    check(pc::pit().divisor() == 65536, "timer rate not restored");
    check(flagMidiPlay == 0, "still playing");
    for (auto* block : _tmpMidiPtr) check(block == nullptr, "a block was kept");
    return 0;
}
