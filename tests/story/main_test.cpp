// The program entry: start-up, logo screen, story, credits screen.
#include <filesystem>
#include <string>

#include "hangul/hangul.h"
#include "story/story.h"
#include "storyfixture.h"

using namespace storytest;

namespace {

// Runs the whole program inside the test process by calling game::main, then judges it by exit
// code, stderr, story variables and pixels on the screen. Tests queue keys first, either in the
// keyboard or in host.keys, and the credits text in row 3 serves as the sign that the program went
// on after its story.
class Entry : public StoryTest {
protected:
    // The argv pointers lead into the strings of args, which therefore must live until main
    // returns. A call to exit arrives as an exception: its code goes to exitCode and -100 is
    // returned, so a test can tell it from a plain return.
    int run(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            return game::main(int(args.size()), argv.data());
        } catch (const pc::ExitCalled& e) {
            exitCode = e.code;
            return -100;
        }
    }
    // Pixels of colour c in a text row of 8 x 16 cells from column 27 on.
    static int inRow(int row, int c) {
        int n = 0;
        // Rows count from 1: row 3 covers y 32 to 47, and column 27 starts at x 208.
        for (int y = (row - 1) * 16; y < row * 16; y++)
            for (int x = 26 * 8; x < 640; x++) n += pc::vga().pixel(x, y) == c;
        return n;
    }
    int exitCode = 0;
};

}  // namespace

TEST_F(Entry, WithoutAStoryNameItSaysHowToStartAndDrawsNothing) {
    for (std::vector<std::string> args : {std::vector<std::string>{"game"}, {"game", ""}}) {
        reboot([](pc::Config&) {});
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "game: no story named (game NAME plays the story file NAME.KIB)\n");
        EXPECT_FALSE(pc::vga().graphics());
        EXPECT_EQ(_hanmode, 0);
        EXPECT_FALSE(std::filesystem::exists(path("GAME.SAV")));
    }
}

TEST_F(Entry, StoryThatCannotBeOpenedIsSaidAndEndsAtOnce) {
    std::filesystem::create_directories(path("x"));
    writeStory("x/DEMO", "VW 1 1\n");
    writeStory("LONGERNA", "VW 1 1\n");
    // A name longer than a story name may be is said with the cause.
    const std::string notDos = ": not a DOS name (at most 8 characters, a dot and 3)";
    for (const char* name : {"NOSUCH", "../x/DEMO", "LONGERNAME"}) {
        SCOPED_TRACE(name);
        reboot([](pc::Config&) {});
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({"game", name}), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("game: cannot open the story file ") + name +
                                                              ".KIB" + (name[0] == 'N' ? "" : notDos) + "\n");
        EXPECT_EQ(variable(1), 0);
        EXPECT_GT(inRow(3, 15), 100);    // the credits follow
    }
}

TEST_F(Entry, JumpToAStoryThatCannotBeOpenedEndsTheStoryAndSaysSo) {
    writeStory("S", "VW 1 1\nGT NOSUCH LABEL\nVW 2 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"game", "S"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "game: cannot open the story file NOSUCH.KIB\n");
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(2), 0);
    EXPECT_GT(inRow(3, 15), 100);    // the credits follow
    // A run after it that finds its story ends well.
    writeStory("T", "VW 3 1\n");
    // No reboot comes between the two runs, so the first one's failure must not linger in the exit
    // code.
    EXPECT_EQ(run({"game", "T"}), 0);
}

TEST_F(Entry, LogoScreenThenStoryThenCredits) {
    startScreen();   // only to make the picture records
    writeFile("LOGO.DAT", pictureRecord(8, 4, 9) + pictureRecord(16, 2, 12));
    // Two palettes of 48 bytes, three bytes a colour: the logo uses the first, the credits the
    // second. File values are four times the DAC value, so 160 shows as 40.
    std::string pal(96, '\0');
    pal[3 * 9] = char(4 * 40);
    pal[48 + 3 * 12] = char(4 * 50);
    writeFile("KIB.PAL", pal);
    writeFile("LOGO.MID", tune(2));
    writeFile("BYE.MID", tune(2));
    writeStory("STORY", "VW 1 1\nCLS\n");
    reboot([](pc::Config&) {});   // a machine that has run nothing yet

    // While the logo tune plays, the logo screen stands.
    bool sawLogo = false;
    host.onIdle = [&](bool) {
        // Only the first idle call is checked, and none once the story has set variable 1, so the
        // credits cannot pass for the logo.
        if (sawLogo || variable(1) == 1) return;
        sawLogo = true;
        EXPECT_EQ(pc::vga().pixel(120, 50), 9);
        EXPECT_EQ(pc::vga().pixel(127, 53), 9);
        EXPECT_EQ(pc::vga().dac(pc::vga().attribute(9))[0], 40);
        EXPECT_GT(inRow(24, 15), 100);
    };
    EXPECT_EQ(run({"game", "story"}), 0);
    EXPECT_TRUE(sawLogo);
    EXPECT_EQ(variable(1), 1);
    // Two tunes of 2 seconds at 18.2 ticks a second give 72.8, cut to 72; 4 ticks of slack leave
    // 68.
    EXPECT_GE(pc::clock(), long(2 * 2 * 18.2) - 4);   // both tunes played to their end

    EXPECT_EQ(pc::vga().pixel(120, 50), 0);    // the logo is gone
    EXPECT_EQ(pc::vga().pixel(137, 80), 12);   // the credits picture
    EXPECT_EQ(pc::vga().pixel(152, 81), 12);
    EXPECT_EQ(pc::vga().dac(pc::vga().attribute(12))[0], 50);
    EXPECT_GT(inRow(3, 15), 100);
    EXPECT_GT(inRow(24, 15), 100);

    // The library's closing routine runs at exit and puts the text mode back.
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_FALSE(pc::vga().graphics());
}

TEST_F(Entry, EscEndsTheLogoTuneAndTheStoryStarts) {
    writeFile("LOGO.MID", tune(60));
    writeStory("S", "VW 1 1\n");
    pc::keyboard().push(KEY_A);
    pc::keyboard().push(KEY_ESC);
    EXPECT_EQ(run({"game", "S"}), 0);
    EXPECT_EQ(variable(1), 1);
    // The full tune would take 1092 ticks; the limit is 182.
    EXPECT_LT(pc::clock(), long(10 * 18.2));
}

TEST_F(Entry, QuitFromTheEscMenuEndsTheStoryAndTheCreditsFollow) {
    writeStory("S", "VW 1 1\nVW 2 1\n");
    // With no LOGO.MID there is no tune to take this key, so it is still queued when the story
    // polls before its first line.
    pc::keyboard().push(KEY_ESC);
    host.keys = {KEY_DOWN, KEY_DOWN, KEY_ENTER};
    EXPECT_EQ(run({"game", "S"}), 0);
    EXPECT_EQ(variable(1), 0);
    EXPECT_GT(inRow(3, 15), 100);
}

TEST_F(Entry, QuitDuringTypewriterTextEndsTheProgram) {
    writeStory("S", "TS 1\nHello there\nVW 1 1\n");
    // The two NO_KEY answers let earlier polls pass, so Esc arrives while the text is being typed.
    // Quitting there leaves through exit, unlike quitting between lines, which returns 0 and shows
    // the credits.
    host.keys = {NO_KEY, NO_KEY, KEY_ESC, KEY_DOWN, KEY_DOWN, KEY_ENTER};
    EXPECT_EQ(run({"game", "S"}), -100);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(variable(1), 0);
    EXPECT_EQ(inRow(3, 15), 0);   // no credits
}
