// Playback on the virtual clock: which bytes go out, in what order, at which
// timer tick; passes; the song's end; tracks that end early or badly.
#include "player.h"

namespace miditest {
namespace {

constexpr size_t START = 48;   // the Channel Volume 127 of every channel at the start

class Playback : public Bench {
protected:
    // The tick of every byte sent after the start, counted from the first
    // one (which must be at tick 0) at `divisor` counts a tick.
    std::vector<int> ticksOf(uint64_t divisor) const
    {
        std::vector<int> ticks;
        if (midi.sent.size() <= START) return ticks;
        uint64_t first = midi.sent[START].time;
        for (size_t i = START; i < midi.sent.size(); i++)
            ticks.push_back(int((midi.sent[i].time - first + divisor / 2) / divisor));
        return ticks;
    }
};

TEST_F(Playback, EventsAtOneTickPlayTrackByTrackInOneInterrupt)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(0, {0x90, 0x40, 0x64}).at(2, {0x80, 0x3C, 0x00}).end());
    f.tracks.push_back(smf::Track{}.at(0, {0x91, 0x30, 0x50}).at(2, {0x81, 0x30, 0x00}).end());
    f.tracks.push_back(smf::Track{}.at(1, {0x92, 0x24, 0x40}).at(1, {0x82, 0x24, 0x00}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    EXPECT_EQ(pc::vector(8), timerTickStamp);
    ASSERT_TRUE(runToEnd());

    smf::Bytes notes = {0x90, 0x3C, 0x64, 0x90, 0x40, 0x64, 0x91, 0x30, 0x50,   // tick 0
                        0x92, 0x24, 0x40,                                       // tick 1
                        0x80, 0x3C, 0x00, 0x81, 0x30, 0x00, 0x82, 0x24, 0x00};  // tick 2
    EXPECT_EQ(sentFrom(0), allVolumes(127) + notes + allSoundOff());
    // No Set Tempo: the default tempo, 6213 counts a tick, one tick per interrupt.
    std::vector<int> ticks = ticksOf(6213);
    std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    expected.resize(ticks.size(), 2);   // All Sound Off, in the interrupt that found the end
    EXPECT_EQ(ticks, expected);
    // Each tick's bytes go out together, right at its interrupt.
    for (size_t i = START + 1; i < START + 9; i++) EXPECT_LT(midi.sent[i].time - midi.sent[START].time, 200u);
    expectStopped();
}

TEST_F(Playback, RunningStatusSendsTheStatusWithEveryMessage)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0x3E, 0x64}).at(1, {0x80, 0x3C, 0x00})
                           .at(0, {0x3E, 0x00}).at(0, {0xC2, 0x05}).at(0, {0x06}).end());
    // A track whose first event has no status plays it as a note-on.
    f.tracks.push_back(smf::Track{}.at(5, {0x30, 0x20}).at(0, {0x31, 0x20}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64, 0x80, 0x3C, 0x00, 0x80, 0x3E, 0x00,
                                           0xC2, 0x05, 0xC2, 0x06, 0x90, 0x30, 0x20, 0x90, 0x31, 0x20}) +
                                   allSoundOff());
}

TEST_F(Playback, MetaEventsAreSkippedAndSendNothing)
{
    smf::Bytes longText(200, 'x');   // a length of two bytes
    smf::File f;
    f.tracks.push_back(smf::Track{}
                           .meta(0, 0x03, {'S', 'o', 'n', 'g'})
                           .meta(0, 0x59, {0x00, 0x00})
                           .meta(0, 0x58, {4, 2, 24, 8})
                           .at(1, {0x90, 0x3C, 0x64})
                           .meta(0, 0x01, longText)
                           .at(0, {0x3E, 0x64})   // running status survives the meta events
                           .meta(1, 0x7F, {0x00, 0x00, 0x41})
                           .end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64}) + allSoundOff());
}

TEST_F(Playback, SystemExclusiveGoesOutWithItsStoredBytes)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}
                           .at(0, {0x90, 0x3C, 0x64})
                           .sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})   // General MIDI on
                           .at(0, {0x3E, 0x64})                        // running status kept
                           .raw({0x00, 0xF7, 0x02, 0xF3, 0x01})        // an escape with two bytes
                           .end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 0x3E, 0x64,
                                           0xF7, 0xF3, 0x01}) +
                                   allSoundOff());
}

