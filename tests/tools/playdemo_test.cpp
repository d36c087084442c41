// The demo runner of ./tools/play-demo, on the game program of this build,
// where no display can be opened.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(PlayDemo, WithoutADisplayTheDemoPlaysHeadlessToItsEnd) {
    fs::path source = std::getenv("GAME_SOURCE_DIR"), build = std::getenv("GAME_BINARY_DIR");
    ASSERT_TRUE(fs::exists(build / "game")) << build / "game";
    // The process id keeps test runs going on at the same time apart. Ids are reused, so a folder
    // left by an earlier run is cleared first; its old screenshots would otherwise be counted
    // below.
    fs::path dir = fs::temp_directory_path() / ("playdemo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path shots = dir / "shots";
    // env -u drops the variables for the child alone, so the outcome does not depend on the
    // desktop or settings of whoever runs the test.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u GAME_VIDEO "
                      "-u GAME_KEYS -u GAME_SHOTS -u GAME_MIDI -u GAME_MACHINE " +
                      (source / "tools/demo-run").string() + " " + (build / "game").string() + " " +
                      shots.string() + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    auto text = [&](const char* name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // WEXITSTATUS means something only for a normal exit, so a runner ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text("err");
    EXPECT_EQ(text("err"), "");
    EXPECT_NE(text("out").find("screenshots in " + shots.string()), std::string::npos) << text("out");
    // The demo's pages, menus and credits, each at its wait, and the end.
    int waits = 0;
    bool exitShot = false;
    for (auto& e : fs::directory_iterator(shots)) {
        std::string name = e.path().filename().string();
        // The comparison counts as 0 or 1, so this adds one for each matching file name.
        waits += name.find("-wait.png") != std::string::npos;
        exitShot = exitShot || name.find("-exit.png") != std::string::npos;
    }
    EXPECT_GE(waits, 10);
    EXPECT_TRUE(exitShot);
    // A failed ASSERT returns before this line and leaves the folder behind to be looked at.
    fs::remove_all(dir);
}

}  // namespace
