// Tempo to timer: milliseconds a quarter, counts a tick, the speed
// percentage, and the divisors the timer can run.
#include "player.h"

namespace miditest {
namespace {

struct TempoCase {
    int32_t uSecPerQNote;
    uint16_t tickPerQNote;
    int speed;
    int32_t ms;              // uSec
    int32_t divisor;         // _currentDivisor, before the speed
    uint32_t timer;          // counts a tick written to the timer
};

TEST_F(Bench, TempoArithmetic)
{
    const TempoCase cases[] = {
        {500000, 96, 100, 500, 6213, 6213},
        {500000, 480, 100, 500, 1242, 1242},
        {461538, 96, 100, 461, 5728, 5728},          // cut to whole milliseconds first
        {999, 96, 100, 0, 65536, 65536},
        {500000, 1, 100, 500, 596500, 65536},       // written as 0
        {500000, 96, 200, 500, 6213, 12426},
        {500000, 96, 50, 500, 6213, 3106},
        {500000, 1, 50, 500, 596500, 65536},        // the speed applies before the cap
        {250000, 480, 100, 250, 621, 621},
        {16777215, 1, 100, 16777, 20014961, 65536}, // the largest Set Tempo
        {16777215, 1, 30000, 16777, 20014961, 65536},
        {500000, 96, 1000000, 500, 6213, 65536},    // wide product, no overflow
        {500000, 96, 0, 500, 6213, 65536},          // a divisor of 0 or below is the longest period
        {500000, 96, -100, 500, 6213, 65536},
        {1000, 1193, 100, 1, 1, 2},                 // a count the rate generator cannot run
        {2000, 1193, 100, 2, 2, 2},
        {3000, 1193, 100, 3, 3, 3},
        {1000, 2000, 100, 1, 0, 65536},
    };
    for (const TempoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uSecPerQNote << " us, " << c.tickPerQNote << " ticks, speed " << c.speed);
        MP.tickPerQNote = c.tickPerQNote;
        speedMidiPlay = c.speed;
        oldTimerTick = 12345;
        setMidiTempo(c.uSecPerQNote);
        EXPECT_EQ(uSec, c.ms);
        EXPECT_EQ(_currentDivisor, c.divisor);
        EXPECT_EQ(MP.timer0Divisor, int32_t(c.timer));
        EXPECT_EQ(pc::pit().divisor(), c.timer);
        EXPECT_EQ(timer0Counts, int32_t(c.timer));
        EXPECT_EQ(oldTimerTick, 12345);   // the counts toward the time of day are kept
    }
}

TEST_F(Bench, TimerDivisors)
{
    struct Case {
        int32_t asked;
        int32_t inForce;
    };
    for (Case c : {Case{0, 65536}, Case{-1, 65536}, Case{INT32_MIN, 65536}, Case{1, 2}, Case{2, 2},
                   Case{1000, 1000}, Case{65535, 65535}, Case{65536, 65536}, Case{65537, 65536},
                   Case{INT32_MAX, 65536}}) {
        SCOPED_TRACE(c.asked);
        setTimer0(c.asked);
        EXPECT_EQ(MP.timer0Divisor, c.inForce);
        EXPECT_EQ(timer0Counts, c.inForce);
        EXPECT_EQ(pc::pit().divisor(), uint32_t(c.inForce));
    }
}

TEST_F(Bench, GetTempoIsWholeMinutesOfMilliseconds)
{
    MP.tickPerQNote = 96;
    setMidiTempo(500000);
    EXPECT_EQ(GetTempo(), 0);
    setMidiTempo(120000000);
    EXPECT_EQ(GetTempo(), 2);
}

TEST_F(Bench, SpeedChangesOnlyWhileASongPlays)
{
    setMidiPlaySpeed(200);
    EXPECT_EQ(speedMidiPlay, 100);
    EXPECT_EQ(pc::pit().divisor(), 65536u);

    smf::File f;
    f.tracks.push_back(smf::Track{}.tempo(0, 500000).at(1000, {0x90, 1, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    runFor(65536 * 2);
    ASSERT_EQ(pc::pit().divisor(), 6213u);
    int32_t counted = oldTimerTick;
    setMidiPlaySpeed(200);
    EXPECT_EQ(speedMidiPlay, 200);
    EXPECT_EQ(pc::pit().divisor(), 12426u);
    EXPECT_EQ(timer0Counts, 12426);
    EXPECT_EQ(oldTimerTick, counted);
    EXPECT_TRUE(pc::interruptsEnabled());
    setMidiPlaySpeed(50);
    EXPECT_EQ(pc::pit().divisor(), 3106u);
    EXPECT_EQ(MP.timer0Divisor, 3106);
    // A new song plays at 100 again.
    ASSERT_EQ(play(f), MIDI_PLAYING);
    EXPECT_EQ(speedMidiPlay, 100);
    runFor(65536 * 2);
    EXPECT_EQ(pc::pit().divisor(), 6213u);
}

TEST_F(Bench, SlowerSpeedStretchesTheTicks)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.tempo(0, 500000).at(0, {0x90, 1, 1}).at(100, {0x90, 2, 1}).end());
    ASSERT_EQ(play(f), MIDI_PLAYING);
    runFor(65536 + 100);
    setMidiPlaySpeed(200);
    ASSERT_TRUE(runToEnd());
    ASSERT_GE(midi.sent.size(), 48u + 6u);
    uint64_t gap = midi.sent[48 + 3].time - midi.sent[48].time;
    EXPECT_NEAR(double(gap), 100.0 * 12426, 12426.0);
}

}  // namespace
}  // namespace miditest
