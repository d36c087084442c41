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
#include "testfiles.h"

namespace fs = std::filesystem;
using storytest::playHeadless;
using storytest::WholeRun;

namespace {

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
    EXPECT_EQ(fileText(folder / "GAME.SAV").substr(0, 3), std::string("\0\1\0", 3));
}

// One number for a run's screenshots and MIDI log.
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

const std::string NOT_DOS = ": not a DOS name (at most 8 characters, a dot and 3)";

// Each story is played twice: by the player, and by the same player linked
// with host notes that are dropped, which runs every line of the warnings
// but the writing of the note itself. The two runs must draw the same
// screens and play the same music at the same times: saying a slip costs
// the story nothing. That every word goes through the note path is shown by
// the second run saying nothing.
TEST_F(StoryFolder, SlipsInAStoryAreSaidOnceWithTheirLineAndChangeNothingElse) {
    copyDemo({"FACE.DAT", "SCENE.DAT", "SCENE.PAL", "KIB.PAL", "THEME.MID"});
    std::string theme = fileText(folder / "THEME.MID");
    write("BIG.MID", theme + std::string(1048577 - theme.size(), '\0'));
    write("TEXT.MID", "not a tune\n");
    write("SHORT.PAL", fileText(folder / "KIB.PAL").substr(0, 60));
    story("T", "START\nPI 0 0 NOPE.DAT 0 NONE\nPM THEME.MID\nPS 1\nIn T\nGT T NOWHERE\n");
    story("G", "PS 1\nIn G\n");
    // Files there under their long names: the player still cannot have them.
    fs::copy_file(folder / "SCENE.DAT", folder / "BACKGROUND.DAT");
    fs::copy_file(folder / "SCENE.PAL", folder / "BACKGROUND.PAL");
    fs::copy_file(folder / "FACE.DAT", folder / "FACES.DATA");
    fs::copy_file(folder / "THEME.MID", folder / "LONGTHEME.MID");
    struct Case {
        const char* what;
        const char* script;
        std::string said;
    } cases[] = {
        {"pictures and palettes",
         "PM THEME.MID\nPI 304 160 NOPE.DAT 0 KIB.PAL 0\nPI 304 160 FACE.DAT 7 KIB.PAL 0\n"
         "PI 304 160 FACE.DAT 0 NOPE.PAL 0\nPI 304 160 FACE.DAT 1 KIB.PAL 5\nPI 0 0 nope.dat 0 NONE\n"
         "PI 0 0 AVERYLONGNAME.DAT 0 NONE\nPM THEME.MID\nTS 1\nHello\nEND\n",
         "game: S.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 3: cannot read picture record 7 of FACE.DAT\n"
         "game: S.KIB line 4: cannot open the palette file NOPE.PAL\n"
         "game: S.KIB line 5: cannot read palette record 5 of KIB.PAL\n"
         "game: S.KIB line 7: cannot open the picture file AVERYLONGNAME.DAT" + NOT_DOS + "\n"},
        {"full screens",
         "PM THEME.MID\nSPI NOPE.DAT SCENE.PAL\nSPI SCENE.DAT NOPE.PAL\nSPI FACE.DAT SCENE.PAL\n"
         "SPI SCENE.DAT SHORT.PAL\nSPI SCENE.DAT KIB.PAL\nPM THEME.MID\nPS 1\nHello\n",
         "game: S.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 3: cannot open the palette file NOPE.PAL\n"
         "game: S.KIB line 4: cannot read picture record 3 of FACE.DAT\n"
         "game: S.KIB line 5: cannot read palette record 1 of SHORT.PAL\n"},
        {"talk animation frames",
         "PM THEME.MID\nTAS 0\nFRAME 24 250 FACE.DAT 0\nFRAME 24 250 NOPE.DAT 1\nFRAME 24 250 FACE.DAT 5\n"
         "PM THEME.MID\nTS 1\n$0Hello there, hello$0\nTAE 0\nEND\n",
         "game: S.KIB line 4: cannot open the picture file NOPE.DAT\n"
         "game: S.KIB line 5: cannot read picture record 5 of FACE.DAT\n"},
        {"tunes",
         "PM THEME.MID\nPS 1\nOne\nPM NOPE.MID\nPS 1\nTwo\nPM BIG.MID\nPM TEXT.MID\nPM THEME.MID\nPS 1\nThree\n"
         "PM nope.mid\nEND\n",
         "game: S.KIB line 4: cannot open the MIDI file NOPE.MID\n"
         "game: S.KIB line 7: the MIDI file BIG.MID is too large to play (more than 1048576 bytes)\n"
         "game: S.KIB line 8: TEXT.MID is not a Standard MIDI File that can be played\n"},
        {"labels",
         "PM THEME.MID\nPS 1\nOne\nGT T START\n",
         "game: T.KIB line 2: cannot open the picture file NOPE.DAT\n"
         "game: T.KIB line 6: no line of T.KIB begins with the label NOWHERE\n"},
        // Names the machine cuts to 8 and 3 or cannot hold: said with the cause.
        {"names that are no DOS names",
         "PM LONGTHEME.MID\nSPI BACKGROUND.DAT BACKGROUND.PAL\nPI 0 0 BACKGROUN.DAT 0 NONE\nTAS 0\n"
         "FRAME 24 250 FACES.DATA 0\nFRAME 24 250 FACE.DAT 1\nFRAME 24 250 FACE.DAT 2\nPM THEME.MID\nTS 1\n$0Hello$0\n",
         "game: S.KIB line 1: cannot open the MIDI file LONGTHEME.MID" + NOT_DOS + "\n"
         "game: S.KIB line 2: cannot open the palette file BACKGROUND.PAL" + NOT_DOS + "\n"
         "game: S.KIB line 2: cannot open the picture file BACKGROUND.DAT" + NOT_DOS + "\n"
         "game: S.KIB line 3: cannot open the picture file BACKGROUN.DAT" + NOT_DOS + "\n"
         "game: S.KIB line 5: cannot open the picture file FACES.DATA" + NOT_DOS + "\n"},
        // Empty names are shown as ''.
        {"empty names",
         "PM THEME.MID\nPS 1\nOne\nPM \nPM THEME.MID\nPS 1\nTwo\nGT G\n",
         "game: S.KIB line 4: cannot open the MIDI file ''\n"
         "game: S.KIB line 8: no line of G.KIB begins with the label ''\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        story("S", c.script);
        WholeRun run = playHeadless(folder, "S", keys(20));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.said, c.said);
        EXPECT_FALSE(run.shots.empty());
        WholeRun quiet = playHeadless(folder, "S", keys(20), storytest::Notes::Dropped);
        EXPECT_EQ(quiet.exitCode, 0);
        EXPECT_EQ(quiet.said, "");
        EXPECT_TRUE(run.midiLog == quiet.midiLog) << "the music is played as when nothing is said";
        EXPECT_EQ(run.shots.size(), quiet.shots.size());
        EXPECT_TRUE(run.shots == quiet.shots) << "the screens are drawn as when nothing is said";
    }
}

