// Whole runs of the player: the program on a story in its folder, from the
// command line to the exit code.
#include "host/program.h"
#include "hosttest.h"
#include "story/story.h"
#include "story/storyformat.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace {

using namespace hosttest;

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
    static void limitFileSize(rlim_t bytes) {
        rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(98);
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
                "^game: GAME.SAV cannot be written: story variables are kept for this run only\n$");
    EXPECT_EQ(fileText(outside), "not the player's\n");
    fs::remove(outside);
}

// The limit on the size of a file, as the shell's `ulimit -f` sets it, with
// the signal it sends at its default: a GAME.SAV that cannot grow is said
// once, and the story plays to its end on the variables kept.
TEST_F(Player, GameSavPastTheFileSizeLimitIsSaidAndTheStoryPlaysOn) {
    story("BIG", {"VW 40000 9", "VW 40001 8", "VR 40000", "VN 9 1", "END", "GT NOSUCH LABEL"});
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            limitFileSize(20 << 10);
            play({"game", "BIG"});
        },
        ::testing::ExitedWithCode(0),
        "^game: GAME.SAV cannot be written: story variables are kept for this run only\n$");
    EXPECT_LE(fs::file_size(folder / "GAME.SAV"), 20u << 10);
}

// What the command line may hold, answered before anything else is done: no
// front end is set up and no setting looked at, so no folder of screenshots
// is made, no window tried, no setting refused.
TEST_F(Player, CommandLinesThatNameNoOneStoryAreAnsweredBeforeAnythingElse) {
    const std::string how = "game NAME plays the story file NAME.KIB";
    struct Line { std::vector<std::string> args; int code; std::string out, err; } lines[] = {
        {{"game"}, 1, "", "game: no story named (" + how + ")\n"},
        {{"game", ""}, 1, "", "game: no story named (" + how + ")\n"},
        {{"game", "A", "B"}, 1, "", "game: more than one story named (" + how + ")\n"},
        {{"game", "--help", "B"}, 1, "", "game: more than one story named (" + how + ")\n"},
        {{"game", "--help"}, 0, how + "\n", ""},
        {{"game", "-h"}, 0, how + "\n", ""},
    };
    fs::path dir = folder / "shots";
    struct Setting { const char* variable; const char* value; } settings[] = {
        {"GAME_VIDEO", "headless"}, {"GAME_VIDEO", "window"}, {"GAME_VIDEO", "telly"},
        {"GAME_MACHINE", "amiga"},  {"GAME_KEYS", "/nonexistent/keys"}, {"GAME_SCALE", "0"},
    };
    ::setenv("GAME_SHOTS", dir.c_str(), 1);
    story("A", {"END"});
    for (const Setting& s : settings) {
        ::setenv(s.variable, s.value, 1);
        for (const Line& l : lines) {
            SCOPED_TRACE(std::string(s.variable) + "=" + s.value + ", " + std::to_string(l.args.size()) + " words");
            fs::path out = folder / "out", err = folder / "err";
            EXPECT_EXIT(
                {
                    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
                        std::_Exit(98);
                    play(l.args);
                },
                ::testing::ExitedWithCode(l.code), "");
            EXPECT_EQ(fileText(out), l.out);
            EXPECT_EQ(fileText(err), l.err);
        }
        EXPECT_FALSE(fs::exists(dir));
        ::unsetenv(s.variable);
        ::setenv("GAME_VIDEO", "headless", 1);
    }
}

TEST_F(Player, AKeyScriptThatCannotBeReadSaysWhy) {
    story("A", {"END"});
    ::setenv("GAME_KEYS", "nokeys.txt", 1);
    EXPECT_EXIT(play({"game", "A"}), ::testing::ExitedWithCode(host::EXIT_BAD_SETTINGS),
                "^game: GAME_KEYS: nokeys.txt: cannot be read: No such file or directory\n$");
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
