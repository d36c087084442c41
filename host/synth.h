// General MIDI music through FluidSynth: the far end of the MPU-401's MIDI
// line. `Synth` renders into buffers (offline, for tests); `SynthOutput`
// plays through the sound card and goes silent, with one line on standard
// error, when there is no sound card or no soundfont.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/midiparser.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace host {

// GAME_SOUNDFONT when set, else the General MIDI soundfont of Debian's
// fluid-soundfont-gm at its usual places; empty when none is there.
std::string findSoundfont();

class Synth {
public:
    // Loads the soundfont; nullptr (and the reason in `error`) when it can't.
    static std::unique_ptr<Synth> create(const std::string& soundfont, int sampleRate,
                                         std::string* error);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // One byte off the MIDI line.
    void byte(uint8_t b);
    void play(const MidiMessage& m);
    // Interleaved stereo float samples; safe to call from the audio thread
    // while another thread sends messages.
    void render(float* stereo, int frames);
    int sampleRate() const { return rate_; }

private:
    Synth() = default;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int rate_ = 0;
    MidiParser parser_;
};

class SynthOutput {
public:
    // Never fails: without a sound card or a soundfont the output is silent
    // and says so once on standard error.
    static std::unique_ptr<SynthOutput> open();
    ~SynthOutput();
    SynthOutput(const SynthOutput&) = delete;
    SynthOutput& operator=(const SynthOutput&) = delete;

    void byte(uint8_t b);
    bool audible() const { return synth_ != nullptr; }

private:
    SynthOutput() = default;
    static void callback(void* self, uint8_t* stream, int len);
    uint32_t device_ = 0;
    std::unique_ptr<Synth> synth_;
};

}  // namespace host