TEST_F(Playback, SetTempoTakesEffectAtOnce)
{
    smf::File f;   // 96 ticks a quarter
    f.tracks.push_back(smf::Track{}
                           .tempo(0, 500000)              // 6213 counts a tick
                           .at(0, {0x90, 0x3C, 0x64})
                           .at(1, {0x90, 0x3D, 0x64})
                           .tempo(1, 250000)              // 3106 counts a tick, from this tick on
                           .at(0, {0x90, 0x3E, 0x64})
                           .at(1, {0x90, 0x3F, 0x64})
                           .at(1, {0x90, 0x40, 0x64})
                           .end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runUntilSent(START + 3));   // the first interrupt, at the rate the system had
    ASSERT_EQ(midi.sent.size(), START + 3);
    EXPECT_EQ(pc::pit().divisor(), 6213u);
    EXPECT_EQ(MP.timer0Divisor, 6213);
    EXPECT_EQ(MP.uSecPerQNote, 500000);
    // The first interrupt ended a whole period at the system's rate and
    // called the previous handler; then the period at the new rate began.
    EXPECT_EQ(oldTimerTick, 6213);
    ASSERT_TRUE(runToEnd());

    ASSERT_EQ(midi.sent.size(), START + 15 + 48);
    auto at = [&](int note) { return midi.sent[START + 3 * size_t(note)].time; };
    auto near = [](uint64_t gap, uint64_t want) { return gap + 150 > want && gap < want + 150; };
    EXPECT_PRED2(near, at(1) - at(0), 6213u);
    EXPECT_PRED2(near, at(2) - at(1), 6213u);
    EXPECT_PRED2(near, at(3) - at(2), 3106u);
    EXPECT_PRED2(near, at(4) - at(3), 3106u);
    expectStopped();
}

TEST_F(Playback, EveryByteOfASongGoesOutWithInterruptsDisabled)
{
    // From the start's volumes through the handler's events to the stop, so
    // that the bytes of two messages never interleave.
    smf::File f;
    f.tracks.push_back(smf::Track{}.tempo(0, 400000).at(0, {0x90, 1, 1}).sysex(3, {1, 2, 0xF7}).at(2, {0xC1, 4}).end());
    f.tracks.push_back(smf::Track{}.at(1, {0xB0, 7, 90}).at(200, {0x80, 1, 0}).end());
    ASSERT_EQ(play(f, 3), MIDI_PLAYING);
    runFor(pc::PIT_HZ);
    setMidiMainVolume(80);
    runFor(pc::PIT_HZ);
    StopMusic();
    ASSERT_GT(midi.sent.size(), START + 48 + 20);
    for (const Sent& s : midi.sent) EXPECT_FALSE(s.interrupts);
    EXPECT_TRUE(pc::interruptsEnabled());
}

TEST_F(Playback, NoSetTempoPlaysAtTheDefaultTempo)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 1, 1}).at(10, {0x90, 2, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(ticksOf(6213)[3], 10);
    EXPECT_EQ(MP.timer0Divisor, 65536);   // the stop put the system rate back
}

// ---------------------------------------------------------------- passes and the end

smf::File shortSong()
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(2, {0x80, 0x3C, 0x00}).end(1));
    return f;
}

TEST_F(Playback, TenPassesThenTheSongEndsByItself)
{
    write("TEN.MID", shortSong().bytes());
    char name[] = "TEN.MID";
    PlayMusic(name);
    EXPECT_EQ(playMidiLoopCounter, 10);
    ASSERT_EQ(flagMidiPlay, 1);
    ASSERT_TRUE(runToEnd());

    smf::Bytes expected = allVolumes(127);
    for (int pass = 0; pass < 10; pass++) expected = expected + smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
    EXPECT_EQ(midi.bytes(), expected + allSoundOff());
    EXPECT_EQ(currentPlayMidiLoop, 11);
    expectStopped();
    // The handler never gives memory back: the blocks wait for the next stop.
    EXPECT_NE(_tmpMidiPtr[0], nullptr);
    midi.sent.clear();
    StopMusic();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
    EXPECT_TRUE(midi.sent.empty());   // nothing played any more: no second All Sound Off
    expectStopped();
}

TEST_F(Playback, OnePass)
{
    ASSERT_EQ(play(shortSong(), 1), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}) + allSoundOff());
}

TEST_F(Playback, ANewPassStartsAtTickZeroWithRunningStatusReset)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x3C, 0x64}).at(1, {0x80, 0x3C, 0x00}).end());
    ASSERT_EQ(play(f, 3), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    smf::Bytes pass = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
    EXPECT_EQ(sentFrom(START), pass + pass + pass + allSoundOff());
}

TEST_F(Playback, PlayingAnotherSongStopsTheFirst)
{
    smf::File a;
    a.tracks.push_back(smf::Track{}.at(0, {0x90, 0x11, 0x01}).at(1000, {0x80, 0x11, 0x00}).end());
    ASSERT_EQ(play(a, 10, "A.MID"), MIDI_PLAYING);
    runFor(65536 * 3);
    size_t mark = midi.sent.size();
    ASSERT_EQ(play(shortSong(), 1, "B.MID"), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(sentFrom(mark), (allSoundOff() + allVolumes(127) + smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00} +
                               allSoundOff()));
}

