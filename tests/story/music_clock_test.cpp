// Typewriter text and talk animations while music plays: the clock they are
// timed by goes on at 18.2 ticks a second whatever the tune's tempo does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "midi/midi.h"
#include "midi/midiplay.h"
#include "midi/smf.h"
#include "storyscreen.h"

namespace {

constexpr int MARK_X = 609, MARK_Y = 449;
constexpr int HEAD_X = 100, HEAD_Y = 120;

// A minute of notes at 96 ticks a quarter. With `tempoEvery` a Set Tempo
// comes every that many ticks, ramping between 0.45 and 0.55 s a quarter
// as a ritardando and an accelerando would; without it there is one, at
// the start.
std::string tune(uint32_t tempoEvery) {
    smf::Track track;
    if (tempoEvery == 0) track.tempo(0, 500000);
    const uint32_t step = tempoEvery == 0 ? 4 : tempoEvery;
    for (uint32_t t = 0, n = 0; t < 60 * 192; t += step, n++) {
        if (tempoEvery != 0) track.tempo(0, 450000 + (n % 20 < 10 ? n % 10 : 10 - n % 10) * 10000);
        uint8_t key = uint8_t(0x3C + n % 12);
        track.at(0, {0x90, key, 0x40}).at(step, {0x80, key, 0x00});
    }
    track.end();
    smf::File f;
    f.tracks.push_back(track);
    smf::Bytes b = f.bytes();
    return std::string(b.begin(), b.end());
}

class MusicClock : public StoryScreen {
protected:
    struct Typed {
        double seconds;   // from the story's start to its page mark
        int stalls;       // looks at the keyboard that seemed a wait for a key, before the mark
        std::set<int> headColours;
        int headSteps;
    };

    static bool markDrawn() {
        for (int y = MARK_Y; y < MARK_Y + 16; y++)
            for (int x = MARK_X; x < MARK_X + 16; x++)
                if (pc::vga().pixel(x, y) == 15) return true;
        return false;
    }

    // Plays a story that starts the tune, loads a talking head and types a
    // page with the head switched on.
    Typed typePage(const std::string& midi) {
        solid(0);
        writeFile("TUNE.MID", midi);
        writeFrames("HEAD.DAT", {4, 5, 6});
        std::string f = " " + std::to_string(HEAD_X) + " " + std::to_string(HEAD_Y) + " HEAD.DAT ";
        writeStory("MUSIC", {"PM TUNE.MID", "TAS 0", "F" + f + "0", "F" + f + "1", "F" + f + "2", "TS 1",
                             "$0THE QUICK BROWN FOX JUMPS OVER", "END"});
        Typed out{0, 0, {}, 0};
        uint64_t markAt = 0;
        ReaderHost host;
        host.watch = {{HEAD_X + 8, HEAD_Y + 8}};
        host.waitGate = [&] {
            if (!markDrawn()) {
                out.stalls++;
                return false;
            }
            if (markAt == 0) markAt = pc::now();
            return true;
        };
        host.waitKeys = {KEY_ENTER};
        uint64_t t0 = pc::now();
        MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("MUSIC")));
        EXPECT_EQ(host.shots.size(), 1u);
        EXPECT_EQ(flagMidiPlay, 0);   // END stopped the tune
        out.seconds = double(markAt - t0) / pc::PIT_HZ;
        // The head is on after the page: off again, for the next story.
        FreeAnimate(0);
        TALKANISTATE[0] = 0;
        StoryFileClose();
        int last = -1;
        for (const ReaderHost::Poll& p : host.polls) {
            int c = p.samples.at(0);
            if (c != 0) out.headColours.insert(c);
            if (c != last && last != -1) out.headSteps++;
            last = c;
        }
        return out;
    }
};

TEST_F(MusicClock, PageTakesItsTimeAndShowsItsHeadWhateverTheTempoDoes) {
    Typed steady = typePage(tune(0));
    Typed ramp = typePage(tune(4));
    // 33 bytes (the line-end byte too), each delayed 2 ticks of the clock.
    EXPECT_GT(steady.seconds, 3.0);
    EXPECT_LT(steady.seconds, 4.5);
    EXPECT_NEAR(ramp.seconds, steady.seconds, steady.seconds * 0.1);
    for (const Typed* t : {&steady, &ramp}) {
        EXPECT_EQ(t->stalls, 0);
        EXPECT_EQ(t->headColours, (std::set<int>{4, 5, 6}));
        // A frame every 4 ticks, about 0.22 s.
        EXPECT_GE(t->headSteps, int(t->seconds / 0.22) - 2);
    }
    EXPECT_NEAR(ramp.headSteps, steady.headSteps, 2);
    RecordProperty("steadySeconds", std::to_string(steady.seconds));
    RecordProperty("rampSeconds", std::to_string(ramp.seconds));
}

}  // namespace
