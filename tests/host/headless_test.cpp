// The headless runner: key scripts typed at waits, screenshots, MIDI log,
// and the clean end when the keys are used up.
#include "host/headless.h"
#include "host/midilog.h"
#include "host/pngshot.h"
#include "host/program.h"
#include "pc/devices.h"
#include "pc/pc.h"
#include "hosttest.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

using namespace hosttest;

// Runs key scripts through host::Headless and checks the keys, screenshots and MIDI log that
// result, then tests host::writePng by itself. HeadlessRun boots a machine for each test; its
// start() parses a script, starts the runner and installs it as the host, after which keys arrive
// through the BIOS calls in pollKey and waitKey. Both look at the same buffer, but pollKey looks
// once while waitKey keeps asking, and the script's lines are given out according to which of
// these the program does. Times are in counts of the timer, PIT_HZ to the second.
uint16_t pollKey() {
    pc::REGS r{};
    // Function 0x11 looks for a key without taking it and sets the zero flag if there is none;
    // function 0x10 then takes it. 0 stands for no key.
    r.x.ax = 0x1100;
    pc::int86(0x16, &r, &r);
    if (r.x.flags & pc::FLAG_ZERO) return 0;
    r.x.ax = 0x1000;
    pc::int86(0x16, &r, &r);
    return r.x.ax;
}

// A freshly booted machine for each test, with the headless runner as its host once start() has
// been called.
class HeadlessRun : public ::testing::Test {
protected:
    host::Headless headless;
    void SetUp() override {
        pc::Config c;
        // pc::exit then throws ExitCalled instead of ending the process, so a test can catch the
        // end of a run and go on to look at its files.
        c.exitThrows = true;
        pc::boot(c);
    }
    // The runner is a member and is destroyed after this, so the machine must let go of its
    // pointer first.
    void TearDown() override { pc::setHost(nullptr); }
    // The script given here replaces any keys in the options; the other options, such as patience,
    // shots and midiLog, are passed on as they are.
    void start(const std::string& script, host::HeadlessOptions o = {}) {
        std::string error;
        ASSERT_TRUE(host::parseKeyScript(script, o.keys, error)) << error;
        o.haveScript = true;
        ASSERT_TRUE(headless.start(std::move(o), &error)) << error;
        // Installed only once the runner has started; a failure above returns before this.
        pc::setHost(&headless);
    }
};

TEST_F(HeadlessRun, KeysComeAtTheWaitsInOrder) {
    start("Enter\nDown Down Enter\n\"ab\"\n");
    // A key word has the scan code in the high byte and the character in the low one: 0x1C and
    // 0x0D for Enter.
    EXPECT_EQ(waitKey(), 0x1C0D);
    EXPECT_EQ(waitKey(), 0x50E0);
    // The second line has three keys. One has been read and two are in the buffer, so a line is
    // typed as a whole at one wait.
    EXPECT_EQ(pc::keyboard().count(), 2);   // typed together
    EXPECT_EQ(waitKey(), 0x50E0);
    EXPECT_EQ(waitKey(), 0x1C0D);
    EXPECT_EQ(waitKey(), 0x1E61);
    EXPECT_EQ(waitKey(), 0x3062);
    EXPECT_EQ(headless.linesLeft(), 0u);
}

// The keyboard holds 15 keys: a line of more says which line lost them.
TEST_F(HeadlessRun, KeysPastTheFullBufferAreSaidWithTheirLine) {
    start("Enter\n\n# twenty\n\"abcdefghijklmnopqrst\"\nEsc\n");
    EXPECT_EQ(waitKey(), 0x1C0D);
    testing::internal::CaptureStderr();
    EXPECT_EQ(waitKey(), 0x1E61);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: key script line 4: the keyboard buffer is full, a key is lost\n");
    // 'a' was read above; these fourteen reads take b to o and empty the buffer, so the next wait
    // gets the line after.
    for (int i = 1; i < 15; ++i) waitKey();
    EXPECT_EQ(waitKey(), 0x011B);
}

TEST_F(HeadlessRun, PollingBetweenLinesGetsNothing) {
    start("Esc\n");
    // A single look followed by drawing and the passing of time must not be taken for a wait,
    // however often it comes. The steps add up to 200000 counts, about 0.17 s.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pollKey(), 0);
        pc::pokeb(0xA000, 0, uint8_t(i));   // drawing in between: no wait
        pc::advance(2000);
    }
    EXPECT_EQ(waitKey(), 0x011B);
}

