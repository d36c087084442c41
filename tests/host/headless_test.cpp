// The headless runner: key scripts typed at waits, screenshots, MIDI log,
// and the clean end when the keys are used up.
#include "host/frontend.h"
#include "host/headless.h"
#include "host/midilog.h"
#include "host/pngshot.h"
#include "host/program.h"
#include "pc/devices.h"
#include "pc/pc.h"
#include "story/story.h"
#include "story/storyformat.h"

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

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& what) {
    fs::path p = fs::temp_directory_path() /
                 ("headless-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what);
    fs::remove_all(p);
    return p;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Waits for a key the way the screen library's getxch does: polls until one
// is there, then reads it.
uint16_t waitKey() {
    for (;;) {
        pc::REGS r{};
        r.x.ax = 0x1100;
        r.x.flags = pc::FLAG_ZERO;
        pc::int86(0x16, &r, &r);
        if (!(r.x.flags & pc::FLAG_ZERO)) break;
    }
    pc::REGS r{};
    r.x.ax = 0x1000;
    pc::int86(0x16, &r, &r);
    return r.x.ax;
}

uint16_t pollKey() {
    pc::REGS r{};
    r.x.ax = 0x1100;
    pc::int86(0x16, &r, &r);
    if (r.x.flags & pc::FLAG_ZERO) return 0;
    r.x.ax = 0x1000;
    pc::int86(0x16, &r, &r);
    return r.x.ax;
}

class HeadlessRun : public ::testing::Test {
protected:
    host::Headless headless;
    void SetUp() override {
        pc::Config c;
        c.exitThrows = true;
        pc::boot(c);
    }
    void TearDown() override { pc::setHost(nullptr); }
    void start(const std::string& script, host::HeadlessOptions o = {}) {
        std::string error;
        ASSERT_TRUE(host::parseKeyScript(script, o.keys, error)) << error;
        o.haveScript = true;
        ASSERT_TRUE(headless.start(std::move(o), &error)) << error;
        pc::setHost(&headless);
    }
};

TEST_F(HeadlessRun, KeysComeAtTheWaitsInOrder) {
    start("Enter\nDown Down Enter\n\"ab\"\n");
    EXPECT_EQ(waitKey(), 0x1C0D);
    EXPECT_EQ(waitKey(), 0x50E0);
    EXPECT_EQ(pc::keyboard().count(), 2);   // typed together
    EXPECT_EQ(waitKey(), 0x50E0);
    EXPECT_EQ(waitKey(), 0x1C0D);
    EXPECT_EQ(waitKey(), 0x1E61);
    EXPECT_EQ(waitKey(), 0x3062);
    EXPECT_EQ(headless.linesLeft(), 0u);
}

TEST_F(HeadlessRun, PollingBetweenLinesGetsNothing) {
    start("Esc\n");
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pollKey(), 0);
        pc::pokeb(0xA000, 0, uint8_t(i));   // drawing in between: no wait
        pc::advance(2000);
    }
    EXPECT_EQ(waitKey(), 0x011B);
}

TEST_F(HeadlessRun, PollLinesAndTimedLines) {
    start("~ a\n@5 b\n+3 c\n");
    EXPECT_EQ(pollKey(), 0x1E61);
    uint64_t t0 = pc::now();
    EXPECT_EQ(waitKey(), 0x3062);
    EXPECT_GE(pc::now(), 5ull * pc::PIT_HZ);
    EXPECT_LT(pc::now(), 5ull * pc::PIT_HZ + pc::PIT_HZ / 5);
    uint64_t t1 = pc::now();
    EXPECT_EQ(waitKey(), 0x2E63);
    EXPECT_GE(pc::now() - t1, 3ull * pc::PIT_HZ + pc::PIT_HZ / 2);
    (void)t0;
}

