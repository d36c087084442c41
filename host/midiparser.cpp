#include "host/midiparser.h"

namespace host {

int midiDataBytes(uint8_t status) {
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
        return 2;
    case 0xC0: case 0xD0:
        return 1;
    default:
        break;
    }
    switch (status) {
    case 0xF1: case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

void MidiParser::reset() {
    status_ = 0;
    need_ = have_ = 0;
    inSysEx_ = false;
    sysexTooLong_ = false;
    sysex_.clear();
}

void MidiParser::endSysEx(const Handler& out) {
    if (!sysexTooLong_) {
        MidiMessage m;
        m.kind = MidiMessage::Kind::SysEx;
        m.status = 0xF0;
        m.sysex = std::move(sysex_);
        out(m);
    }
    sysex_.clear();
    inSysEx_ = false;
    sysexTooLong_ = false;
}

void MidiParser::feed(uint8_t byte, const Handler& out) {
    if (byte >= 0xF8) {
        // Real-time bytes slip in between any two bytes and leave whatever
        // message is in progress untouched.
        MidiMessage m;
        m.kind = MidiMessage::Kind::RealTime;
        m.status = byte;
        out(m);
        if (byte == 0xFF)
            reset();  // System Reset: the receiver starts from nothing
        return;
    }

    if (byte < 0x80) {
        if (inSysEx_) {
            if (sysex_.size() < kMaxSysEx)
                sysex_.push_back(byte);
            else
                sysexTooLong_ = true;
            return;
        }
        if (status_ == 0)
            return;  // no status to give this byte a meaning
        data_[have_++] = byte;
        if (have_ < need_)
            return;
        MidiMessage m;
        m.kind = status_ >= 0xF0 ? MidiMessage::Kind::Common : MidiMessage::Kind::Channel;
        m.status = status_;
        m.size = need_;
        m.data[0] = data_[0];
        m.data[1] = need_ > 1 ? data_[1] : 0;
        have_ = 0;
        if (status_ >= 0xF0)
            status_ = 0;  // system common messages do not run on
        out(m);
        return;
    }

    // A status byte: it ends a system exclusive (the F7 being implied when
    // it is some other status) and drops any message still short of data.
    if (inSysEx_)
        endSysEx(out);
    have_ = 0;

    if (byte == 0xF7) {
        status_ = 0;  // an end of exclusive with no exclusive to end
        return;
    }
    if (byte == 0xF0) {
        status_ = 0;
        inSysEx_ = true;
        sysex_.clear();
        return;
    }
    need_ = static_cast<uint8_t>(midiDataBytes(byte));
    if (byte >= 0xF0 && need_ == 0) {
        // F4h, F5h (undefined) and F6h (Tune Request) stand alone.
        status_ = 0;
        if (byte == 0xF6) {
            MidiMessage m;
            m.kind = MidiMessage::Kind::Common;
            m.status = byte;
            out(m);
        }
        return;
    }
    status_ = byte;
}

}  // namespace host
