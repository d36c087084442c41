/*
 * Turns short note lists into Standard MIDI Files. melody encodes one voice as a Track, and
 * writeSong puts a tempo track and the voices into one file. Time passes through Track::pending:
 * waits add to it, and the next event writes it out and clears it.
 */
#include "demoart.h"

#include <cstdio>

namespace {

constexpr int DIVISION = 96;  // ticks a quarter note

struct Track {
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;  // delta time before the next event

    // Writes pending as a variable-length quantity: seven bits a byte, high bit set on all but the
    // last. The low group is found first, so the groups are buffered and pushed in reverse: 192
    // gives 0x40, 0x81 in buf and 0x81 0x40 in the track.
    void delta() {
        uint32_t v = pending;
        // Five groups of seven bits hold any 32-bit value.
        uint8_t buf[5];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
        while (n) bytes.push_back(buf[--n]);
        pending = 0;
    }
    void event(std::initializer_list<uint8_t> e) {
        delta();
        bytes.insert(bytes.end(), e);
    }
    void wait(uint32_t ticks) { pending += ticks; }
    void note(uint8_t ch, uint8_t key, uint32_t len, uint8_t vel = 96) {
        event({uint8_t(0x90 | ch), key, vel});
        // The length becomes the delta time of the note-off, so the following note starts right as
        // this one ends.
        wait(len);
        event({uint8_t(0x80 | ch), key, 0});
    }
    void end() { event({0xFF, 0x2F, 0x00}); }
};

struct Step {
    uint8_t key;  // 0 = rest
    uint8_t eighths;
};

void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

// The tempo is in microseconds a quarter note: 500000 is 120 beats a minute. Only its low 24 bits
// are stored.
bool writeSong(const std::string& path, uint32_t tempo, std::initializer_list<const Track*> tracks) {
    // Format 1, tracks played together. The count includes the tempo track, hence the + 1, and
    // DIVISION must fit the low byte of its field.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, uint8_t(tracks.size() + 1),
                                 0, DIVISION};
    Track meta;
    meta.event({0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
    meta.end();
    auto chunk = [&](const Track& t) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        put32(file, uint32_t(t.bytes.size()));
        file.insert(file.end(), t.bytes.begin(), t.bytes.end());
    };
    chunk(meta);
    for (const Track* t : tracks) chunk(*t);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(file.data(), 1, file.size(), f);
    return std::fclose(f) == 0;
}

Track melody(uint8_t ch, uint8_t program, std::initializer_list<Step> steps) {
    Track t;
    t.event({uint8_t(0xC0 | ch), program});
    t.event({uint8_t(0xB0 | ch), 7, 100});
    for (const Step& s : steps) {
        // An eighth is 48 ticks, so a step of 3 lasts 144.
        uint32_t len = uint32_t(s.eighths) * DIVISION / 2;
        if (s.key)
            t.note(ch, s.key, len);
        else
            t.wait(len);
    }
    // A rest at the end of the list is still pending here and becomes the delta time of the end
    // event, so it lengthens the track.
    t.end();
    return t;
}

}  // namespace

void writeTunes(const std::string& dir) {
    // The opening tune: a rising fanfare on the piano over held chords.
    Track logoTop = melody(0, 0, {{60, 1}, {64, 1}, {67, 1}, {72, 3}, {0, 1}, {71, 1}, {72, 1},
                                  {74, 1}, {76, 6}, {0, 2}});
    Track logoBass = melody(1, 48, {{48, 8}, {53, 4}, {55, 4}, {0, 2}});
    writeSong(dir + "/logo.mid", 500000, {&logoTop, &logoBass});

    // The farewell tune: a falling line on the flute.
    Track byeTop = melody(0, 73, {{79, 2}, {76, 2}, {74, 2}, {72, 2}, {71, 2}, {67, 2}, {72, 8}});
    Track byeBass = melody(1, 32, {{48, 8}, {43, 8}, {48, 4}});
    writeSong(dir + "/bye.mid", 600000, {&byeTop, &byeBass});

    // The story's background music: a gentle tune in A minor with strings.
    Track themeTop = melody(0, 24, {{69, 2}, {72, 2}, {76, 2}, {74, 2}, {72, 2}, {71, 2}, {69, 4},
                                    {67, 2}, {69, 2}, {71, 2}, {72, 2}, {74, 4}, {71, 4},
                                    {69, 2}, {72, 2}, {76, 2}, {79, 2}, {77, 2}, {76, 2}, {74, 4},
                                    {72, 2}, {71, 2}, {69, 8}});
    Track themeBass = melody(1, 48, {{45, 8}, {41, 8}, {43, 8}, {40, 8}, {45, 8}, {41, 8}, {40, 8}, {45, 8}});
    writeSong(dir + "/theme.mid", 550000, {&themeTop, &themeBass});
}
