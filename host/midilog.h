// A log of the MIDI line: every byte the MPU-401 sent, with its machine time.
//
//     # MIDI bytes: machine time in PIT counts (1193182 a second), seconds, byte
//     1193182 1.000000 90
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class MidiLog {
public:
    ~MidiLog();
    // False (and the reason in `error`) when the file cannot be created.
    bool open(const std::string& path, std::string* error);
    void byte(uint8_t b, uint64_t time);
    // False when a byte could not be written (a full disk): the log is lost.
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace host
