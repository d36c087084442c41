// Any byte stream on the MIDI line: the parser never overruns and only ever
// hands out well-formed messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/midiparser.h"

// Feeds the input byte by byte to a fresh parser, which calls check for the messages it completes.
// A broken rule ends in abort, which the fuzzer reports together with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using host::MidiMessage;
    host::MidiParser parser;
    auto check = [](const MidiMessage& m) {
        bool ok = true;
        switch (m.kind) {
        case MidiMessage::Kind::Channel:
            ok = m.status >= 0x80 && m.status < 0xF0 && m.size == host::midiDataBytes(m.status);
            break;
        case MidiMessage::Kind::Common:
            // 0xF0 and everything from 0xF8 up are left out, as system exclusive and real-time
            // messages have kinds of their own.
            ok = m.status > 0xF0 && m.status < 0xF8 && m.size == host::midiDataBytes(m.status);
            break;
        case MidiMessage::Kind::RealTime:
            ok = m.status >= 0xF8 && m.size == 0;
            break;
        case MidiMessage::Kind::SysEx:
            ok = m.sysex.size() <= host::MidiParser::kMaxSysEx;
            for (uint8_t b : m.sysex)
                ok = ok && b < 0x80;
            break;
        }
        // Data bytes have the top bit clear; a set one marks a status byte.
        for (int i = 0; i < m.size; ++i)
            ok = ok && m.data[i] < 0x80;
        if (!ok)
            std::abort();
    };
    for (size_t i = 0; i < size; ++i)
        parser.feed(data[i], check);
    return 0;
}