TEST_F(HeadlessRun, UsedUpScriptEndsTheWaitCleanly) {
    host::HeadlessOptions o;
    o.patience = 30ull * pc::PIT_HZ;
    start("Enter\n", o);
    EXPECT_EQ(waitKey(), 0x1C0D);
    uint64_t t = pc::now();
    testing::internal::CaptureStderr();
    try {
        waitKey();
        FAIL() << "a key came from nowhere";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, pc::EXIT_NO_MORE_KEYS);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "game: the key script is used up and the program waits for a key\n");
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
    pc::pokeb(0xA000, 0, 0xFF);   // a white line of 8 pixels at the top left
    waitKey();
    waitKey();
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_TRUE(fs::exists(dir / "0001-wait.png"));
    EXPECT_TRUE(fs::exists(dir / "0002-wait.png"));
    EXPECT_TRUE(fs::exists(dir / "0003-exit.png"));
    EXPECT_EQ(headless.shotsTaken(), 3);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "0003-exit.png").c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels[0], 0xFF);
    EXPECT_EQ(pixels[7 * 3 + 2], 0xFF);
    EXPECT_EQ(pixels[8 * 3], 0x00);
    fs::remove_all(dir);
}

TEST_F(HeadlessRun, LinksInTheShotFolderAreNotWrittenThrough) {
    fs::path dir = scratch("shots"), victim = scratch("victim");
    fs::create_directories(dir);
    std::ofstream(victim) << "a text of someone's\n";
    std::string probe = ".game-probe-" + std::to_string(::getpid());
    fs::create_symlink(victim, dir / probe);
    fs::create_symlink(victim, dir / "0001-exit.png");
    host::HeadlessOptions o;
    o.shots = dir.string();
    start("", o);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_EQ(contents(victim), "a text of someone's\n");
    EXPECT_TRUE(fs::is_symlink(dir / probe));
    EXPECT_FALSE(fs::is_symlink(dir / "0001-exit.png"));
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
    pc::advance(pc::PIT_HZ);
    for (uint8_t b : {0x90, 0x3C, 0x7F}) pc::outp(0x330, b);
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    std::ifstream in(file);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header[0], '#');
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    std::istringstream first(lines[0]);
    uint64_t counts;
    std::string seconds, byte;
    first >> counts >> seconds >> byte;
    EXPECT_GE(counts, uint64_t(pc::PIT_HZ));
    EXPECT_EQ(seconds.substr(0, 2), "1.");
    EXPECT_EQ(byte, "90");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "7F");
    fs::remove(file);
}

TEST(PngShot, WritesWhatItIsGiven) {
    fs::path file = scratch("small.png");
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
    EXPECT_EQ(contents(victim), "a text of someone's\n");
    EXPECT_FALSE(fs::is_symlink(dir / "0001-exit.png"));
    EXPECT_EQ(contents(dir / "0001-exit.png").substr(1, 3), "PNG");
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
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);   // no run of one colour
    struct rlimit was;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error1, error2;
    bool wrote1 = host::writePng((dir / "0001-wait.png").string(), pixels.data(), 640, 480, &error1);
    bool wrote2 = host::writePng((dir / "0002-wait.png").string(), pixels.data(), 640, 480, &error2);
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote1);
    EXPECT_FALSE(wrote2);
    EXPECT_EQ(error1, (dir / "0001-wait.png").string() + ": cannot be written: File too large");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"0002-wait.png"});
    EXPECT_EQ(contents(dir / "0002-wait.png"), "an earlier one");
    fs::remove_all(dir);
}