TEST_F(Playback, StopWhileNothingPlaysDoesNothing)
{
    StopMusic();
    StopMusic();
    EXPECT_TRUE(midi.sent.empty());
    EXPECT_EQ(pc::vector(8), biosTimer);
    ASSERT_EQ(play(shortSong(), 10), MIDI_PLAYING);
    StopMusic();
    EXPECT_EQ(sentFrom(START), allSoundOff());
    expectStopped();
    StopMusic();
    EXPECT_EQ(sentFrom(START), allSoundOff());
}

TEST_F(Playback, SongsStartWithFullChannelVolumeKeepingTheMemory)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0xB2, 0x07, 0x50}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(currentMidiChannelVolume[2], 0x50);
    midi.sent.clear();
    midiMainVolume = 50;
    ASSERT_EQ(play(shortSong()), MIDI_PLAYING);
    EXPECT_EQ(sentFrom(0), allVolumes(63));
    EXPECT_EQ(currentMidiChannelVolume[2], 0x50);
}

// ---------------------------------------------------------------- tracks that end early

struct Ending {
    const char* name;
    smf::Bytes track;   // chunk body
    smf::Bytes sent;    // after the start, before All Sound Off
};

std::vector<Ending> endings()
{
    return {
        {"noEndOfTrack", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0x80, 0x3C, 0x00}).body,
         {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}},
        {"eventCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0x80, 0x3C}).body, {0x90, 0x3C, 0x64}},
        {"runningStatusCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0x3C}).body, {0x90, 0x3C, 0x64}},
        {"programCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0xC0}).body, {0x90, 0x3C, 0x64}},
        {"deltaCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x81}).body, {0x90, 0x3C, 0x64}},
        {"metaTypeMissing", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x00, 0xFF}).body, {0x90, 0x3C, 0x64}},
        {"metaLengthPastEnd", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x00, 0xFF, 0x01, 0x20, 'a'}).body,
         {0x90, 0x3C, 0x64}},
        {"metaHugeLength", smf::Track{}.raw({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}).at(0, {0x90, 1, 1}).body,
         {}},
        {"tempoCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x00, 0xFF, 0x51, 0x03, 0x07}).body,
         {0x90, 0x3C, 0x64}},
        {"sysexPastEnd", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x00, 0xF0, 0x05, 0x7E, 0x7F}).body,
         {0x90, 0x3C, 0x64}},
        {"sysexLengthCutShort", smf::Track{}.at(0, {0x90, 0x3C, 0x64}).raw({0x00, 0xF0, 0x85}).body,
         {0x90, 0x3C, 0x64}},
        {"emptyChunk", {}, {}},
        {"onlyADelta", {0x00}, {}},
    };
}

class TrackEnd : public Playback, public ::testing::WithParamInterface<Ending> {};

TEST_P(TrackEnd, EndsAtTheChunksEndSendingNothingIncomplete)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.raw(GetParam().track));
    // A second track lies right behind the first: the first must not read on into it.
    f.tracks.push_back(smf::Track{}.at(3, {0x95, 0x50, 0x50}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd(uint64_t(65536) * 20));
    EXPECT_EQ(sentFrom(START), (GetParam().sent + smf::Bytes{0x95, 0x50, 0x50} + allSoundOff()));
    expectStopped();
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackEnd, ::testing::ValuesIn(endings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, LastTrackWithoutEndOfTrackEndsAtTheFilesEnd)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(1, {0x80, 0x3C, 0x00}));
    ASSERT_EQ(play(f, 2), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd(uint64_t(65536) * 20));
    smf::Bytes pass = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
    EXPECT_EQ(sentFrom(START), pass + pass + allSoundOff());
}

TEST_F(Playback, AFarEventWaitsWhileTheOtherTracksPlay)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 1, 1}).at(0x0FFFFFFF, {0x90, 2, 1}).end());
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 3, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    runFor(65536 * 5);
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 1, 1, 0x90, 3, 1}));
    EXPECT_EQ(flagMidiPlay, 1);   // the far event is not due
    EXPECT_EQ(MT[0].timeStamp, 0x0FFFFFFF);
}

TEST_F(Playback, TheTickCountWrapsWithoutStoppingTheHandler)
{
    // Track 0 ends at once; track 1's event lies at the last tick there is,
    // where it ties with the ended track 0 and is never chosen.
    smf::File f;
    f.tracks.push_back(smf::Track{}.end());
    f.tracks.push_back(smf::Track{}.at(0x7FFFFFFF, {0x90, 1, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    runFor(65536 * 2);
    pc::disable();
    MP.currentTime = 0x7FFFFFFD;
    pc::enable();
    runFor(65536 * 5);   // through 0x7FFFFFFF and over into negative ticks
    EXPECT_LT(MP.currentTime, 0);
    EXPECT_TRUE(sentFrom(START).empty());
    EXPECT_EQ(flagMidiPlay, 1);
}

}  // namespace
}  // namespace miditest
