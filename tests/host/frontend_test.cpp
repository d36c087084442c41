// Choosing the front end and the machine from the environment, and the
// whole runs that show what a setting does or says.
#include "host/frontend.h"
#include "host/program.h"
#include "hosttest.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace hosttest;

// Sets the front end's environment variables and checks what host::chooseHost, host::chooseMachine
// and host::runProgram make of them. The environment of the process is the shared state: the
// Environment fixture clears it before each test, and a test that tries several settings unsets
// one before it goes on to the next. Choices that return are called directly and their message is
// caught from stderr. Whole runs end the process, so they go through EXPECT_EXIT, which runs them
// in a child and compares its exit code and stderr. The small programs handed to runProgram take
// the place of a real one.
int readsTwoKeysAndEnds(int, char**);

// Nothing the window's SDL could find a display by is left to the tests:
// on a desktop they would open real windows.
TEST_F(Environment, NoDisplayIsNamed) {
    // The fixture has to clear these before each test; a name left over from the desktop fails
    // here by its own name.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        EXPECT_EQ(std::getenv(v), nullptr) << v;
}

TEST_F(Environment, HeadlessWithoutADisplay) {
    pc::Host* h = host::chooseHost("DEMO");
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(host::chosenWindow());
    pc::Config c;
    // Real is set first, so the Virtual seen below must come from chooseMachine and not from a
    // default.
    c.clock = pc::ClockKind::Real;
    ASSERT_TRUE(host::chooseMachine(c));
    EXPECT_EQ(c.clock, pc::ClockKind::Virtual);
}

TEST_F(Environment, WrongSettingsSayWhat) {
    fs::path keys = scratch("keys.txt");
    // The bad name is on the third line, hence ":3:" in the message. The stream is a temporary
    // that closes at the end of this statement, so the text is on disk before chooseHost reads it.
    std::ofstream(keys) << "Enter\nEnter\nSpaceBar\n";
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
    // The whole of stderr is compared: one message, with the variable, the file, the line and the
    // word that was wrong.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: GAME_KEYS: " + keys.string() + ":3: unknown key name 'SpaceBar'\n");
    ::unsetenv("GAME_KEYS");
    ::setenv("GAME_VIDEO", "telly", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::chooseHost("DEMO"), nullptr);
    // Here it is enough that the message names the variable; its wording is left free.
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
    // chooseMachine reports by its return value, and its message quotes just the faulty part,
    // 'far=lots', not the valid 'vga' before it.
    EXPECT_FALSE(host::chooseMachine(c));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "game: GAME_MACHINE: bad machine setting 'far=lots'\n");
    fs::remove(keys);
}

