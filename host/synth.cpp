/*
 * Plays a stream of MIDI bytes through FluidSynth and SDL audio. Bytes go from SynthOutput to
 * Synth, whose parser gathers them into messages that play turns into library calls. From the
 * other side SDL's audio thread asks for samples through the callback, which calls render on the
 * same synthesizer. SynthOutput takes over its synthesizer only once a device is open, so a null
 * synth_ means silence and incoming bytes are dropped.
 */
#include "host/synth.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// The synthesizer and the sound device both take this rate; if they differed, the music would play
// at the wrong pitch.
constexpr int kAudioRate = 44100;
constexpr int kAudioFrames = 512;  // about 12 ms at 44.1 kHz

// FluidSynth talks on standard error about every missing preset and failed
// load; the front end reports its own single line instead.
void quietFluidSynth() {
    // FluidSynth's log functions are global to the process, not tied to one synthesizer, so
    // setting them once is enough.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

// Sends standard error to /dev/null while it lives.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered belongs to the real standard error and must leave before the
        // descriptor is redirected.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        // Without a saved descriptor there would be no way back, so standard error is redirected
        // only when both calls worked.
        if (saved_ >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            // Anything still buffered has to go to /dev/null now, or it would come out after the
            // real descriptor is back.
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::string findSoundfont() {
    // An empty variable counts as unset. A path named here is returned unchecked, so a wrong one
    // shows up as a load error in Synth::create.
    if (const char* named = std::getenv("GAME_SOUNDFONT"); named && *named)
        return named;
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/soundfonts/FluidR3_GM.sf2",
                             "/usr/share/soundfonts/default.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return {};
}

// Each early return lets the unique_ptr destroy the half-built object, which is why the destructor
// tests both pointers.
std::unique_ptr<Synth> Synth::create(const std::string& soundfont, int sampleRate,
                                     std::string* error) {
    quietFluidSynth();
    std::unique_ptr<Synth> s(new Synth);
    s->rate_ = sampleRate;
    s->settings_ = new_fluid_settings();
    if (!s->settings_) {
        if (error) *error = "cannot set up FluidSynth";
        return nullptr;
    }
    // The settings are filled in before new_fluid_synth, which reads the sample rate when it
    // builds the synthesizer.
    fluid_settings_setnum(s->settings_, "synth.sample-rate", sampleRate);
    // Only the samples of the instruments a song chooses are read into
    // memory, not all of a large General MIDI soundfont.
    fluid_settings_setint(s->settings_, "synth.dynamic-sample-loading", 1);
    s->synth_ = new_fluid_synth(s->settings_);
    if (!s->synth_) {
        if (error) *error = "cannot start FluidSynth";
        return nullptr;
    }
    if (soundfont.empty()) {
        if (error) *error = "no General MIDI soundfont found (GAME_SOUNDFONT names one)";
        return nullptr;
    }
    // The final 1 makes FluidSynth reassign the channels' presets, so that they take their
    // instruments from the font just loaded.
    if (fluid_synth_sfload(s->synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
        if (error) *error = "cannot load the soundfont " + soundfont;
        return nullptr;
    }
    return s;
}

Synth::~Synth() {
    // The synthesizer goes first because it was built on the settings and must not outlive them.
    if (synth_)
        delete_fluid_synth(synth_);
    if (settings_)
        delete_fluid_settings(settings_);
}

void Synth::byte(uint8_t b) {
    // The parser keeps partial messages between calls, so one byte may lead to no call of play, to
    // one or to two.
    parser_.feed(b, [this](const MidiMessage& m) { play(m); });
}

void Synth::play(const MidiMessage& m) {
    const int ch = m.channel();
    switch (m.kind) {
    case MidiMessage::Kind::Channel:
        switch (m.command()) {
        case 0x80: fluid_synth_noteoff(synth_, ch, m.data[0]); break;
        case 0x90:
            // Velocity 0 is a note-off; FluidSynth takes it so as well.
            fluid_synth_noteon(synth_, ch, m.data[0], m.data[1]);
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, ch, m.data[0], m.data[1]); break;
        case 0xB0: fluid_synth_cc(synth_, ch, m.data[0], m.data[1]); break;
        case 0xC0: fluid_synth_program_change(synth_, ch, m.data[0]); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, ch, m.data[0]); break;
        // The bend is a 14-bit number sent low seven bits first: data bytes 0x00 and 0x40 give 64
        // * 128 = 8192, the centre position.
        case 0xE0: fluid_synth_pitch_bend(synth_, ch, m.data[0] | (m.data[1] << 7)); break;
        default: break;
        }
        break;
    case MidiMessage::Kind::SysEx:
        // The parser has already removed the F0h and F7h around the data, which is the form
        // fluid_synth_sysex takes.
        if (!m.sysex.empty())
            fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.sysex.data()),
                              static_cast<int>(m.sysex.size()), nullptr, nullptr, nullptr, 0);
        break;
    case MidiMessage::Kind::RealTime:
        if (m.status == 0xFF)
            fluid_synth_system_reset(synth_);
        break;
    case MidiMessage::Kind::Common:
        break;  // song position, song select, tune request: nothing to play
    }
}

void Synth::render(float* stereo, int frames) {
    // Both channels go into one buffer, left from index 0 and right from index 1, each in steps of
    // 2. The buffer must hold 2 * frames floats.
    fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
}

std::unique_ptr<SynthOutput> SynthOutput::open() {
    std::unique_ptr<SynthOutput> out(new SynthOutput);
    std::string error;
    // The synthesizer is made before SDL audio is touched, so a missing soundfont leaves no device
    // to give back.
    auto synth = Synth::create(findSoundfont(), kAudioRate, &error);
    if (!synth) {
        std::fprintf(stderr, "game: %s; the music is silent\n", error.c_str());
        return out;
    }
    bool opened;
    {
        // Sound libraries tell standard error about every device they could
        // not open on the way; the one line below says what matters.
        QuietStderr quiet;
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (opened) {
            SDL_AudioSpec want{}, have{};
            want.freq = kAudioRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = kAudioFrames;
            want.callback = &SynthOutput::callback;
            // The callback keeps this raw pointer. It stays valid when open returns, because
            // moving the unique_ptr does not move the object.
            want.userdata = out.get();
            // SDL converts if the card wants another format or rate.
            out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (out->device_ == 0) {
                // The message is copied before SDL_QuitSubSystem, which could replace SDL's error
                // text.
                error = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                opened = false;
            }
        } else {
            error = SDL_GetError();
        }
    }
    if (!opened) {
        std::fprintf(stderr, "game: no sound device (%s); the music is silent\n", error.c_str());
        return out;
    }
    // SDL opens the device paused, so the callback cannot run while synth_ is being set; only the
    // next line starts it.
    out->synth_ = std::move(synth);
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

SynthOutput::~SynthOutput() {
    // The body runs before the members are destroyed, so the device is closed while synth_ still
    // exists. A device_ of 0 means that open has left no audio subsystem to give back.
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SynthOutput::callback(void* self, uint8_t* stream, int len) {
    auto* out = static_cast<SynthOutput*>(self);
    // SDL gives the length in bytes, and a stereo frame of two floats takes 8: 4096 bytes are 512
    // frames.
    int frames = len / static_cast<int>(2 * sizeof(float));
    if (out->synth_)
        out->synth_->render(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

void SynthOutput::byte(uint8_t b) {
    if (synth_)
        synth_->byte(b);
}

}  // namespace host
