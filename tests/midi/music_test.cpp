// The story's three music calls, and the stop at every way out of the
// program.
#include "player.h"

#include "hangul/hangul.h"
#include "story/story.h"
#include "story/storyformat.h"

namespace miditest {
namespace {

// Sixteen channels at three bytes each: the Channel Volume messages sent at a song's start fill
// bytes 0 to 47, so byte 48 is the first of the song's own.
constexpr size_t START = 48;
// 500 x 1193 / 96 is 6213.5, cut to a whole count.
constexpr uint64_t TICK = 6213;   // counts a tick at the default tempo, 96 ticks a quarter

class Music : public Bench {
protected:
    // One note at tick 0 and its end `ticks` later; no Set Tempo: the default tempo.
    void writeSong(const std::string& name, uint32_t ticks)
    {
        smf::File f;
        f.tracks.push_back(smf::Track{}.at(0, {0x90, 0x3C, 0x64}).at(ticks, {0x80, 0x3C, 0x00}).end());
        write(name, f.bytes());
    }
    // Turns seconds into timer counts, the unit of pc::now(), dropping any fraction.
    static uint64_t seconds(double s) { return uint64_t(s * pc::PIT_HZ); }
};

TEST_F(Music, WaitMusicReturnsAtTheSongsEnd)
{
    writeSong("LOGO.MID", 36);   // about a fifth of a second
    char name[] = "LOGO.MID";
    uint64_t t0 = pc::now();
    WaitMusic(name);
    uint64_t took = pc::now() - t0;
    EXPECT_GT(took, 36 * TICK);
    // A second pass would need over 70 ticks, so this bound also proves that the song played only
    // once.
    EXPECT_LT(took, 40 * TICK);
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}) + allSoundOff());
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);   // WaitMusic stops, giving the file back
    // The counter ends one past the last pass played, so 2 means a single pass.
    EXPECT_EQ(currentPlayMidiLoop, 2);
}

TEST_F(Music, WaitMusicEndsAtEscAndSwallowsOtherKeys)
{
    writeSong("BYE.MID", 1000);
    uint64_t t0 = pc::now();
    // Esc comes about 53 ticks in (327680 / 6213), far ahead of the note's end at tick 1000, so
    // only the key can end this wait.
    uint64_t esc = t0 + uint64_t(5) * 65536;
    midi.keys = {{t0, 0x1E61},     // a
                 {t0, 0x3B00},     // F1: 0, then its scan code
                 {esc, 0x011B},    // Esc
                 {esc, 0x1F73}};   // s, left for the story
    char name[] = "BYE.MID";
    WaitMusic(name);
    EXPECT_GE(pc::now(), esc);
    EXPECT_LE(pc::now() - esc, TICK);   // seen at the next tick
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64}) + allSoundOff());
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
    ASSERT_EQ(pc::kbhit(), 1);
    EXPECT_EQ(pc::getch(), 's');
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Music, KeysOtherThanEscDoNotEndTheWait)
{
    writeSong("LOGO.MID", 20);
    // The low byte is the character and the high byte the scan code. 0x4800 has a low byte of 0
    // and takes two reads, so the wait must fetch both halves to leave nothing behind.
    for (uint16_t key : {0x1E61, 0x1C0D, 0x3920, 0x4800}) pc::keyboard().push(key);
    char name[] = "LOGO.MID";
    uint64_t t0 = pc::now();
    WaitMusic(name);
    EXPECT_GT(pc::now() - t0, 20 * TICK);
    EXPECT_EQ(pc::kbhit(), 0);   // all taken and dropped
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}) + allSoundOff());
}

TEST_F(Music, WaitMusicOnAMissingFileWhileNothingPlaysReturnsAtOnce)
{
    char name[] = "NONE.MID";
    uint64_t t0 = pc::now();
    WaitMusic(name);
    EXPECT_LT(pc::now() - t0, seconds(0.01));
    // Not even the opening Channel Volume messages went out: the load failed before the start.
    EXPECT_TRUE(midi.sent.empty());
    expectStopped();
}

TEST_F(Music, WaitMusicWithoutAnInterfaceReturnsAtOnce)
{
    config.mpuPort = 0;
    boot();
    writeSong("LOGO.MID", 20);
    char name[] = "LOGO.MID";
    uint64_t t0 = pc::now();
    WaitMusic(name);
    EXPECT_LT(pc::now() - t0, seconds(0.2));
    EXPECT_TRUE(midi.sent.empty());
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
    expectStopped();
}

TEST_F(Music, WaitMusicOnAMissingFileWaitsForTheBackgroundSongsPass)
{
    writeSong("SONG.MID", 30);
    char song[] = "SONG.MID";
    PlayMusic(song);
    // Ten ticks into a pass of 30 the note is still on, so its end can reach the output only if
    // WaitMusic lets the pass finish.
    runFor(10 * TICK);
    char none[] = "NONE.MID";
    WaitMusic(none);
    // The pass count became 1: the pass that was playing is the last one.
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}) + allSoundOff());
    EXPECT_EQ(currentPlayMidiLoop, 2);
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
}