TEST_F(HeadlessRun, PollLinesAndTimedLines) {
    // The first line is for a poll, the second for a time since the start, the third for a wait
    // that has lasted a while.
    start("~ a\n@5 b\n+3 c\n");
    EXPECT_EQ(pollKey(), 0x1E61);
    uint64_t t0 = pc::now();
    EXPECT_EQ(waitKey(), 0x3062);
    // The key has to come within a fifth of a second after the fifth second.
    EXPECT_GE(pc::now(), 5ull * pc::PIT_HZ);
    EXPECT_LT(pc::now(), 5ull * pc::PIT_HZ + pc::PIT_HZ / 5);
    uint64_t t1 = pc::now();
    EXPECT_EQ(waitKey(), 0x2E63);
    // The third key takes at least 3.5 s from the read of the one before, half a second more than
    // the +3 written in the script.
    EXPECT_GE(pc::now() - t1, 3ull * pc::PIT_HZ + pc::PIT_HZ / 2);
    (void)t0;
}

TEST_F(HeadlessRun, UsedUpScriptEndsTheWaitCleanly) {
    host::HeadlessOptions o;
    // How long the program may go on waiting after the last key before the run is ended, here 30 s
    // in timer counts.
    o.patience = 30ull * pc::PIT_HZ;
    start("Enter\n", o);
    EXPECT_EQ(waitKey(), 0x1C0D);
    uint64_t t = pc::now();
    testing::internal::CaptureStderr();
    try {
        waitKey();
        // Reached only if waitKey returns, which would mean a key that is not in the script.
        FAIL() << "a key came from nowhere";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, pc::EXIT_NO_MORE_KEYS);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "game: the key script is used up and the program waits for a key\n");
    // The end must not come before the patience has run out.
    EXPECT_GE(pc::now() - t, 30ull * pc::PIT_HZ);
}

TEST_F(HeadlessRun, ScreenshotAtEveryWaitAndAtExit) {
    fs::path dir = scratch("shots");
    host::HeadlessOptions o;
    o.shots = dir.string();
    start("Enter\nEnter\n", o);
    pc::REGS r{};
    r.x.ax = 0x0012;
    pc::int86(0x10, &r, &r);
    // One byte covers eight pixels, one for each bit, and just after the mode is set the write
    // goes to all four planes, which gives colour 15.
    pc::pokeb(0xA000, 0, 0xFF);   // a white line of 8 pixels at the top left
    waitKey();
    waitKey();
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_TRUE(fs::exists(dir / "0001-wait.png"));
    EXPECT_TRUE(fs::exists(dir / "0002-wait.png"));
    EXPECT_TRUE(fs::exists(dir / "0003-exit.png"));
    // Two waits and one exit, numbered in one sequence.
    EXPECT_EQ(headless.shotsTaken(), 3);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified reading goes in this order: the header gives the size, then the format
    // is chosen, and only then can the size of the buffer be worked out.
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "0003-exit.png").c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels[0], 0xFF);
    // Three bytes a pixel: index 23 is the blue of the eighth pixel, the last white one, and index
    // 24 below is the red of the ninth, which is black.
    EXPECT_EQ(pixels[7 * 3 + 2], 0xFF);
    EXPECT_EQ(pixels[8 * 3], 0x00);
    fs::remove_all(dir);
}

TEST_F(HeadlessRun, LinksInTheShotFolderAreNotWrittenThrough) {
    fs::path dir = scratch("shots"), victim = scratch("victim");
    fs::create_directories(dir);
    std::ofstream(victim) << "a text of someone's\n";
    // Two links lead to the victim: one at a name made with the id of this process, one at the
    // name the exit shot will take. That is 0001, as no wait comes first.
    std::string probe = ".game-probe-" + std::to_string(::getpid());
    fs::create_symlink(victim, dir / probe);
    fs::create_symlink(victim, dir / "0001-exit.png");
    host::HeadlessOptions o;
    o.shots = dir.string();
    start("", o);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_EQ(fileText(victim), "a text of someone's\n");
    // The link at the probe's name is left alone, while the one at the shot's name gives way to a
    // real file.
    EXPECT_TRUE(fs::is_symlink(dir / probe));
    EXPECT_FALSE(fs::is_symlink(dir / "0001-exit.png"));
    // Nothing but these two is in the folder, so no temporary file stays behind.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{probe, "0001-exit.png"}));
    fs::remove_all(dir);
    fs::remove(victim);
}

