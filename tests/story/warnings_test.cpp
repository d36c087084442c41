// Whole headless runs of stories with slips in them: what the player says
// on standard error, and that the screen and the music are what they would
// be without a word said.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/storywriter/storywriter.h"
#include "wholerun.h"

namespace fs = std::filesystem;
using storytest::playHeadless;
using storytest::WholeRun;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoryFolder : public ::testing::Test {
protected:
    fs::path folder;
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("warnings-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The demo's opening and closing screens and its pictures and tunes.
        for (const auto& e : fs::directory_iterator(fs::path(GAME_SOURCE_DIR_PATH) / "assets/demo"))
            if (e.path().extension() != ".txt") fs::copy_file(e.path(), folder / e.path().filename());
        fs::remove(folder / "DEMO.KIB");
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void story(const std::string& name, const std::string& script) {
        storywriter::Written w = storywriter::writeScript(script);
        ASSERT_TRUE(w.problems.empty()) << w.problems.front().text;
        write(name + ".KIB", w.story);
    }
};

TEST_F(StoryFolder, FileThatIsNotAStoryEndsAsOneThatCannotBeOpened) {
    std::string random;
    for (unsigned i = 0, v = 99; i < 500; i++, v = v * 1103515245u + 12345u) random += char(v >> 16);
    write("EMPTY.KIB", "");
    write("CUT.KIB", storywriter::storyHeader().substr(0, 12));
    write("RANDOM.KIB", random);
    write("SAVED.KIB", std::string(1000, '\0'));
    story("JUMP", "VW 1 1\nGT RANDOM LABEL\nVW 2 1\n");

    WholeRun missing = playHeadless(folder, "NOSUCH");
    ASSERT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.said, "game: cannot open the story file NOSUCH.KIB\n");
    ASSERT_FALSE(missing.midiLog.empty());
    ASSERT_FALSE(missing.shots.empty());
    for (const char* name : {"EMPTY", "CUT", "RANDOM", "SAVED"}) {
        SCOPED_TRACE(name);
        WholeRun run = playHeadless(folder, name);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.said, std::string("game: ") + name + ".KIB is not a story file\n");
        EXPECT_TRUE(run.midiLog == missing.midiLog) << "the tunes play as when the story file is missing";
        EXPECT_TRUE(run.shots == missing.shots);
    }
    WholeRun jump = playHeadless(folder, "JUMP");
    EXPECT_EQ(jump.exitCode, 1);
    EXPECT_EQ(jump.said, "game: RANDOM.KIB is not a story file\n");
    EXPECT_EQ(slurp(folder / "GAME.SAV").substr(0, 3), std::string("\0\1\0", 3));
}

}  // namespace