TEST_F(Environment, ScalesAreCheckedHeadlessAsInAWindow) {
    // GAME_VIDEO is set only when the entry has text, so the choice made without that variable is
    // covered too.
    for (const char* video : {"headless", "window", ""}) {
        // Besides numbers outside 1 to 8 these are forms that strtol and its kin would let
        // through: letters after the digits, a leading space or a plus sign. The last one, about
        // 1e20, does not fit in 64 bits and must not wrap into the range.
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
    // Both ends of the range are allowed.
    for (const char* scale : {"1", "8"}) {
        ::setenv("GAME_SCALE", scale, 1);
        EXPECT_NE(host::chooseHost("DEMO"), nullptr) << scale;
    }
}

TEST_F(Environment, WholeRunWithAWrongSettingEndsWithExitCodeTwo) {
    ::setenv("GAME_VIDEO", "headless", 1);
    // argv is an array of writable char pointers, so the words are arrays and not string literals;
    // as for main, a null follows the two that argc counts.
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    ::setenv("GAME_MACHINE", "vga,far=18014398509481985k", 1);
    // The number is 2^54 + 1. With k as 1024 that makes 2^64 + 1024, which in 64 bits would wrap
    // to a harmless looking 1024, so the overflow has to be noticed. The pattern is anchored at
    // both ends: nothing else may be printed.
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
    // The folder is there before the cases run, and the file is a plain one, so neither it nor a
    // path below it can become a folder.
    fs::create_directories(folder);
    std::ofstream(file) << "x";
    // /proc/self/mem can be opened, but reading from its start fails; it shows that errors of the
    // read are reported and not just those of the open.
    struct Case { const char* variable; std::string value; const char* said; } cases[] = {
        {"GAME_KEYS", folder.string(), "is a folder, not a key script"},
        {"GAME_KEYS", "/proc/self/mem", "cannot be read: Input/output error"},
        {"GAME_KEYS", (folder / "none.txt").string(), "cannot be read: No such file or directory"},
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
        // rfind from position 0 can match only at the very start, so this tests a prefix: program,
        // variable and value come before the reason.
        EXPECT_EQ(err.rfind(std::string("game: ") + c.variable + ": " + c.value + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        // One newline means one message on one line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        ::unsetenv(c.variable);
    }
    // A folder that is not there yet is made.
    ::setenv("GAME_SHOTS", (folder / "new" / "shots").c_str(), 1);
    // Two levels, "new" and "shots", are missing and both are made.
    EXPECT_NE(host::chooseHost("DEMO"), nullptr);
    EXPECT_TRUE(fs::is_directory(folder / "new" / "shots"));
    // Choosing the host leaves no file of its own behind in the folder.
    EXPECT_TRUE(fs::is_empty(folder / "new" / "shots"));
    fs::remove_all(folder);
    fs::remove(file);
}

// Programs for whole runs.

int waitsForever(int, char**) {
    pc::REGS r{};
    // BIOS video function 0 sets the mode in AL; 0x12 is 640x480 in 16 colours. The loop below
    // never returns, so such a run can end only from within the wait.
    r.x.ax = 0x0012;
    pc::int86(0x10, &r, &r);
    for (;;) waitKey();
}

// Ends with 0 once two keys have come. With a wrong setting the run has to stop with its own exit
// code instead.
int readsTwoKeysAndEnds(int, char**) {
    waitKey();
    waitKey();
    return 0;
}

TEST_F(Environment, WholeRunEndsWithTheKeysUsedUp) {
    ::setenv("GAME_VIDEO", "headless", 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    // GAME_KEYS is not set, so the first wait finds no script at all and the message says so.
    EXPECT_EXIT(host::runProgram(2, argv, waitsForever), ::testing::ExitedWithCode(pc::EXIT_NO_MORE_KEYS),
                "no key script");
}

TEST_F(Environment, WholeRunEndsNormallyWithAShot) {
    fs::path keys = scratch("keys.txt"), shots = scratch("shots");
    // Two lines of one key each serve the two waits of the program.
    std::ofstream(keys) << "a\nb\n";
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    ::setenv("GAME_SHOTS", shots.c_str(), 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(0), "");
    // Waits and exit share one count: two waits take 0001 and 0002, so the exit is 0003. The child
    // wrote the file, but under the path the parent chose.
    EXPECT_TRUE(fs::exists(shots / "0003-exit.png"));
    fs::remove_all(shots);
    fs::remove(keys);
}

// Puts the MIDI interface into UART mode through port 0x331, takes its answer from 0x330, then
// sends the three bytes of a note-on.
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
    // The pattern has no end anchor, so a reason may follow the message.
    EXPECT_EXIT(host::runProgram(2, argv, readsTwoKeysAndEnds), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_VIDEO: window: no display can be opened");
}

TEST_F(Environment, MidiLogThatCannotBeWrittenIsSaidAtTheEnd) {
    ::setenv("GAME_MIDI", "log:/dev/full", 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    // Both front ends must report the loss; the dummy driver lets the window open without a
    // display.
    for (const char* video : {"headless", "window"}) {
        SCOPED_TRACE(video);
        ::setenv("GAME_VIDEO", video, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // /dev/full can be opened but refuses each write. The program itself returns 0, so the
        // exit code shows that lost output overrides a good end.
        EXPECT_EXIT(host::runProgram(2, argv, sendsANote), ::testing::ExitedWithCode(host::EXIT_OUTPUT_LOST),
                    "game: GAME_MIDI: /dev/full: the MIDI log could not be written");
    }
    ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
