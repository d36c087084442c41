// Songs without any Set Tempo play at the file format's default of 500,000
// microseconds a quarter note; songs with one keep the timer at its system
// rate until their Set Tempo comes.
#include "player.h"

#include <random>

namespace miditest {
namespace {

constexpr size_t START = 48;   // the Channel Volume 127 of every channel at the start

class DefaultTempo : public Bench {
protected:
    // Machine time from the first byte of the song's own events to byte `i`.
    uint64_t since(size_t i) const { return midi.sent.at(START + i).time - midi.sent.at(START).time; }
};

TEST_F(DefaultTempo, AQuarterNoteLastsHalfASecond)
{
    // The counts a tick are 500 ms x 1193 / division, cut to a whole count.
    struct Case { uint16_t division; uint32_t divisor; } cases[] = {{96, 6213}, {480, 1242}, {24, 24854}, {1, 65536}};
    for (Case c : cases) {
        SCOPED_TRACE(c.division);
        boot();
        smf::File f;
        f.division = c.division;
        f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(c.division, {0x80, 0x3C, 0x00}).end());
        ASSERT_EQ(play(f), MIDI_PLAYING);
        EXPECT_EQ(pc::pit().divisor(), c.divisor);   // from the start, before the first tick
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00} + allSoundOff()));
        EXPECT_NEAR(double(since(3)), double(c.division) * c.divisor, 50);
        if (c.division >= 24) {
            EXPECT_NEAR(double(since(3)) / pc::PIT_HZ, 0.5, 0.001);
        }
        EXPECT_EQ(uSec, 500);
        EXPECT_EQ(_currentDivisor, 500 * 1193 / int32_t(c.division));
        expectStopped();
    }
}

