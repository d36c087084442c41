// Screenshots that cannot be written: the run goes on, says so once with
// the reason, and ends with the code for lost output.
#include "host/frontend.h"
#include "host/pngshot.h"
#include "host/program.h"
#include "pc/pc.h"
#include "hosttest.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using hosttest::scratch;

int twoKeys(int, char**) {
    hosttest::waitKey();
    hosttest::waitKey();
    return 0;
}

// SIGXFSZ at its default, as the program is started from a shell: the
// program itself makes a write past the limit a failed write.
TEST(Shots, ShotsPastTheFileSizeLimitAreSaidOnceWithTheReason) {
    fs::path keys = scratch("keys.txt"), shots = scratch("shots");
    std::ofstream(keys) << "a\nb\n";
    for (const char* v : {"GAME_MIDI", "GAME_MACHINE", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(v);
    ::setenv("GAME_VIDEO", "headless", 1);
    ::setenv("GAME_KEYS", keys.c_str(), 1);
    ::setenv("GAME_SHOTS", shots.c_str(), 1);
    char name[] = "game", story[] = "DEMO";
    char* argv[] = {name, story, nullptr};
    // A child of its own, whose standard error is a pipe: a file would be
    // cut short by the limit too.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &small);
        host::runProgram(2, argv, twoKeys);
        ::_exit(99);
    }
    ::close(err[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == host::EXIT_OUTPUT_LOST) << status;
    EXPECT_EQ(said, "game: screenshot: " + (shots / "0001-wait.png").string() + ": cannot be written: File too large\n");
    EXPECT_TRUE(fs::is_empty(shots));
    for (const char* v : {"GAME_VIDEO", "GAME_KEYS", "GAME_SHOTS"}) ::unsetenv(v);
    fs::remove_all(shots);
    fs::remove(keys);
}

// The new file beside a name as long as a name can be stays within that
// length.
TEST(Shots, AShotWithTheLongestNameIsWritten) {
    fs::path dir = scratch("shots");
    fs::create_directories(dir);
    std::string name(NAME_MAX - 4, 's');
    name += ".png";
    uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::string error;
    EXPECT_TRUE(host::writePng((dir / name).string(), pixels, 2, 2, &error)) << error;
    EXPECT_TRUE(fs::exists(dir / name));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
