// The demo runner of ./tools/play-demo, on the game program of this build,
// where no display can be opened, and the game program's own answer there.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// An X display that no server serves.
const char UNSERVED_DISPLAY[] = ":4711";

// Every file under a folder with its size and time of change: what a run
// that only reads the folder leaves as it was.
std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[e.path().string()] = std::to_string(e.file_size()) + " bytes, changed at " +
                                       std::to_string(e.last_write_time().time_since_epoch().count());
    return files;
}

// A display named that cannot be opened is the same as none: the window's
// libraries (and what they leave behind under a sanitizer) must not change
// the program's exit code, which the runner goes by.
class PlayDemo : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayDemo, WithoutADisplayTheDemoPlaysHeadlessToItsEnd) {
    fs::path source = std::getenv("GAME_SOURCE_DIR"), build = std::getenv("GAME_BINARY_DIR");
    ASSERT_TRUE(fs::exists(build / "game")) << build / "game";
    if (*GetParam() && fs::exists("/tmp/.X11-unix/X4711")) GTEST_SKIP() << "display 4711 is served here";
    fs::path dir = fs::temp_directory_path() / ("playdemo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path shots = dir / "shots";
    auto assetsBefore = filesUnder(source / "assets");
    std::string display = *GetParam() ? std::string("DISPLAY=") + GetParam() + " " : "";
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u GAME_VIDEO "
                      "-u GAME_KEYS -u GAME_SHOTS -u GAME_MIDI -u GAME_MACHINE " + display +
                      (source / "tools/demo-run").string() + " " + (build / "game").string() + " " +
                      shots.string() + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    auto text = [&](const char* name) { return fileText(dir / name); };
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text("err");
    EXPECT_EQ(text("err"), "");
    EXPECT_NE(text("out").find("screenshots in " + shots.string()), std::string::npos) << text("out");
    // The demo's pages, menus and credits, each at its wait, and the end.
    ASSERT_TRUE(fs::is_directory(shots));
    int waits = 0;
    bool exitShot = false;
    for (auto& e : fs::directory_iterator(shots)) {
        std::string name = e.path().filename().string();
        waits += name.find("-wait.png") != std::string::npos;
        exitShot = exitShot || name.find("-exit.png") != std::string::npos;
    }
    EXPECT_GE(waits, 10);
    EXPECT_TRUE(exitShot);
    // The demo plays from a copy: nothing is written into the source tree
    // (its GAME.SAV, which two runs at once would both write, included).
    EXPECT_EQ(filesUnder(source / "assets"), assetsBefore);
    EXPECT_FALSE(fs::exists(source / "assets/demo/GAME.SAV"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Displays, PlayDemo, ::testing::Values("", UNSERVED_DISPLAY),
                         [](const auto& info) { return *info.param ? "Unserved" : "None"; });

TEST(GameProgram, AWindowWhereNoDisplayCanBeOpenedIsAnErrorAtStart) {
    fs::path build = std::getenv("GAME_BINARY_DIR");
    if (fs::exists("/tmp/.X11-unix/X4711")) GTEST_SKIP() << "display 4711 is served here";
    fs::path dir = fs::temp_directory_path() / ("nodisplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* display : {"", UNSERVED_DISPLAY}) {
        SCOPED_TRACE(display);
        std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "
                          "-u SDL_VIDEODRIVER GAME_VIDEO=window " +
                          (*display ? std::string("DISPLAY=") + display + " " : "") + "'" +
                          (build / "game").string() + "' DEMO 2>err";
        int status = std::system(cmd.c_str());
        std::string err = fileText(dir / "err");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << err;
        EXPECT_EQ(err.rfind("game: GAME_VIDEO: window: no display can be opened", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    fs::remove_all(dir);
}

// In a real window (an X server of its own) the exit code is the story's.
TEST(GameProgram, AWindowRunEndsWithTheExitCodeOfTheStory) {
    fs::path build = std::getenv("GAME_BINARY_DIR");
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    fs::path dir = fs::temp_directory_path() / ("xwindow-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "quick.txt") << "END\n";
    ASSERT_EQ(std::system(("'" + (build / "tools/storywriter/storywriter").string() + "' write '" +
                           (dir / "quick.txt").string() + "' '" + (dir / "QUICK.KIB").string() + "'")
                              .c_str()),
              0);
    struct Case { const char* story; int code; const char* said; } cases[] = {
        {"QUICK", 0, ""},
        {"NOSUCH", 1, "game: cannot open the story file NOSUCH.KIB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        // No tunes (no MIDI interface): the logo and the credits pass at once.
        std::string cmd = "cd '" + dir.string() + "' && env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "
                          "xvfb-run -a env GAME_VIDEO=window GAME_MIDI=none GAME_MACHINE=vga,mpu=none '" +
                          (build / "game").string() + "' " + c.story + " 2>err";
        int status = std::system(cmd.c_str());
        std::string err = fileText(dir / "err");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code) << err;
        EXPECT_EQ(err, c.said);
    }
    fs::remove_all(dir);
}

}  // namespace
