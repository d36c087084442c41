// The front end and the machine, from the environment.
#include "host/frontend.h"

#include "host/headless.h"
#include "host/midilog.h"
#include "host/program.h"
#include "host/window.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace host {

namespace {

bool windowChosen = false;
bool clockNamed = false;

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
        if (log_) log_->byte(byte, time);
    }
    void service() override { inner_->service(); }
    void idleUntil(uint64_t until) override { inner_->idleUntil(until); }
    void exiting(int code) override { inner_->exiting(code); }
    void shutdown(int code) override {
        inner_->shutdown(code);
        if (log_ && !log_->close()) {
            std::fprintf(stderr, "game: GAME_MIDI: %s: the MIDI log could not be written\n", logPath_.c_str());
            lost_ = true;
        }
    }
    int exitCode(int code) override {
        code = inner_->exitCode(code);
        return code == 0 && lost_ ? EXIT_OUTPUT_LOST : code;
    }

private:
    pc::Host* inner_;
    MidiLog* log_;
    std::string logPath_;
    bool lost_ = false;
};

// A number that is the whole of `text` and at most `max`: digits only (no
// sign, no blank), in `base` (0: as C writes it, 0x... or 0... or decimal).
bool wholeNumber(const std::string& text, int base, unsigned long long max, unsigned long long& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (*end || errno == ERANGE || v > max) return false;
    out = v;
    return true;
}

bool parseBytes(const std::string& text, uint32_t& out) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    std::string suffix = text.substr(digits);
    int shift = 0;
    if (suffix == "k" || suffix == "K") shift = 10;
    else if (suffix == "m" || suffix == "M") shift = 20;
    else if (!suffix.empty()) return false;
    unsigned long long v;
    if (!wholeNumber(text.substr(0, digits), 10, 0xFFFFFFFFull >> shift, v)) return false;
    out = uint32_t(v << shift);
    return true;
}

// GAME_SCALE: empty (the largest that fits) or 1 to 8; false after one line
// on standard error.
bool parseScale(const std::string& text, int& scale) {
    scale = 0;
    if (text.empty()) return true;
    unsigned long long v;
    if (!wholeNumber(text, 10, 8, v) || v < 1) {
        std::fprintf(stderr, "game: GAME_SCALE: '%s' is not a scale from 1 to 8\n", text.c_str());
        return false;
    }
    scale = int(v);
    return true;
}

bool profile(const std::string& name, pc::Config& c) {
    using pc::Adapter;
    if (name == "vga") {
        c.adapter = Adapter::VGA;
    } else if (name == "vga-mono" || name == "vga-07") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x07;
    } else if (name == "vga-0b") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x0B;
    } else if (name == "vga-0c") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x0C;
    } else if (name == "vga-nodcc") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0;
        c.z449 = true;
    } else if (name == "vga-plain") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0;
        c.z449 = false;
    } else if (name == "ega") {
        c.adapter = Adapter::EGA;
    } else if (name == "ega-64k") {
        c.adapter = Adapter::EGA;
        c.egaMemory = 0;
    } else if (name == "ega-128k") {
        c.adapter = Adapter::EGA;
        c.egaMemory = 1;
    } else if (name == "ega-mono") {
        c.adapter = Adapter::EGA;
        c.egaMono = true;
        c.egaSwitches = 0x0B;
        c.biosMode = 0x07;
    } else if (name == "hercules") {
        c.adapter = Adapter::Hercules;
        c.biosMode = 0x07;
    } else if (name == "mda") {
        c.adapter = Adapter::MDA;
        c.biosMode = 0x07;
    } else if (name == "cga") {
        c.adapter = Adapter::CGA;
    } else {
        return false;
    }
    return true;
}

bool setting(const std::string& key, const std::string& value, pc::Config& c) {
    if (key == "mode") {
        unsigned long long m;
        if (!wholeNumber(value, 16, 0xFF, m)) return false;
        c.biosMode = uint8_t(m);
    } else if (key == "keyboard") {
        if (value != "enhanced" && value != "plain") return false;
        c.enhancedKeyboard = value == "enhanced";
    } else if (key == "mpu") {
        c.mpuStuck = c.mpuInUart = false;
        if (value == "330") c.mpuPort = 0x330;
        else if (value == "320") c.mpuPort = 0x320;
        else if (value == "none") c.mpuPort = 0;
        else if (value == "stuck") c.mpuPort = 0x330, c.mpuStuck = true;
        else if (value == "uart") c.mpuPort = 0x330, c.mpuInUart = true;
        else return false;
    } else if (key == "memory") {
        static const char* const sizes[] = {"64k", "128k", "192k", "256k"};
        int i = 0;
        while (i < 4 && value != sizes[i]) ++i;
        if (i == 4) return false;
        c.egaMemory = uint8_t(i);
    } else if (key == "switch") {
        unsigned long long s;
        if (!wholeNumber(value, 0, 0x0F, s)) return false;
        c.egaSwitches = uint8_t(s);
    } else if (key == "far" || key == "near") {
        uint32_t bytes;
        if (!parseBytes(value, bytes)) return false;
        (key == "far" ? c.farHeap : c.nearHeap) = bytes;
    } else if (key == "clock") {
        if (value != "virtual" && value != "real") return false;
        c.clock = value == "real" ? pc::ClockKind::Real : pc::ClockKind::Virtual;
        clockNamed = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool machineFromText(const std::string& text, pc::Config& config, std::string& error) {
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string w;
    while (std::getline(in, w, ',')) {
        while (!w.empty() && std::isspace(static_cast<unsigned char>(w.back()))) w.pop_back();
        while (!w.empty() && std::isspace(static_cast<unsigned char>(w.front()))) w.erase(0, 1);
        for (char& ch : w) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (!w.empty()) words.push_back(w);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            if (i != 0 || !profile(words[i], config)) {
                error = "unknown machine '" + words[i] + "'";
                return false;
            }
            continue;
        }
        if (!setting(words[i].substr(0, eq), words[i].substr(eq + 1), config)) {
            error = "bad machine setting '" + words[i] + "'";
            return false;
        }
    }
    return true;
}

bool chooseMachine(pc::Config& config) {
    clockNamed = false;
    std::string error;
    if (!machineFromText(env("GAME_MACHINE"), config, error)) {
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
    if (!parseScale(env("GAME_SCALE"), scale)) return nullptr;
    std::string midi = env("GAME_MIDI");
    if (midi.empty()) midi = "synth";
    std::string logPath;
    if (midi.rfind("log:", 0) == 0) {
        logPath = midi.substr(4);
        if (logPath.empty()) {
            std::fputs("game: GAME_MIDI: log: needs a file name\n", stderr);
            return nullptr;
        }
    } else if (midi != "synth" && midi != "none") {
        std::fprintf(stderr, "game: GAME_MIDI: '%s' is not synth, log:FILE or none\n", midi.c_str());
        return nullptr;
    }

    if (video == "window") {
        std::string why;
        if (pc::Host* w = makeWindowHost(storyName.empty() ? "game" : "game " + storyName, scale,
                                           midi == "synth", &why)) {
            windowChosen = true;
            if (midi == "synth") return w;
            MidiLog* log = nullptr;
            if (!logPath.empty()) {
                static MidiLog windowLog;
                std::string error;
                if (!windowLog.open(logPath, &error)) {
                    std::fprintf(stderr, "game: GAME_MIDI: %s\n", error.c_str());
                    return nullptr;
                }
                log = &windowLog;
            }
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
    std::string error;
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
