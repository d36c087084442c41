// Whole headless runs of stories with slips in them: what the player says
// on standard error, and that the screen and the music are what they would
// be without a word said.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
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
    }
    // Files of the demo story in assets/demo.
    void copyDemo(std::initializer_list<const char*> names) {
        for (const char* n : names) fs::copy_file(fs::path(GAME_SOURCE_DIR_PATH) / "assets/demo" / n, folder / n);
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
    copyDemo({"LOGO.DAT", "KIB.PAL", "LOGO.MID", "BYE.MID"});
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

// One number for a run's screenshots and MIDI log, to hold them to what
// they were before the player said anything of a story's slips.
uint64_t digest(const WholeRun& run) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ 0xFF) * 0x100000001b3ull;
    };
    add(run.midiLog);
    for (const std::string& shot : run.shots) add(shot);
    return h;
}

std::string keys(int enters) {
    std::string k;
    for (int i = 0; i < enters; i++) k += "Enter\n";
    return k;
}

TEST_F(StoryFolder, SlipsInAStoryAreSaidOnceWithTheirLineAndChangeNothingElse) {
    copyDemo({"FACE.DAT", "SCENE.DAT", "SCENE.PAL", "KIB.PAL", "THEME.MID"});
    std::string theme = slurp(folder / "THEME.MID");
    write("BIG.MID", theme + std::string(1048577 - theme.size(), '\0'));
    write("TEXT.MID", "not a tune\n");
    write("SHORT.PAL", slurp(folder / "KIB.PAL").substr(0, 60));
    story("T", "START\nPI 0 0 NOPE.DAT 0 NONE\nPS 1\nIn T\nGT T NOWHERE\n");
    struct Case {
        const char* what;
        const char* script;
        const char* said;
        uint64_t digest;   // of the screenshots and the MIDI log, as they were before
    } cases[] = {
        {"pictures and palettes",
         "PM THEME.MID\nPI 304 160 NOPE.DAT 0 KIB.PAL 0\nPI 304 160 FACE.DAT 7 KIB.PAL 0\n"
         "PI 304 160 FACE.DAT 0 NOPE.PAL 0\nPI 304 160 FACE.DAT 1 KIB.PAL 5\nPI 0 0 nope.dat 0 NONE\n"
         "PI 0 0 AVERYLONGNAME.DAT 0 NONE\nTS 1\nHello\nEND\n",
         "game: S.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 3: cannot read picture record 7 of FACE.DAT\n"
         "game: S.KIB line 4: cannot open the palette file NOPE.PAL\n"
         "game: S.KIB line 5: cannot read palette record 5 of KIB.PAL\n"
         "game: S.KIB line 7: cannot open the picture file AVERYLONGNAME.DAT\n",
         0x143934088c05c4e0ull},
        {"full screens",
         "PM THEME.MID\nSPI NOPE.DAT SCENE.PAL\nSPI SCENE.DAT NOPE.PAL\nSPI FACE.DAT SCENE.PAL\n"
         "SPI SCENE.DAT SHORT.PAL\nSPI SCENE.DAT KIB.PAL\nPS 1\nHello\n",
         "game: S.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 3: cannot open the palette file NOPE.PAL\n"
         "game: S.KIB line 4: cannot read picture record 3 of FACE.DAT\n"
         "game: S.KIB line 5: cannot read palette record 1 of SHORT.PAL\n",
         0x1ae96a45788e52beull},
        {"talk animation frames",
         "PM THEME.MID\nTAS 0\nFRAME 24 250 FACE.DAT 0\nFRAME 24 250 NOPE.DAT 1\nFRAME 24 250 FACE.DAT 5\n"
         "TS 1\n$0Hello there, hello$0\nTAE 0\nEND\n",
         "game: S.KIB line 4: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 5: cannot read picture record 5 of FACE.DAT\n",
         0x95dddc2394d1bda2ull},
        {"tunes",
         "PM THEME.MID\nPS 1\nOne\nPM NOPE.MID\nPS 1\nTwo\nPM BIG.MID\nPM TEXT.MID\nPM THEME.MID\nPS 1\nThree\n"
         "PM nope.mid\nEND\n",
         "game: S.KIB line 4: cannot open the MIDI file NOPE.MID\n"
         "game: S.KIB line 7: the MIDI file BIG.MID is too large to play (more than 1048576 bytes)\n"
         "game: S.KIB line 8: TEXT.MID is not a Standard MIDI File that can be played\n",
         0x8f7189ad1ca9f9e4ull},
        {"labels",
         "PM THEME.MID\nPS 1\nOne\nGT T START\n",
         "game: T.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: T.KIB line 5: no line of T.KIB begins with the label NOWHERE\n",
         0x05f25aa89b55157aull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        story("S", c.script);
        WholeRun run = playHeadless(folder, "S", keys(20));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.said, c.said);
        EXPECT_FALSE(run.shots.empty());
        EXPECT_EQ(digest(run), c.digest) << std::hex << "0x" << digest(run);
    }
}

TEST_F(StoryFolder, DemoSaysNothingAndPlaysAsBefore) {
    for (const auto& e : fs::directory_iterator(fs::path(GAME_SOURCE_DIR_PATH) / "assets/demo"))
        if (e.path().extension() != ".txt" && e.path().filename() != "GAME.SAV")
            fs::copy_file(e.path(), folder / e.path().filename());
    WholeRun run = playHeadless(folder, "DEMO", keys(1000));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.said, "");
    // Taken before the warnings, with the fade in that ends on the saved
    // colours and the font's compound vowels drawn as whole strokes.
    EXPECT_EQ(digest(run), 0x7939079e4d52adfdull) << std::hex << "0x" << digest(run);
}

}  // namespace