// A story name that is no DOS name, on the command line or in GT: the
// story file is named with the cause, and an empty name as ''.
TEST_F(StoryFolder, StoryNamesThatAreNoDosNamesAreSaidWithTheCause) {
    copyDemo({"LOGO.DAT", "KIB.PAL", "LOGO.MID", "BYE.MID"});
    story("LONGSTORYNAME", "PS 1\nHello\n");
    story("GOLONG", "GT LONGSTORYNAME START\n");
    story("GOEMPTY", "GT  START\n");
    story("GODOT", "GT A.B START\n");
    struct Case {
        const char* name;
        std::string said;
    } cases[] = {
        {"LONGSTORYNAME", "game: cannot open the story file LONGSTORYNAME.KIB" + NOT_DOS + "\n"},
        {"A.B", "game: cannot open the story file A.B.KIB" + NOT_DOS + "\n"},
        {"GOLONG", "game: cannot open the story file LONGSTORYNAME.KIB" + NOT_DOS + "\n"},
        {"GODOT", "game: cannot open the story file A.B.KIB" + NOT_DOS + "\n"},
        {"GOEMPTY", "game: cannot open the story file ''\n"},
        {"NOSUCH", "game: cannot open the story file NOSUCH.KIB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRun run = playHeadless(folder, c.name, keys(20));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.said, c.said);
        EXPECT_FALSE(run.shots.empty());
    }
}

// Names longer than 8 and 3 as the player has them: PM and the frame lines
// of TAS hold a name of any length and DOS cuts it, so the file of the cut
// name plays or is drawn, and nothing is said; SPI and PI hold a name of at
// most 12 characters (a PI palette name that ends its line, 13: SPI passes
// its names on through buffers of 12) and open nothing for a longer one,
// said with the cause, the cause of a DOS name in a folder that is too long
// too. Each run is compared with
// that of the same story with the name that is opened instead: the cut
// name, or a name that is missing.
TEST_F(StoryFolder, LongNamesAreCutByDosOrNotHeld) {
    copyDemo({"FACE.DAT", "SCENE.DAT", "SCENE.PAL", "KIB.PAL", "THEME.MID"});
    fs::copy_file(folder / "SCENE.DAT", folder / "BACKGROU.DAT");
    fs::copy_file(folder / "SCENE.PAL", folder / "BACKGROU.PAL");
    fs::copy_file(folder / "THEME.MID", folder / "BACKGROU.MID");
    fs::copy_file(folder / "FACE.DAT", folder / "FACEFRAM.DAT");
    fs::create_directories(folder / "PICS");
    fs::copy_file(folder / "FACE.DAT", folder / "PICS/FACE.DAT");
    fs::copy_file(folder / "FACE.DAT", folder / "PICS/F.DAT");
    fs::copy_file(folder / "SCENE.PAL", folder / "PICS/SCENE.PAL");
    const std::string tooLong = ": too long for SPI and PI (at most 12 characters)";
    const std::string frames = "TAS 0\nFRAME 24 250 F 0\nFRAME 24 250 F 1\nFRAME 24 250 F 2\nTS 1\n$0Hello there$0\n";
    auto framed = [&frames](const std::string& name) {
        std::string s = frames;
        for (size_t at; (at = s.find(" F ")) != std::string::npos;) s.replace(at, 3, " " + name + " ");
        return s;
    };
    struct Case {
        std::string script, opened;  // the story, and the same story with the name the player opens
        std::string said;
    } cases[] = {
        {"PM BACKGROUNDMUSIC.MID\n", "PM BACKGROU.MID\n", ""},
        {framed("FACEFRAMES.DAT"), framed("FACEFRAM.DAT"), ""},
        {"PI 0 0 FACE.DAT 0 BACKGROUN.PAL\n", "PI 0 0 FACE.DAT 0 BACKGROU.PAL\n", ""},
        {"PI 0 0 FACE.DAT 0 BACKGROUNDS.PAL\n", "PI 0 0 FACE.DAT 0 NOPE.PAL\n",
         "game: S.KIB line 1: cannot open the palette file BACKGROUNDS.PAL" + NOT_DOS + "\n"},
        {"PI 0 0 FACE.DAT 0 BACKGROUN.PAL 0\n", "PI 0 0 FACE.DAT 0 NOPE.PAL 0\n",
         "game: S.KIB line 1: cannot open the palette file BACKGROUN.PAL" + NOT_DOS + "\n"},
        {"PI 0 0 BACKGROUN.DAT 0 NONE\n", "PI 0 0 NOPE.DAT 0 NONE\n",
         "game: S.KIB line 1: cannot open the picture file BACKGROUN.DAT" + NOT_DOS + "\n"},
        {"SPI BACKGROUN.DAT SCENE.PAL\n", "SPI NOPE.DAT SCENE.PAL\n",
         "game: S.KIB line 1: cannot open the picture file BACKGROUN.DAT" + NOT_DOS + "\n"},
        {"SPI SCENE.DAT BACKGROUN.PAL\n", "SPI SCENE.DAT NOPE.PAL\n",
         "game: S.KIB line 1: cannot open the palette file BACKGROUN.PAL" + NOT_DOS + "\n"},
        // DOS names in a folder: the whole name counts.
        {"PI 0 0 PICS\\F.DAT 0 NONE\n", "PI 0 0 PICS/F.DAT 0 NONE\n", ""},
        {"PI 0 0 PICS\\FACE.DAT 0 NONE\n", "PI 0 0 NOPE.DAT 0 NONE\n",
         "game: S.KIB line 1: cannot open the picture file PICS\\FACE.DAT" + tooLong + "\n"},
        {"PI 0 0 FACE.DAT 0 PICS\\SCENE.PAL\n", "PI 0 0 FACE.DAT 0 NOPE.PAL\n",
         "game: S.KIB line 1: cannot open the palette file PICS\\SCENE.PAL" + tooLong + "\n"},
        {"SPI SCENE.DAT PICS/SCENE.PAL\n", "SPI SCENE.DAT NOPE.PAL\n",
         "game: S.KIB line 1: cannot open the palette file PICS/SCENE.PAL" + tooLong + "\n"},
        {framed("PICS\\FACE.DAT"), framed("FACE.DAT"), ""},
    };
    const std::string page = "PS 1\nShown\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        story("S", c.script + page);
        WholeRun run = playHeadless(folder, "S", keys(5));
        story("S", c.opened + page);
        WholeRun same = playHeadless(folder, "S", keys(5), storytest::Notes::Dropped);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.said, c.said);
        EXPECT_FALSE(run.shots.empty());
        EXPECT_TRUE(run.midiLog == same.midiLog);
        EXPECT_TRUE(run.shots == same.shots) << "drawn as with the name the player opens";
    }
}

