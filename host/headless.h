// The headless front end: the virtual clock, keys from a key script, PNG
// screenshots at every key wait and at exit, and a MIDI log.
//
// When the program waits for a key and the script has no more lines, the run
// ends through pc::exit with pc::EXIT_NO_MORE_KEYS (3) and one line on
// standard error. It first lets the wait go on for `patience` of machine
// time, so that a wait that ends by itself (a tune played "until Esc") is
// not cut short.
#pragma once

#include "host/keyscript.h"
#include "host/midilog.h"
#include "pc/pc.h"

#include <string>

namespace host {

struct HeadlessOptions {
    KeyScript keys;
    bool haveScript = false;
    std::string shots;        // folder for screenshots; empty: none
    std::string shotPrefix;   // start of every screenshot's name
    std::string midiLog;      // file for the MIDI log; empty: none
    uint64_t patience = 600ull * pc::PIT_HZ;
};

// Closes the MIDI log at the end of a run (either front end's); false, after
// one line on standard error naming the file, when it could not be written.
bool closeMidiLog(MidiLog& log, const std::string& path);

class Headless : public pc::Host {
public:
    // False (with the reason in `error`) when a file or folder it needs
    // cannot be made.
    bool start(HeadlessOptions options, std::string* error);

    bool keyboardIdle(bool waiting) override;
    void midiByte(uint8_t byte, uint64_t time) override;
    void idleUntil(uint64_t until) override;
    void exiting(int code) override;
    void shutdown(int code) override;
    // A run that lost a screenshot or its MIDI log ends with EXIT_OUTPUT_LOST.
    int exitCode(int code) override;

    int shotsTaken() const { return shots_; }
    size_t linesLeft() const { return options_.keys.size() - next_; }

private:
    void shot(const char* why);
    void type();

    HeadlessOptions options_;
    size_t next_ = 0;             // lines typed
    KeyScript::Place place_;      // where the next line is read
    KeyLine line_;                // the next line, while next_ < size()
    bool inWait_ = false;
    uint64_t waitStart_ = 0;
    int shots_ = 0;
    bool lost_ = false;
    bool shotLost_ = false;  // a screenshot failed, and it was said
    MidiLog log_;
};

}  // namespace host
