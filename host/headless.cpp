// The headless front end.
#include "host/headless.h"

#include "host/pngshot.h"
#include "host/program.h"
#include "pc/devices.h"
#include "tools/safewrite/safewrite.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace host {

// Runs the program without a display, feeding it scripted keys and leaving screenshots and a MIDI
// log behind. start checks the outputs and reads the first script line ahead; after that
// keyboardIdle drives the run, deciding at each poll whether the line held in line_ is due and
// typing it if so. A false return from keyboardIdle means that no key will come any more. Lost
// output does not stop the run: it is gathered in lost_, which exitCode reads after shutdown has
// closed the log.
bool Headless::start(HeadlessOptions options, std::string* error) {
    options_ = std::move(options);
    next_ = 0;
    place_ = {};
    options_.keys.next(place_, line_);
    inWait_ = false;
    shots_ = 0;
    lost_ = false;
    shotLost_ = false;
    if (!options_.shots.empty()) {
        // Ended by SIGINT, SIGTERM or SIGHUP while it writes a screenshot,
        // the player removes the unfinished picture first.
        safewrite::setUpProcess();
        std::error_code ec;
        std::filesystem::create_directories(options_.shots, ec);
        // The result of the creation is not looked at; what counts is that a folder is there now,
        // whether new or old.
        if (!std::filesystem::is_directory(options_.shots, ec)) {
            if (error) *error = "GAME_SHOTS: " + options_.shots + ": cannot be made a folder for screenshots";
            return false;
        }
        std::string why;
        if (!safewrite::canMakeFilesIn(options_.shots, why)) {
            if (error) *error = "GAME_SHOTS: " + why;
            return false;
        }
    }
    if (!options_.midiLog.empty() && !log_.open(options_.midiLog, error)) {
        if (error) *error = "GAME_MIDI: " + *error;
        return false;
    }
    return true;
}

void Headless::shot(const char* why) {
    if (options_.shots.empty()) return;
    char name[32];
    // The number goes up before the save, so names start at 0001 and a failed shot leaves a gap.
    std::snprintf(name, sizeof name, "%04d-%s.png", ++shots_, why);
    std::string error;
    if (!saveScreen(options_.shots + "/" + options_.shotPrefix + name, &error)) {
        // Said once: what stops one shot (a full disk) mostly stops the rest.
        if (!shotLost_) std::fprintf(stderr, "game: screenshot: %s\n", error.c_str());
        shotLost_ = lost_ = true;
    }
}

void Headless::type() {
    for (uint16_t k : line_.keys) {
        if (!pc::keyboard().push(k)) {
            std::fprintf(stderr, "game: key script line %d: the keyboard buffer is full, a key is lost\n",
                         line_.line);
            // The rest of this line's keys are dropped too, but the line still counts as typed and
            // the script moves on.
            break;
        }
    }
    ++next_;
    options_.keys.next(place_, line_);
    // The next waiting poll then counts as a new wait, with its own start time and screenshot.
    inWait_ = false;
}

bool Headless::keyboardIdle(bool waiting) {
    uint64_t t = pc::now();
    // Only the first poll of a wait gets here, which gives one screenshot for each wait, taken
    // before any key is typed.
    if (waiting && !inWait_) {
        inWait_ = true;
        waitStart_ = t;
        shot("wait");
    } else if (!waiting) {
        inWait_ = false;
    }
    if (next_ < options_.keys.size()) {
        bool due = false;
        switch (line_.when) {
        case KeyLine::When::Poll: due = true; break;
        case KeyLine::When::Time: due = t >= line_.at; break;
        // waitStart_ means something only during a wait, hence the test of waiting first. For "+30
        // Enter", at is 30 * 1193182 = 35795460 counts.
        case KeyLine::When::Wait: due = waiting && t - waitStart_ >= line_.at; break;
        }
        if (due) type();
        return true;
    }
    if (!waiting || t - waitStart_ < options_.patience) return true;
    if (options_.haveScript)
        std::fputs("game: the key script is used up and the program waits for a key\n", stderr);
    else
        std::fputs("game: the program waits for a key and there is no key script (GAME_KEYS)\n", stderr);
    return false;
}

void Headless::midiByte(uint8_t byte, uint64_t time) { log_.byte(byte, time); }

void Headless::idleUntil(uint64_t until) {
    // Only on the real clock: sleep a little at a time.
    uint64_t t = pc::now();
    // Also keeps the unsigned subtraction below from wrapping round.
    if (until <= t) return;
    uint64_t us = (until - t) * 1000000 / pc::PIT_HZ;
    // At most 20 ms a call, so a longer idle takes several calls. 11932 counts ahead gives 10000
    // microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(us < 20000 ? us : 20000));
}

void Headless::exiting(int) { shot("exit"); }

bool closeMidiLog(MidiLog& log, const std::string& path) {
    if (log.close()) return true;
    std::fprintf(stderr, "game: GAME_MIDI: %s: the MIDI log could not be written\n", path.c_str());
    return false;
}

void Headless::shutdown(int) {
    if (!closeMidiLog(log_, options_.midiLog)) lost_ = true;
}

int Headless::exitCode(int code) { return code == 0 && lost_ ? EXIT_OUTPUT_LOST : code; }

}  // namespace host