// The pixels of a screenshot above the message strip (rows 0-389), as
// WholeRun keeps them after "NAME:640x480:".
std::string aboveTheStrip(const std::string& shot) {
    size_t at = shot.find("640x480:");
    return at == std::string::npos ? "" : shot.substr(at + 8, size_t(640) * 390 * 3);
}

bool allOneColour(const std::string& rgb) {
    for (size_t i = 3; i + 2 < rgb.size(); i += 3)
        if (rgb.compare(i, 3, rgb, 0, 3) != 0) return false;
    return !rgb.empty();
}

// FI brings back the colours of the last FO, whatever was set since; before
// any FO it fades in to black.
TEST_F(StoryFolder, FadesComeBackToTheColoursTheLastFadeOutKept) {
    copyDemo({"SCENE.DAT", "SCENE.PAL"});
    const std::string bands = "PI 0 0 SCENE.DAT 0 NONE\nPI 0 119 SCENE.DAT 1 NONE\nPI 0 238 SCENE.DAT 2 NONE\n"
                              "PI 0 357 SCENE.DAT 3 NONE\n";
    story("S", "SPI SCENE.DAT SCENE.PAL\nPS 1\nDay\n"
               "FO\nCLS\n" + bands + "PS 1\nDrawn in the dark\nFI\nPS 1\nFaded in\n"
               "FO\nSPI SCENE.DAT SCENE.PAL\nPS 1\nAt once\n");
    story("B", "SPI SCENE.DAT SCENE.PAL\nFI\nPS 1\nBlack\nSPI SCENE.DAT SCENE.PAL\nPS 1\nBack\n");
    WholeRun run = playHeadless(folder, "S", keys(4));
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.shots.size(), 5u);   // four pages and the exit
    std::string day = aboveTheStrip(run.shots[0]);
    EXPECT_FALSE(allOneColour(day));
    EXPECT_TRUE(allOneColour(aboveTheStrip(run.shots[1]))) << "drawn with NONE after FO: still dark";
    EXPECT_TRUE(aboveTheStrip(run.shots[2]) == day) << "FI brings the scene in in the kept colours";
    EXPECT_TRUE(aboveTheStrip(run.shots[3]) == day) << "SPI after FO shows its picture at once";

    WholeRun black = playHeadless(folder, "B", keys(2));
    ASSERT_EQ(black.exitCode, 0);
    ASSERT_EQ(black.shots.size(), 3u);
    EXPECT_TRUE(allOneColour(aboveTheStrip(black.shots[0]))) << "FI before any FO fades in to black";
    EXPECT_TRUE(aboveTheStrip(black.shots[1]) == day) << "until a picture sets the colours";
}

TEST_F(StoryFolder, DemoSaysNothingAndPlaysAsBefore) {
    for (const auto& e : fs::directory_iterator(fs::path(GAME_SOURCE_DIR_PATH) / "assets/demo"))
        if (e.path().extension() != ".txt" && e.path().filename() != "GAME.SAV")
            fs::copy_file(e.path(), folder / e.path().filename());
    WholeRun run = playHeadless(folder, "DEMO", keys(1000));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.said, "");
    // The one pinned record of the demo's screens and music, checked by
    // looking at the screenshots of this run one by one: the logo, the
    // guide's first page with the face, the question, the menu with its
    // first entry chosen, the house's page, the way home, the thanks on navy
    // after the fade, the credits. It is taken again only by a commit that
    // changes the drawing or the music on purpose and says so (the fade in
    // that ends on the saved colours, the font's strokes). The demo says
    // nothing, so its run with the notes dropped is the same run.
    EXPECT_EQ(digest(run), 0x7939079e4d52adfdull) << std::hex << "0x" << digest(run);
}

}  // namespace
