// Writing the MIDI log.
#include "host/midilog.h"

#include "pc/pc.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace host {

// Writes each MIDI byte as a line of text, letting write errors gather in the stream until close
// reports them.
MidiLog::~MidiLog() { close(); }

bool MidiLog::open(const std::string& path, std::string* error) {
    close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (error) *error = path + ": cannot be created: " + std::strerror(errno);
        return false;
    }
    std::fputs("# MIDI bytes: machine time in PIT counts (1193182 a second), seconds, byte\n", file_);
    return true;
}

void MidiLog::byte(uint8_t b, uint64_t time) {
    if (!file_) return;
    // Whole seconds and microseconds come from integer division, without rounding: 1789773 counts
    // print as 1.500000.
    std::fprintf(file_, "%" PRIu64 " %" PRIu64 ".%06" PRIu64 " %02X\n", time, time / pc::PIT_HZ,
                 time % pc::PIT_HZ * 1000000 / pc::PIT_HZ, b);
}

bool MidiLog::close() {
    if (file_) {
        failed_ = std::ferror(file_) != 0 || failed_;
        // fclose stands first so that it runs even after an earlier failure; it can itself fail
        // while flushing.
        failed_ = std::fclose(file_) != 0 || failed_;
    }
    file_ = nullptr;
    return !failed_;
}

}  // namespace host