TEST(Machines, FromText) {
    struct Case {
        const char* text;
        bool ok;
        pc::Adapter adapter;
        uint8_t code, mode;
    };
    for (Case c : {Case{"", true, pc::Adapter::VGA, 0x08, 0x03}, Case{"vga", true, pc::Adapter::VGA, 0x08, 0x03},
                   Case{"vga-nodcc", true, pc::Adapter::VGA, 0x00, 0x03},
                   Case{"VGA-0B, mode=00", true, pc::Adapter::VGA, 0x0B, 0x00},
                   Case{"hercules", true, pc::Adapter::Hercules, 0x08, 0x07},
                   Case{"ega-mono", true, pc::Adapter::EGA, 0x08, 0x07}, Case{"cga", true, pc::Adapter::CGA, 0x08, 0x03},
                   Case{"amiga", false, pc::Adapter::VGA, 0, 0}, Case{"vga,mode=zz", false, pc::Adapter::VGA, 0, 0},
                   Case{"mpu=none,vga", false, pc::Adapter::VGA, 0, 0}}) {
        pc::Config config;
        std::string error;
        EXPECT_EQ(host::machineFromText(c.text, config, error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(config.adapter, c.adapter) << c.text;
        EXPECT_EQ(config.vgaDisplayCode, c.code) << c.text;
        EXPECT_EQ(config.biosMode, c.mode) << c.text;
    }
    pc::Config config;
    std::string error;
    ASSERT_TRUE(host::machineFromText("ega,memory=64k,switch=6,keyboard=plain,mpu=320,far=64k,near=1m,clock=real",
                                      config, error))
        << error;
    EXPECT_EQ(config.egaMemory, 0);
    EXPECT_EQ(config.egaSwitches, 6);
    EXPECT_FALSE(config.enhancedKeyboard);
    EXPECT_EQ(config.mpuPort, 0x320);
    EXPECT_EQ(config.farHeap, 65536u);
    EXPECT_EQ(config.nearHeap, 1u << 20);
    EXPECT_EQ(config.clock, pc::ClockKind::Real);
    ASSERT_TRUE(host::machineFromText("mpu=stuck", config, error));
    EXPECT_TRUE(config.mpuStuck);
}

TEST(Machines, NumbersAreCheckedWhole) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t far;
    };
    for (Case c : {Case{"far=4095m", true, 4095u << 20}, Case{"far=4194303k", true, 4194303u << 10},
                   Case{"far=4294967295", true, 0xFFFFFFFFu}, Case{"far=0", true, 0},
                   Case{"far=18014398509481985k", false, 0}, Case{"far=17592186044417m", false, 0},
                   Case{"far=4194304k", false, 0}, Case{"far=4096m", false, 0}, Case{"far=4294967296", false, 0},
                   Case{"far=99999999999999999999999", false, 0}, Case{"far=-1", false, 0},
                   Case{"far=-0", false, 0}, Case{"far=+5", false, 0}, Case{"far= 5", false, 0},
                   Case{"far=5kk", false, 0}, Case{"far=k", false, 0}, Case{"near=18446744073709551615", false, 0},
                   Case{"near=16777216m", false, 0}, Case{"mode=-1", false, 0}, Case{"mode=+12", false, 0},
                   Case{"mode= 12", false, 0}, Case{"mode=18446744073709551628", false, 0},
                   Case{"switch=-0", false, 0}, Case{"switch=+6", false, 0},
                   Case{"switch=18446744073709551622", false, 0}}) {
        pc::Config config;
        config.farHeap = 0;
        std::string error;
        EXPECT_EQ(host::machineFromText(std::string("vga,") + c.text, config, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(config.farHeap, c.far) << c.text;
        else EXPECT_EQ(error, std::string("bad machine setting '") + c.text + "'");
    }
}

int readsTwoKeysAndEnds(int, char**);

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL finds a Wayland desktop by XDG_RUNTIME_DIR alone.
        for (const char* v : {"GAME_VIDEO", "GAME_KEYS", "GAME_SHOTS", "GAME_MIDI", "GAME_MACHINE", "DISPLAY",
                              "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER", "GAME_SCALE"})
            ::unsetenv(v);
    }
};

// Nothing the window's SDL could find a display by is left to the tests:
// on a desktop they would open real windows.
TEST_F(Environment, NoDisplayIsNamed) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        EXPECT_EQ(std::getenv(v), nullptr) << v;
}