TEST_F(HeadlessRun, MidiLogHasEveryByteWithItsTime) {
    fs::path file = scratch("midi.log");
    host::HeadlessOptions o;
    o.midiLog = file.string();
    start("", o);
    pc::outp(0x331, 0x3F);
    pc::inp(0x330);
    // A second passes before the note, so its time in the log must begin with "1.".
    pc::advance(pc::PIT_HZ);
    for (uint8_t b : {0x90, 0x3C, 0x7F}) pc::outp(0x330, b);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    std::ifstream in(file);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header[0], '#');
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // Only the three data bytes are logged, not the command sent to port 0x331.
    ASSERT_EQ(lines.size(), 3u);
    std::istringstream first(lines[0]);
    uint64_t counts;
    std::string seconds, byte;
    first >> counts >> seconds >> byte;
    // A line has the time in counts, the time in seconds and the byte in hexadecimal, separated by
    // blanks.
    EXPECT_GE(counts, uint64_t(pc::PIT_HZ));
    EXPECT_EQ(seconds.substr(0, 2), "1.");
    EXPECT_EQ(byte, "90");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "7F");
    fs::remove(file);
}

TEST(PngShot, WritesWhatItIsGiven) {
    fs::path file = scratch("small.png");
    // Pixels are 0xRRGGBB, row by row; the picture is 3 wide and 2 high.
    uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x000000, 0xFFFFFF};
    std::string error;
    ASSERT_TRUE(host::writePng(file.string(), pixels, 3, 2, &error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> got(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, got.data(), 0, nullptr));
    ASSERT_EQ(got.size(), 18u);
    for (int i = 0; i < 6; ++i) {
        // For i = 3, 0x123456 must give bytes 9, 10 and 11 as 0x12, 0x34 and 0x56.
        EXPECT_EQ(got[3 * i], uint8_t(pixels[i] >> 16));
        EXPECT_EQ(got[3 * i + 1], uint8_t(pixels[i] >> 8));
        EXPECT_EQ(got[3 * i + 2], uint8_t(pixels[i]));
    }
    fs::remove(file);
    EXPECT_FALSE(host::writePng("/nonexistent/x.png", pixels, 3, 2, &error));
    EXPECT_EQ(error, "/nonexistent/x.png: cannot be written: No such file or directory");
}

// A screenshot goes to a new file that takes the name when it is whole: a
// link at the name is replaced, not written through.
TEST(PngShot, NeverWritesThroughALink) {
    fs::path dir = scratch("shots"), victim = scratch("victim");
    fs::create_directories(dir);
    std::ofstream(victim) << "a text of someone's\n";
    fs::create_symlink(victim, dir / "0001-exit.png");
    uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::string error;
    ASSERT_TRUE(host::writePng((dir / "0001-exit.png").string(), pixels, 2, 2, &error)) << error;
    EXPECT_EQ(fileText(victim), "a text of someone's\n");
    EXPECT_FALSE(fs::is_symlink(dir / "0001-exit.png"));
    // A PNG file starts with the byte 0x89 and then these three letters.
    EXPECT_EQ(fileText(dir / "0001-exit.png").substr(1, 3), "PNG");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"0001-exit.png"});
    fs::remove_all(dir);
    fs::remove(victim);
}

// No room for the file (a limit on file size stands in for a full disk):
// nothing is left at the name, or what was there stays.
TEST(PngShot, AShotThatCannotBeWrittenLeavesNothing) {
    fs::path dir = scratch("shots");
    fs::create_directories(dir);
    std::ofstream(dir / "0002-wait.png") << "an earlier one";
    std::vector<uint32_t> pixels(640 * 480);
    // A flat picture could shrink below the 4096 bytes allowed and be written after all; these
    // 307200 differing values do not.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);   // no run of one colour
    struct rlimit was;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal ignored
    // the write fails with "File too large" instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error1, error2;
    // Results are kept and checked later, when the limit and the signal are back as they were, so
    // that the test's own output is not cut short.
    bool wrote1 = host::writePng((dir / "0001-wait.png").string(), pixels.data(), 640, 480, &error1);
    bool wrote2 = host::writePng((dir / "0002-wait.png").string(), pixels.data(), 640, 480, &error2);
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote1);
    EXPECT_FALSE(wrote2);
    EXPECT_EQ(error1, (dir / "0001-wait.png").string() + ": cannot be written: File too large");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"0002-wait.png"});
    // The earlier file keeps its bytes, so a failed shot does not touch what already has the name.
    EXPECT_EQ(fileText(dir / "0002-wait.png"), "an earlier one");
    fs::remove_all(dir);
}

}  // namespace
