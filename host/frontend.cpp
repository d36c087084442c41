// The front end and the machine, from the environment.
#include "host/frontend.h"

#include "host/headless.h"
#include "host/midilog.h"
#include "host/program.h"
#include "host/settings.h"
#include "host/window.h"

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// Turns environment settings into a running configuration: which front end serves the program,
// where its MIDI bytes go, and which clock the machine runs on. chooseHost reads and checks the
// settings in turn, stopping at the first bad one, then returns a window, a window wrapped so that
// its MIDI bytes go elsewhere, or the headless runner. It records in this flag whether a window
// was opened. chooseMachine reads the flag to pick the default clock, so chooseHost has to run
// first.
bool windowChosen = false;

// An unset variable and one set to nothing both come back as empty text, so callers test only for
// empty.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A window with its MIDI line going somewhere other than its synthesizer.
class RedirectMidi : public pc::Host {
public:
    RedirectMidi(pc::Host* inner, MidiLog* log, std::string logPath)
        : inner_(inner), log_(log), logPath_(std::move(logPath)) {}
    bool keyboardIdle(bool waiting) override { return inner_->keyboardIdle(waiting); }
    void midiByte(uint8_t byte, uint64_t time) override {
        // The byte is never passed to inner_, so the window's synthesizer stays silent. With a
        // null log_ it is simply dropped.
        if (log_) log_->byte(byte, time);
    }
    void service() override { inner_->service(); }
    void idleUntil(uint64_t until) override { inner_->idleUntil(until); }
    void exiting(int code) override { inner_->exiting(code); }
    void shutdown(int code) override {
        inner_->shutdown(code);
        // A failed close is only remembered here; exitCode turns it into a status, so it has to be
        // asked after shutdown.
        if (log_ && !closeMidiLog(*log_, logPath_)) lost_ = true;
    }
    int exitCode(int code) override {
        code = inner_->exitCode(code);
        // A nonzero code from the program or the window wins over the lost log.
        return code == 0 && lost_ ? EXIT_OUTPUT_LOST : code;
    }

private:
    pc::Host* inner_;
    MidiLog* log_;
    std::string logPath_;
    bool lost_ = false;
};

}  // namespace

bool chooseMachine(pc::Config& config) {
    bool clockNamed = false;
    std::string error;
    if (!machineFromText(env("GAME_MACHINE"), config, error, &clockNamed)) {
        std::fprintf(stderr, "game: GAME_MACHINE: %s\n", error.c_str());
        return false;
    }
    if (!clockNamed) config.clock = windowChosen ? pc::ClockKind::Real : pc::ClockKind::Virtual;
    return true;
}

bool chosenWindow() { return windowChosen; }

pc::Host* chooseHost(const std::string& storyName) {
    windowChosen = false;
    std::string video = env("GAME_VIDEO");
    // Kept before the default is filled in: a window that was asked for and cannot open is an
    // error, while one chosen by default falls back to headless.
    bool asked = !video.empty();
    bool display = !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
    if (video.empty()) video = display ? "window" : "headless";
    if (video != "window" && video != "headless") {
        std::fprintf(stderr, "game: GAME_VIDEO: '%s' is neither window nor headless\n", video.c_str());
        return nullptr;
    }
    // The scale is checked whatever the front end, so that a setting a
    // window would refuse is not taken headless.
    int scale = 0;
    std::string error;
    if (!scaleFromText(env("GAME_SCALE"), scale, error)) {
        std::fprintf(stderr, "game: GAME_SCALE: %s\n", error.c_str());
        return nullptr;
    }
    MidiSetting midi;
    if (!midiFromText(env("GAME_MIDI"), midi, error)) {
        std::fprintf(stderr, "game: GAME_MIDI: %s\n", error.c_str());
        return nullptr;
    }
    bool synth = midi.kind == MidiSetting::Kind::Synth;
    const std::string& logPath = midi.logPath;

    if (video == "window") {
        std::string why;
        if (pc::Host* w = makeWindowHost(storyName.empty() ? "game" : "game " + storyName, scale, synth, &why)) {
            windowChosen = true;
            // With the synthesizer wanted, the window takes the MIDI bytes itself and needs no
            // wrapper.
            if (synth) return w;
            MidiLog* log = nullptr;
            if (!logPath.empty()) {
                static MidiLog windowLog;
                if (!windowLog.open(logPath, &error)) {
                    std::fprintf(stderr, "game: GAME_MIDI: %s\n", error.c_str());
                    return nullptr;
                }
                log = &windowLog;
            }
            // Static, as is the log it points to, so both outlive this call and the returned
            // pointer stays valid.
            static RedirectMidi redirected(w, log, logPath);
            return &redirected;
        }
        if (asked) {
            std::fprintf(stderr, "game: GAME_VIDEO: window: %s\n", why.c_str());
            return nullptr;
        }
        std::fprintf(stderr, "game: no window (%s); running headless\n", why.c_str());
    }

    HeadlessOptions options;
    std::string keys = env("GAME_KEYS");
    if (!keys.empty()) {
        if (!loadKeyScript(keys, options.keys, error)) {
            std::fprintf(stderr, "game: GAME_KEYS: %s\n", error.c_str());
            return nullptr;
        }
        options.haveScript = true;
    }
    options.shots = env("GAME_SHOTS");
    options.midiLog = logPath;
    static Headless headless;
    if (!headless.start(std::move(options), &error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return nullptr;
    }
    return &headless;
}

}  // namespace host