TEST_F(Environment, HeadlessWithoutADisplay) {
    pc::Host* h = host::chooseHost("DEMO");
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(host::chosenWindow());
    pc::Config c;
    c.clock = pc::ClockKind::Real;
    ASSERT_TRUE(host::chooseMachine(c));
    EXPECT_EQ(c.clock, pc::ClockKind::Virtual);
}

TEST_F(Environment, WrongSettingsSayWhat) {
    fs::path keys = scratch("keys.txt");
    std::ofstream(keys) << "Enter\nEnter\nSpaceBar\n";
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: GAME_KEYS: " + keys.string() + ":3: unknown key name 'SpaceBar'\n");
    ::unsetenv("GAME_KEYS");
    ::setenv("GAME_VIDEO", "telly", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GAME_VIDEO"), std::string::npos);
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_MIDI", "speaker", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GAME_MIDI"), std::string::npos);
    ::unsetenv("GAME_MIDI");
    ::setenv("GAME_MACHINE", "vga,far=lots", 1);
    pc::Config c;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::chooseMachine(c));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "game: GAME_MACHINE: bad machine setting 'far=lots'\n");
    fs::remove(keys);
}

TEST_F(Environment, ScalesAreCheckedHeadlessAsInAWindow) {
    for (const char* video : {"headless", "window", ""}) {
        for (const char* scale : {"0", "99", "-1", "abc", "9", "2x", " 2", "+2", "99999999999999999999"}) {
            SCOPED_TRACE(std::string(video) + " " + scale);
            if (*video) ::setenv("GAME_VIDEO", video, 1);
            ::setenv("GAME_SCALE", scale, 1);
            testing::internal::CaptureStderr();
            EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      std::string("game: GAME_SCALE: '") + scale + "' is not a scale from 1 to 8\n");
            ::unsetenv("GAME_VIDEO");
        }
    }
    ::setenv("GAME_VIDEO", "headless", 1);
    for (const char* scale : {"1", "8"}) {
        ::setenv("GAME_SCALE", scale, 1);
        EXPECT_NE(host::chooseHost("DEMO"), nullptr) << scale;
    }
}

