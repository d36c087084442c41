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
    std::vector<uint32_t> tempos;   // one Set Tempo each, spread over the song; none: the system rate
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
        double us = song.tempos.empty() ? 0 : song.tempos[p];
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
    // Each tempo change drops up to one tick's worth of counts; the start and
    // the stop one more each, and the count itself is whole ticks.
    double expectedTicks = double(elapsed) / 65536;
    double slack = 3 + double(song.tempos.size());
    EXPECT_NEAR(double(pc::clock() - clock0), expectedTicks, slack);
    RecordProperty("clockLagTicks", std::to_string(expectedTicks - double(pc::clock() - clock0)));
    RecordProperty("interrupts", playerCalls + biosOnlyCalls);
    EXPECT_GT(playerCalls, 0);
    pc::vector(8) = bios;
}

INSTANTIATE_TEST_SUITE_P(Tempos, TimeOfDay,
    ::testing::Values(Song{"systemRate", 96, {}},
                      Song{"quarterHalfSecond", 96, {500000}},
                      Song{"fast480", 480, {250000}},
                      Song{"slow", 24, {1200000}},
                      Song{"slowerThanTheTimerCan", 24, {1500000}},
                      Song{"changing", 96, {500000, 300000, 800000, 400000, 1200000, 250000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bench, TenPassesKeepTheTimeOfDay)
{
    // A pass restarts at 65536 counts a tick in the player's count until its
    // own Set Tempo: each pass may add up to one tick and drop another.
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
    EXPECT_NEAR(double(pc::clock() - clock0), ticks, 2 + 10);
    RecordProperty("clockLagTicks", std::to_string(ticks - double(pc::clock() - clock0)));
}

}  // namespace
}  // namespace miditest
