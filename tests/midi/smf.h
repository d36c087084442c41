// A tiny Standard MIDI File writer for the tests: tracks are built event by
// event, the file from a header and its tracks, with every field open to
// being set wrong on purpose.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

inline Bytes vlq(uint32_t v)
{
    Bytes out{uint8_t(v & 0x7F)};
    while (v >>= 7) out.insert(out.begin(), uint8_t(0x80 | (v & 0x7F)));
    return out;
}

inline void put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

inline void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// The events of one track chunk, each after its delta-time.
struct Track {
    Bytes body;

    // An event of raw bytes (status included or left out for running status).
    Track& at(uint32_t delta, std::initializer_list<uint8_t> event)
    {
        append(vlq(delta));
        body.insert(body.end(), event);
        return *this;
    }
    Track& meta(uint32_t delta, uint8_t type, const Bytes& data)
    {
        append(vlq(delta));
        body.push_back(0xFF);
        body.push_back(type);
        append(vlq(uint32_t(data.size())));
        append(data);
        return *this;
    }
    Track& tempo(uint32_t delta, uint32_t usPerQuarter)
    {
        return meta(delta, 0x51, {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
    }
    Track& sysex(uint32_t delta, const Bytes& data)
    {
        append(vlq(delta));
        body.push_back(0xF0);
        append(vlq(uint32_t(data.size())));
        append(data);
        return *this;
    }
    Track& end(uint32_t delta = 0) { return meta(delta, 0x2F, {}); }
    Track& raw(const Bytes& bytes)
    {
        append(bytes);
        return *this;
    }

    void append(const Bytes& b) { body.insert(body.end(), b.begin(), b.end()); }
};

struct File {
    uint16_t format = 1;
    uint16_t division = 96;
    std::vector<Track> tracks;
    int32_t trackCount = -1;      // the header's count; -1: the number of tracks
    uint32_t headerLength = 6;    // extra header bytes are zero-filled
    std::string chunkName = "MTrk";

    Bytes bytes() const
    {
        Bytes b{'M', 'T', 'h', 'd'};
        put32(b, headerLength);
        put16(b, format);
        put16(b, uint16_t(trackCount < 0 ? tracks.size() : trackCount));
        put16(b, division);
        for (uint32_t i = 6; i < headerLength; i++) b.push_back(0);
        for (const Track& t : tracks) {
            b.insert(b.end(), chunkName.begin(), chunkName.end());
            put32(b, uint32_t(t.body.size()));
            b.insert(b.end(), t.body.begin(), t.body.end());
        }
        return b;
    }
};

}  // namespace smf