TEST_F(Environment, WholeRunWithAWrongSettingEndsWithExitCodeTwo) {
    ::setenv("GAME_VIDEO", "headless", 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    ::setenv("GAME_MACHINE", "vga,far=18014398509481985k", 1);
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_MACHINE: bad machine setting 'far=18014398509481985k'\n$");
    ::unsetenv("GAME_MACHINE");
    ::setenv("GAME_KEYS", "/dev/zero", 1);
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_KEYS: /dev/zero:1: a line longer than 64 KiB\n$");
    ::unsetenv("GAME_KEYS");
    ::setenv("GAME_SCALE", "0", 1);
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_SCALE: '0' is not a scale from 1 to 8\n$");
}

TEST_F(Environment, KeyScriptsAndShotFoldersThatCannotWorkAreSaidAtOnce) {
    fs::path folder = scratch("folder"), file = scratch("file");
    fs::create_directories(folder);
    std::ofstream(file) << "x";
    struct Case { const char* variable; std::string value; const char* said; } cases[] = {
        {"GAME_KEYS", folder.string(), "is a folder, not a key script"},
        {"GAME_KEYS", "/proc/self/mem", "cannot be read"},
        {"GAME_KEYS", (folder / "none.txt").string(), "cannot be read"},
        {"GAME_SHOTS", "/proc/self", "cannot be written"},
        {"GAME_SHOTS", (file / "shots").string(), "cannot be made a folder"},
        {"GAME_SHOTS", file.string(), "cannot be made a folder"},
    };
    ::setenv("GAME_VIDEO", "headless", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(std::string("game: ") + c.variable + ": " + c.value + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        ::unsetenv(c.variable);
    }
    // A folder that is not there yet is made.
    ::setenv("GAME_SHOTS", (folder / "new" / "shots").c_str(), 1);
    EXPECT_NE(host::chooseHost("DEMO"), nullptr);
    EXPECT_TRUE(fs::is_directory(folder / "new" / "shots"));
    EXPECT_TRUE(fs::is_empty(folder / "new" / "shots"));
    fs::remove_all(folder);
    fs::remove(file);
}

// Programs for whole runs.
int waitsForever(int, char**) {
    pc::REGS r{};
    r.x.ax = 0x0012;
    pc::int86(0x10, &r, &r);
    for (;;) waitKey();
}

int readsTwoKeysAndEnds(int, char**) {
    waitKey();
    waitKey();
    return 0;
}

TEST_F(Environment, WholeRunEndsWithTheKeysUsedUp) {
    ::setenv("GAME_VIDEO", "headless", 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    EXPECT_EXIT(host::runProgram(2, argv, waitsForever), ::testing::ExitedWithCode(pc::EXIT_NO_MORE_KEYS),
                "no key script");
}

TEST_F(Environment, WholeRunEndsNormallyWithAShot) {
    fs::path keys = scratch("keys.txt"), shots = scratch("shots");
    std::ofstream(keys) << "a\nb\n";
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    ::setenv("GAME_SHOTS", shots.c_str(), 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::exists(shots / "0003-exit.png"));
    fs::remove_all(shots);
    fs::remove(keys);
}

int sendsANote(int, char**) {
    pc::outp(0x331, 0x3F);
    pc::inp(0x330);
    for (uint8_t b : {0x90, 0x3C, 0x7F}) pc::outp(0x330, b);
    return 0;
}

TEST_F(Environment, WindowWithoutADisplayIsAnErrorAtStart) {
    ::setenv("GAME_VIDEO", "window", 1);
    ::unsetenv("SDL_VIDEODRIVER");   // SDL would make an invisible window
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_VIDEO: window: no display can be opened");
}

TEST_F(Environment, MidiLogThatCannotBeWrittenIsSaidAtTheEnd) {
    ::setenv("GAME_MIDI", "log:/dev/full", 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    for (const char* video : {"headless", "window"}) {
        SCOPED_TRACE(video);
        ::setenv("GAME_VIDEO", video, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        EXPECT_EXIT(host::runProgram(2, argv, sendsANote), ::testing::ExitedWithCode(host::EXIT_OUTPUT_LOST),
                    "game: GAME_MIDI: /dev/full: the MIDI log could not be written");
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

// ---------------------------------------------------------------- whole runs of the player

// A story file of plain ASCII lines.
std::string storyFile(const std::vector<std::string>& lines) {
    std::string f(STORY_HEADER, STORY_HEADER_SIZE);
    f += char(STORY_HEADER_END);
    for (const std::string& line : lines) {
        std::string text = line + char(STORY_LINE_END);
        f += char(text.size());
        for (char c : text) f += char(StoryScramble(uint8_t(c)));
    }
    return f;
}

class Player : public Environment {
protected:
    fs::path folder;
    void SetUp() override {
        Environment::SetUp();
        folder = scratch("story");
        fs::create_directories(folder);
        ::setenv("GAME_VIDEO", "headless", 1);
    }
    void TearDown() override { fs::remove_all(folder); }
    void story(const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream(folder / (name + ".KIB"), std::ios::binary) << storyFile(lines);
    }
    // The player on the story named by args in the folder, in the child
    // process of a death test.
    [[noreturn]] void play(std::vector<std::string> args) {
        if (::chdir(folder.c_str()) != 0) std::_Exit(99);
        static std::vector<std::string> kept;
        kept = std::move(args);
        static std::vector<char*> argv;
        argv.clear();
        for (std::string& a : kept) argv.push_back(a.data());
        argv.push_back(nullptr);
        host::runProgram(int(kept.size()), argv.data(), game::main);
    }
    std::vector<std::string> shots(const fs::path& dir) {
        std::vector<std::string> names;
        if (fs::is_directory(dir))
            for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::vector<std::string> silentLines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(i % 2 ? "VW 1 1" : "LABEL" + std::to_string(i));
    return lines;
}

TEST_F(Player, LinesThatDrawNothingAreNoWaitForAKey) {
    // Without a key script: a wait would end the run with exit code 3.
    std::vector<std::string> lines = silentLines(50000);
    lines.push_back("END");
    story("LONG", lines);
    EXPECT_EXIT(play({"game", "LONG"}), ::testing::ExitedWithCode(0), "");
}

TEST_F(Player, KeysStayInStepAfterLinesThatDrawNothing) {
    // The one Enter of the script is for the page of text, not for the
    // lines before it.
    std::vector<std::string> lines = silentLines(2000);
    for (const char* l : {"PS 1", "Hello", "END"}) lines.push_back(l);
    story("S", lines);
    fs::path keys = folder / "keys.txt", dir = folder / "shots";
    std::ofstream(keys) << "Enter\n";
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    ::setenv("GAME_SHOTS", dir.c_str(), 1);
    EXPECT_EXIT(play({"game", "S"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(shots(dir), (std::vector<std::string>{"0001-wait.png", "0002-exit.png"}));
}

TEST_F(Player, GameSavWithASecondNameIsNotWrittenAndTheVariablesAreKept) {
    fs::path outside = scratch("outside.txt");
    std::ofstream(outside) << "not the player's\n";
    fs::create_hard_link(outside, folder / "GAME.SAV");
    // With the variable kept VN skips nothing and END ends the story; lost,
    // it would skip END and jump to a story that is not there.
    story("VARS", {"VW 1 5", "VW 2 6", "VR 1", "VN 5 1", "END", "GT NOSUCH LABEL"});
    EXPECT_EXIT(play({"game", "VARS"}), ::testing::ExitedWithCode(0),
                "^GAME.SAV cannot be written: story variables are kept for this run only\n$");
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the player's\n");
    fs::remove(outside);
}

TEST_F(Player, WithoutAStoryNameTheUsageComesBeforeAnythingElse) {
    // No front end is set up and no setting looked at: no folder of
    // screenshots made, no window tried, no setting refused.
    fs::path dir = folder / "shots";
    struct Case { const char* variable; const char* value; } cases[] = {
        {"GAME_VIDEO", "headless"}, {"GAME_VIDEO", "window"}, {"GAME_VIDEO", "telly"},
        {"GAME_MACHINE", "amiga"},  {"GAME_KEYS", "/nonexistent/keys"}, {"GAME_SCALE", "0"},
    };
    ::setenv("GAME_SHOTS", dir.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value, 1);
        for (std::vector<std::string> args : {std::vector<std::string>{"game"}, {"game", ""}})
            EXPECT_EXIT(play(args), ::testing::ExitedWithCode(1),
                        "^game: no story named \\(game NAME plays the story file NAME.KIB\\)\n$");
        EXPECT_FALSE(fs::exists(dir));
        ::unsetenv(c.variable);
        ::setenv("GAME_VIDEO", "headless", 1);
    }
}

TEST_F(Player, StoryFilesThatCannotBeOpenedEndWithExitCodeOne) {
    story("JUMP", {"VW 1 1", "GT NOSUCH LABEL"});
    EXPECT_EXIT(play({"game"}), ::testing::ExitedWithCode(1), "^game: no story named");
    EXPECT_EXIT(play({"game", "NOSUCH"}), ::testing::ExitedWithCode(1),
                "^game: cannot open the story file NOSUCH.KIB\n$");
    EXPECT_EXIT(play({"game", "JUMP"}), ::testing::ExitedWithCode(1),
                "^game: cannot open the story file NOSUCH.KIB\n$");
}

}  // namespace
