/*
 * Plays MIDI bytes into the software synthesizer and judges the result by the loudness of the
 * sound it renders. Each fixture test sends bytes, renders a stretch of time and compares levels.
 * Rendering is also what moves the synthesizer's time on, so some calls discard their result just
 * to let a sound decay. The last two tests cover choosing and opening a soundfont and need none
 * installed.
 */
#include "host/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 44100;
// About -50 dB below full scale: plainly audible.
constexpr double kAudible = 0.003;

// Root mean square of `seconds` of rendered sound.
double renderLevel(host::Synth& synth, double seconds) {
    // Two floats per frame, left and right interleaved, so indexes into the buffer count floats,
    // not frames.
    std::vector<float> buf(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t done = 0; done < buf.size(); done += 512 * 2) {
        // The last block may be short: 0.1 s is 4410 frames, eight blocks of 512 and one of 314.
        int frames = static_cast<int>(std::min<size_t>(512, (buf.size() - done) / 2));
        synth.render(buf.data() + done, frames);
    }
    double sum = 0;
    for (float s : buf)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(buf.size()));
}

void send(host::Synth& synth, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        synth.byte(b);
}

class SynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string sf = host::findSoundfont();
        if (sf.empty())
            GTEST_SKIP() << "no General MIDI soundfont installed";
        std::string error;
        synth = host::Synth::create(sf, kRate, &error);
        ASSERT_TRUE(synth) << error;
    }
    std::unique_ptr<host::Synth> synth;
};

TEST_F(SynthTest, SilentUntilANoteThenAudibleThenSilentAfterAllSoundOff) {
    EXPECT_LT(renderLevel(*synth, 0.1), 1e-6);

    send(*synth, {0xC0, 0x00, 0x90, 60, 110});  // piano, middle C
    double note = renderLevel(*synth, 0.3);
    EXPECT_GT(note, kAudible);

    send(*synth, {0xB0, 0x78, 0x00});  // All Sound Off, channel 0
    renderLevel(*synth, 1.5);          // let the reverberation die away
    EXPECT_LT(renderLevel(*synth, 0.2), note / 1000);
}

TEST_F(SynthTest, RunningStatusNoteOffWithZeroVelocityEndsTheNote) {
    send(*synth, {0x90, 64, 100});
    double on = renderLevel(*synth, 0.2);
    ASSERT_GT(on, kAudible);
    send(*synth, {64, 0});  // running status: note-on with velocity 0
    renderLevel(*synth, 3.0);
    EXPECT_LT(renderLevel(*synth, 0.2), on / 1000);
}

TEST_F(SynthTest, ChannelVolumeReachesTheChannel) {
    send(*synth, {0xB1, 7, 0, 0x91, 60, 120});  // a held note at Channel Volume 0
    EXPECT_LT(renderLevel(*synth, 0.2), 1e-5);
    // The status byte is repeated because running status is now 0x91, under which 7 127 would
    // start a note.
    send(*synth, {0xB1, 7, 127});  // the same note comes up
    EXPECT_GT(renderLevel(*synth, 0.2), kAudible);
}

TEST_F(SynthTest, SystemExclusiveAndResetAreTaken) {
    // GM System On, then a note, then System Reset stops everything.
    send(*synth, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 60, 110});
    ASSERT_GT(renderLevel(*synth, 0.2), kAudible);
    send(*synth, {0xFF});
    renderLevel(*synth, 1.5);
    EXPECT_LT(renderLevel(*synth, 0.2), 1e-4);
}

TEST(Synth, MissingSoundfontIsReported) {
    std::string error;
    EXPECT_FALSE(host::Synth::create("/nonexistent/none.sf2", kRate, &error));
    EXPECT_NE(error.find("/nonexistent/none.sf2"), std::string::npos);
    EXPECT_FALSE(host::Synth::create("", kRate, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Synth, SoundfontFromTheEnvironment) {
    const char* old = std::getenv("GAME_SOUNDFONT");
    // Copied before setenv, which may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    setenv("GAME_SOUNDFONT", "/some/other.sf2", 1);
    EXPECT_EQ(host::findSoundfont(), "/some/other.sf2");
    // Other tests in this process look up the soundfont too, so the variable is put back, or
    // removed if it was unset.
    if (old)
        setenv("GAME_SOUNDFONT", saved.c_str(), 1);
    else
        unsetenv("GAME_SOUNDFONT");
}

}  // namespace