TEST_F(Music, PlayMusicPlaysInTheBackgroundUntilStopped)
{
    writeSong("SONG.MID", 5);
    char song[] = "SONG.MID";
    PlayMusic(song);
    EXPECT_EQ(flagMidiPlay, 1);
    // Counted from the first note, the notes start at ticks 0, 6 and 11 and end at 5, 10 and 15.
    // The stop thus falls inside the third pass, whose note-off is never sent.
    runFor(14 * TICK);   // two passes and a bit
    StopMusic();
    smf::Bytes pass = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
    EXPECT_EQ(sentFrom(START), (pass + pass + smf::Bytes{0x90, 0x3C, 0x64} + allSoundOff()));
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
}

// ---------------------------------------------------------------- every way out

TEST_F(Music, ExitStopsTheSong)
{
    writeSong("SONG.MID", 1000);
    char song[] = "SONG.MID";
    PlayMusic(song);
    runFor(65536 * 3);
    // Makes sure the handler is still installed, so that expectStopped() below tests a real
    // change.
    ASSERT_EQ(pc::vector(8), timerTickStamp);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
    EXPECT_EQ(sentFrom(START), (smf::Bytes{0x90, 0x3C, 0x64}) + allSoundOff());
}

TEST_F(Music, ExitAfterATempoChangeGivesTheTimerItsRateBack)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.tempo(0, 250000).at(0, {0x90, 1, 1}).at(5000, {0x80, 1, 0}).end());
    ASSERT_EQ(play(f, 10), MIDI_PLAYING);
    // A song with a Set Tempo waits for its first tick at the system rate of 65536 counts; two
    // such periods get past it, and the timer then runs at 3106.
    runFor(65536 * 2);
    ASSERT_NE(pc::pit().divisor(), 65536u);
    EXPECT_THROW(pc::exit(3), pc::ExitCalled);
    expectStopped();
}

// A story file of the given script lines.
smf::Bytes storyFile(std::initializer_list<std::string> lines)
{
    smf::Bytes b(STORY_HEADER, STORY_HEADER + STORY_HEADER_SIZE);
    b.push_back(STORY_HEADER_END);
    for (const std::string& line : lines) {
        // The length byte is stored unscrambled and counts the line end too: "END" gives 4. A line
        // can hold at most 254 characters, or the count no longer fits the byte.
        b.push_back(uint8_t(line.size() + 1));
        for (char c : line) b.push_back(StoryScramble(uint8_t(c)));
        b.push_back(StoryScramble(STORY_LINE_END));
    }
    return b;
}

TEST_F(Music, TheStorysEndStopsTheSong)
{
    writeSong("SONG.MID", 1000);
    write("TALE.KIB", storyFile({"PM SONG.MID", "END", "PM SONG.MID"}));
    char tale[] = "TALE";
    MainLoop(reinterpret_cast<uint8_t*>(tale));
    expectStopped();
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
    // A single set of volumes also shows that the PM after END was not carried out.
    EXPECT_EQ(sentFrom(0), allVolumes(127) + allSoundOff());   // started, then stopped before its first tick
}

TEST_F(Music, SmStopsTheSongAndTheStoryGoesOn)
{
    writeSong("SONG.MID", 1000);
    write("TALE.KIB", storyFile({"PM SONG.MID", "SM", "PM NONE.MID", "SM"}));
    char tale[] = "TALE";
    MainLoop(reinterpret_cast<uint8_t*>(tale));
    expectStopped();
    // The missing song and the second SM add no bytes, as nothing is playing by then.
    EXPECT_EQ(sentFrom(0), allVolumes(127) + allSoundOff());
}

TEST_F(Music, FatalErrorOfTheScreenLibraryStopsTheSong)
{
    writeSong("SONG.MID", 1000);
    char song[] = "SONG.MID";
    PlayMusic(song);
    runFor(65536 * 3);
    // Stays -1 if puterr returns without exiting, which fails the check below.
    int code = -1;
    try {
        puterr("fatal", 1);
    } catch (const pc::ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    expectStopped();
}

TEST_F(Music, ExitAfterTheSongEndedByItselfIsHarmless)
{
    writeSong("SONG.MID", 2);
    char song[] = "SONG.MID";
    PlayMusic(song);
    ASSERT_TRUE(runToEnd());
    size_t mark = midi.sent.size();
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    expectStopped();
    // The song's own end already sent All Sound Off, so the stop at exit must send nothing and
    // only give the file's block back.
    EXPECT_EQ(midi.sent.size(), mark);
    EXPECT_EQ(_tmpMidiPtr[0], nullptr);
}

TEST_F(Music, TheStopIsTiedToTheExitOnce)
{
    writeSong("SONG.MID", 2);
    char song[] = "SONG.MID";
    // Standard C guarantees room for just 32 exit functions, so registering the stop anew at each
    // of 40 starts could run out of slots.
    for (int i = 0; i < 40; i++) {
        PlayMusic(song);
        StopMusic();
    }
    // Left playing on purpose, so that the exit has a song to stop.
    PlayMusic(song);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    expectStopped();
}

}  // namespace
}  // namespace miditest