TEST_F(DefaultTempo, NoTrackOfTheSongHoldsASetTempo)
{
    // Three tracks, none with a Set Tempo, but with other meta events and a
    // system-exclusive event whose data holds the bytes of one.
    smf::File f;
    f.tracks.push_back(smf::Track{}.meta(0, 0x03, {'F', 'F', 0x51}).meta(0, 0x01, {0xFF, 0x51, 0x03}).end(200));
    f.tracks.push_back(smf::Track{}.sysex(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xF7}).at(0, {0x91, 1, 1}).end());
    f.tracks.push_back(smf::Track{}.at(96, {0x92, 2, 2}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    EXPECT_EQ(pc::pit().divisor(), 6213u);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(sentFrom(START), (smf::Bytes{0xF0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xF7, 0x91, 1, 1, 0x92, 2, 2} +
                                allSoundOff()));
    EXPECT_NEAR(double(since(11)), 96.0 * 6213, 50);
}

TEST_F(DefaultTempo, ASetTempoAnywhereKeepsTheSystemRateUntilItComes)
{
    // The song's only Set Tempo is ten ticks in, in one of its three tracks:
    // until then a tick is 65536 counts, as the timer runs without music.
    for (int where : {0, 1, 2}) {
        SCOPED_TRACE(where);
        boot();
        smf::File f;
        for (int t = 0; t < 3; t++) {
            smf::Track track;
            if (t == 0) track.at(0, {0x90, 1, 1});
            if (t == where)
                track.tempo(10, 250000).at(10, {uint8_t(0x91 + t), 1, 1});
            else
                track.at(20, {uint8_t(0x91 + t), 1, 1});
            f.tracks.push_back(track.end());
        }
        ASSERT_EQ(play(f), MIDI_PLAYING);
        EXPECT_EQ(pc::pit().divisor(), 65536u);
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(sentFrom(START), (smf::Bytes{0x90, 1, 1, 0x91, 1, 1, 0x92, 1, 1, 0x93, 1, 1} + allSoundOff()));
        // Ten ticks of 65536 counts, then ten of 3106.
        EXPECT_NEAR(double(since(3)), 10.0 * 65536 + 10.0 * 3106, 3106.0);
        EXPECT_NEAR(double(since(9)), double(since(3)), 200.0);
    }
}

TEST_F(DefaultTempo, EveryPassPlaysAtTheDefaultAndTheTimeOfDayIsKept)
{
    smf::Track track;
    for (int n = 0; n < 8; n++) track.at(n == 0 ? 0 : 12, {0x90, 0x40, 0x50}).at(12, {0x80, 0x40, 0});
    write("TEN.MID", smf::File{.tracks = {track.end()}}.bytes());
    char name[] = "TEN.MID";
    long clock0 = pc::clock();
    uint64_t t0 = pc::now();
    PlayMusic(name);   // ten passes
    ASSERT_EQ(flagMidiPlay, 1);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(midi.sent.size(), START + 10 * 8 * 6 + 48);
    // Each pass has its last note 180 ticks in (a tick less after the first
    // pass, whose set-up counts the tick it ends on) and the next one starts
    // on the tick after: every tick is 6213 counts.
    for (int pass = 0; pass < 10; pass++) {
        SCOPED_TRACE(pass);
        double start = double(since(size_t(pass) * 48));
        EXPECT_NEAR(double(since(size_t(pass) * 48 + 45)) - start, (pass == 0 ? 180 : 179) * 6213.0, 50);
        if (pass > 0) {
            EXPECT_NEAR(start, (181.0 + 180 * (pass - 1)) * 6213, 50);
        }
    }
    EXPECT_EQ(pc::pit().divisor(), 65536u);   // the stop put the system rate back
    double ticks = double(pc::now() - t0) / 65536;
    EXPECT_NEAR(double(pc::now() - t0) / pc::PIT_HZ, (181 + 9 * 180) * 6213.0 / pc::PIT_HZ, 0.05);
    EXPECT_NEAR(double(pc::clock() - clock0), ticks, 2);
}

TEST_F(DefaultTempo, SpeedAppliesToTheDefaultTempo)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 1, 1}).at(1000, {0x90, 2, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    runFor(65536);
    setMidiPlaySpeed(200);
    EXPECT_EQ(pc::pit().divisor(), 12426u);
    setMidiPlaySpeed(50);
    EXPECT_EQ(pc::pit().divisor(), 3106u);
    EXPECT_EQ(MP.timer0Divisor, 3106);
}

// A track of random events, any of them possibly cut short, some of them
// Set Tempo events that may be whole, too short or cut off by the chunk's end.
smf::Bytes randomTrack(std::mt19937& rng)
{
    auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
    smf::Track t;
    int events = int(pick(12));
    for (int e = 0; e < events; e++) {
        t.append(smf::vlq(pick(4)));
        switch (pick(9)) {
        case 0: t.raw({0xFF, 0x51, 0x03, uint8_t(0x08 + pick(0x18)), uint8_t(pick(256)), uint8_t(pick(256))}); break;
        case 1: t.raw({0xFF, 0x51, uint8_t(pick(5))}); break;   // a length other than 3, or the data missing
        case 2: t.raw({0xFF, 0x01, 0x02, 0xFF, 0x51}); break;
        case 3: t.raw({0xF0, 0x03, 0xFF, 0x51, 0x03}); break;
        case 4: t.raw({0x90, uint8_t(pick(128)), 0x40}); break;
        case 5: t.raw({uint8_t(pick(128)), 0x40}); break;        // running status
        case 6: t.raw({0xC0, uint8_t(pick(128))}); break;
        case 7: t.raw({0xFF, 0x2F, 0x00}); break;
        default: t.raw({uint8_t(pick(256))}); break;
        }
    }
    smf::Bytes body = t.body;
    if (!body.empty() && pick(3) == 0) body.resize(pick(uint32_t(body.size())));
    return body;
}

TEST_F(DefaultTempo, ASongPlaysAtTheDefaultExactlyWhenItsPassCarriesOutNoSetTempo)
{
    // Whether a song counts as one with a Set Tempo is decided at the start;
    // playing the pass through must agree with it. No tempo written here is
    // 500,000, so a pass that carried one out leaves another value behind.
    std::mt19937 rng(20);
    int withTempo = 0, without = 0, unfinished = 0;
    for (int n = 0; n < 400; n++) {
        SCOPED_TRACE(n);
        boot();
        smf::File f;
        int tracks = 1 + int(rng() % 3);
        for (int t = 0; t < tracks; t++) f.tracks.push_back(smf::Track{}.raw(randomTrack(rng)));
        ASSERT_EQ(play(f), MIDI_PLAYING);
        bool atDefault = pc::pit().divisor() == 6213;
        if (!runToEnd(uint64_t(65536) * 2000)) {   // a cut-off event read on as a huge delta
            ++unfinished;
            continue;
        }
        bool carriedOut = MP.uSecPerQNote != 500000;
        EXPECT_NE(atDefault, carriedOut);
        ++(carriedOut ? withTempo : without);
    }
    // Worth something only if both kinds came up often.
    EXPECT_GT(withTempo, 50);
    EXPECT_GT(without, 50);
    EXPECT_LT(unfinished, 150);
    RecordProperty("withTempo", withTempo);
    RecordProperty("without", without);
    RecordProperty("unfinished", unfinished);
}

}  // namespace
}  // namespace miditest
