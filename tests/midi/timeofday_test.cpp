// The time of day while songs play: the previous timer handler is called
// once for every 65536 timer counts, and every interrupt is acknowledged
// exactly once.
#include "player.h"

namespace miditest {
namespace {

// Counters around the two handlers of vector 8.
int playerCalls, chainedCalls, biosOnlyCalls;
bool insidePlayer;
pc::isr_t bios;

void countingBios()
{
    ++(insidePlayer ? chainedCalls : biosOnlyCalls);
    pc::callInterrupt(bios);
}

void countingPlayer()
{
    ++playerCalls;
    insidePlayer = true;
    timerTickStamp();
    insidePlayer = false;
}

struct Song {
    const char* name;
    uint16_t division;
    std::vector<uint32_t> tempos;   // one Set Tempo each, spread over the song; none: the default tempo
};

class TimeOfDay : public Bench, public ::testing::WithParamInterface<Song> {};

TEST_P(TimeOfDay, ClockKeepsTimeOverAMinuteOfMusic)
{
    const Song& song = GetParam();
    // A minute of notes, the tempo changing at even steps through it.
    smf::Track track;
    const double seconds = 60;
    size_t pieces = std::max<size_t>(1, song.tempos.size());
    for (size_t p = 0; p < pieces; p++) {
        double us = song.tempos.empty() ? 500000 : song.tempos[p];
        if (!song.tempos.empty()) track.tempo(0, song.tempos[p]);
        double countsPerTick = us == 0 ? 65536 : std::min(65536.0, double(uint32_t(us / 1000) * 1193 / song.division));
        double tickSeconds = countsPerTick / pc::PIT_HZ;
        uint32_t ticks = uint32_t(seconds / pieces / tickSeconds);
        for (uint32_t t = 0; t + 8 <= ticks; t += 8) track.at(t == 0 ? 0 : 4, {0x90, 0x40, 0x50}).at(4, {0x80, 0x40, 0});
    }
    track.end(1);
    smf::File f;
    f.division = song.division;
    f.tracks.push_back(track);

    playerCalls = chainedCalls = biosOnlyCalls = 0;
    insidePlayer = false;
    bios = pc::vector(8);
    pc::vector(8) = countingBios;

    long clock0 = pc::clock();
    uint64_t eoi0 = pc::pic().eoiCount();
    uint64_t t0 = pc::now();
    ASSERT_EQ(play(f), MIDI_PLAYING);
    pc::disable();
    ASSERT_EQ(pc::vector(8), timerTickStamp);
    pc::vector(8) = countingPlayer;
    pc::enable();
    ASSERT_TRUE(runToEnd(uint64_t(pc::PIT_HZ) * 120));
    EXPECT_EQ(pc::vector(8), countingBios);   // the stop put back what it found
    runFor(65536 * 5);                      // and the time of day runs on from there
    uint64_t elapsed = pc::now() - t0;

    EXPECT_NEAR(double(elapsed) / pc::PIT_HZ, 60.0, 3.0);
    // Exactly one acknowledgement per interrupt, from the player or from the
    // handler it chained to.
    EXPECT_EQ(pc::pic().eoiCount() - eoi0, uint64_t(playerCalls + biosOnlyCalls));
    EXPECT_EQ(pc::clock() - clock0, long(chainedCalls + biosOnlyCalls));
    // The stop drops up to a tick's worth of counts, and the count itself
    // is whole ticks.
    double expectedTicks = double(elapsed) / 65536;
    double slack = 2;
    EXPECT_NEAR(double(pc::clock() - clock0), expectedTicks, slack);
    RecordProperty("clockLagTicks", std::to_string(expectedTicks - double(pc::clock() - clock0)));
    RecordProperty("interrupts", playerCalls + biosOnlyCalls);
    EXPECT_GT(playerCalls, 0);
    pc::vector(8) = bios;
}

INSTANTIATE_TEST_SUITE_P(Tempos, TimeOfDay,
    ::testing::Values(Song{"defaultTempo", 96, {}},
                      Song{"quarterHalfSecond", 96, {500000}},
                      Song{"fast480", 480, {250000}},
                      Song{"slow", 24, {1200000}},
                      Song{"slowerThanTheTimerCan", 24, {1500000}},
                      Song{"changing", 96, {500000, 300000, 800000, 400000, 1200000, 250000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bench, TenPassesKeepTheTimeOfDay)
{
    // A pass plays at the last pass's rate until its own Set Tempo.
    smf::Track track;
    track.tempo(0, 500000);
    for (int t = 0; t < 100; t++) track.at(t == 0 ? 0 : 6, {0x90, 0x40, 0x50}).at(6, {0x80, 0x40, 0});
    track.end();
    smf::File f;
    f.tracks.push_back(track);
    long clock0 = pc::clock();
    uint64_t t0 = pc::now();
    ASSERT_EQ(play(f, 10), MIDI_PLAYING);
    ASSERT_TRUE(runToEnd());
    double ticks = double(pc::now() - t0) / 65536;
    EXPECT_NEAR(ticks / 18.2, 10 * 1200 * 6213.0 / pc::PIT_HZ, 1.0);
    EXPECT_NEAR(double(pc::clock() - clock0), ticks, 2);
    RecordProperty("clockLagTicks", std::to_string(ticks - double(pc::clock() - clock0)));
}

// The clock a machine that plays no music shows at machine time `at`.
long clockWithoutMusic(uint64_t at)
{
    pc::Config config;
    pc::boot(config);
    pc::advance(at);
    return pc::clock();
}

// A song of notes with a Set Tempo every `every` ticks, the tempo ramping up
// and down around half a second a quarter, lasting about `seconds` at 96
// ticks a quarter. `firstTempo` puts the first Set Tempo that late into each
// pass.
smf::File tempoRamp(uint32_t every, double seconds, uint32_t firstTempo = 0)
{
    smf::Track track;
    if (firstTempo > 0) track.at(0, {0x90, 0x30, 0x40}).at(firstTempo, {0x80, 0x30, 0});
    uint32_t ticks = uint32_t(seconds * 192), step = 0;
    for (uint32_t t = 0; t < ticks; t += every, step++) {
        uint32_t us = 400000 + (step % 40 < 20 ? step % 20 : 20 - step % 20) * 10000;
        track.tempo(0, us);
        uint8_t key = uint8_t(0x30 + step % 24);
        track.at(0, {0x90, key, 0x40}).at(every, {0x80, key, 0});
    }
    track.end(1);
    smf::File f;
    f.tracks.push_back(track);
    return f;
}

// Plays songs through to their end with vector 8 counted as above, and lets
// the time of day run on a little after each.
class OftenChangingTempo : public Bench {
protected:
    struct Run {
        long clock;
        uint64_t at;   // machine time at the end
        uint64_t eois;
        long interrupts;
    };

    Run playCounted(const smf::File& f, int passes)
    {
        playerCalls = chainedCalls = biosOnlyCalls = 0;
        insidePlayer = false;
        bios = pc::vector(8);
        pc::vector(8) = countingBios;
        uint64_t eoi0 = pc::pic().eoiCount();
        EXPECT_EQ(play(f, passes), MIDI_PLAYING);
        pc::disable();
        pc::vector(8) = countingPlayer;
        pc::enable();
        EXPECT_TRUE(runToEnd());
        runFor(65536 * 5);
        Run r{pc::clock(), pc::now(), pc::pic().eoiCount() - eoi0, playerCalls + biosOnlyCalls};
        pc::vector(8) = bios;
        endMidiPlay();   // the blocks go back before the next machine boots
        return r;
    }
};

TEST_F(OftenChangingTempo, ClockKeepsTheTimeOfDay)
{
    // A ritardando or a tempo ramp as sequencers write them.
    for (uint32_t every : {4u, 24u, 96u}) {
        SCOPED_TRACE(testing::Message() << "a tempo change every " << every << " ticks");
        boot();
        Run r = playCounted(tempoRamp(every, 60), 1);
        EXPECT_NEAR(double(r.at) / pc::PIT_HZ, 60.0, 6.0);
        EXPECT_EQ(r.eois, uint64_t(r.interrupts));
        long without = clockWithoutMusic(r.at);
        EXPECT_NEAR(double(r.clock), double(without), 1.0);
        RecordProperty("clockLagTicks" + std::to_string(every), std::to_string(without - r.clock));
    }
}

TEST_F(OftenChangingTempo, PassesThatStartBeforeTheirFirstSetTempoKeepTheTimeOfDay)
{
    // Every pass plays its first 192 ticks at the rate the timer has then:
    // 65536 counts a tick in the first, the last pass's tempo in the others.
    for (uint32_t every : {4u, 96u}) {
        SCOPED_TRACE(testing::Message() << "a tempo change every " << every << " ticks");
        boot();
        Run r = playCounted(tempoRamp(every, 4, 192), 5);
        EXPECT_EQ(r.eois, uint64_t(r.interrupts));
        long without = clockWithoutMusic(r.at);
        EXPECT_NEAR(double(r.clock), double(without), 1.0);
        RecordProperty("clockLagTicks" + std::to_string(every), std::to_string(without - r.clock));
    }
}

}  // namespace
}  // namespace miditest
