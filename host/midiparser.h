// Turns the byte stream of a MIDI line back into messages, the way a
// synthesizer on the other end of the cable reads it: running status,
// system exclusive passed whole, real-time bytes accepted anywhere, and a
// status byte that arrives before a message is complete starting afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace host {

struct MidiMessage {
    enum class Kind : uint8_t {
        Channel,   // 80h-EFh with one or two data bytes
        Common,    // F1h-F6h with zero to two data bytes
        RealTime,  // F8h-FFh, single byte
        SysEx,     // F0h ... F7h; `sysex` holds the bytes in between
    };
    Kind kind = Kind::Channel;
    uint8_t status = 0;
    uint8_t data[2] = {0, 0};
    uint8_t size = 0;  // data bytes in `data`
    std::vector<uint8_t> sysex;

    uint8_t channel() const { return status & 0x0F; }
    uint8_t command() const { return status & 0xF0; }
    bool operator==(const MidiMessage&) const = default;
};

class MidiParser {
public:
    using Handler = std::function<void(const MidiMessage&)>;

    // A system-exclusive message longer than this is dropped whole rather
    // than buffered without end.
    static constexpr size_t kMaxSysEx = 64 * 1024;

    // Takes one byte off the line; calls `out` for every message it
    // completes (a byte can complete two: an unterminated system exclusive
    // and the one-byte message whose status ended it).
    void feed(uint8_t byte, const Handler& out);
    // Forgets a partial message and the running status.
    void reset();

private:
    void endSysEx(const Handler& out);

    uint8_t status_ = 0;       // running status, 0 when there is none
    uint8_t need_ = 0;         // data bytes the current status takes
    uint8_t have_ = 0;
    uint8_t data_[2] = {0, 0};
    bool inSysEx_ = false;
    bool sysexTooLong_ = false;
    std::vector<uint8_t> sysex_;
};

// Data bytes that follow a status byte (not counting system exclusive).
int midiDataBytes(uint8_t status);

}  // namespace host
