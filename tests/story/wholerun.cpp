/*
 * Runs the player as a child process and gathers what it leaves behind into one WholeRun. The
 * parent prepares a scratch folder beside the story folder, forks, and waits; the child sets its
 * environment, changes folder and becomes the player. The results are read back from files once
 * the child has ended, and the scratch folder is then removed.
 */
#include "wholerun.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace storytest {

namespace {

// A screenshot as its pixels, so that how the PNG was packed does not count.
std::string pixels(const fs::path& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return "unreadable";
    img.format = PNG_FORMAT_RGB;
    // The size follows from the header read and the format set above: a 2x1 picture takes 2 * 1 *
    // 3 = 6 bytes.
    std::string rgb(PNG_IMAGE_SIZE(img), '\0');
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return "unreadable";
    return std::to_string(img.width) + "x" + std::to_string(img.height) + ":" + rgb;
}

}  // namespace

WholeRun playHeadless(const fs::path& folder, const std::string& name, const std::string& keys, Notes notes) {
    fs::path out = folder.string() + "-out";
    fs::remove_all(out);
    fs::create_directories(out);
    // The child opens these after changing into folder, so folder must be an absolute path.
    fs::path keyFile = out / "keys.txt", err = out / "said.txt", log = out / "midi.log", shots = out / "shots";
    if (!keys.empty()) std::ofstream(keyFile) << keys;

    // The program itself, as a fresh process: a run starts from a machine
    // and a player that have run nothing yet.
    std::string game = std::string(GAME_BINARY_DIR_PATH) + (notes == Notes::Said ? "/game" : "/game_notes_dropped");
    WholeRun run;
    if (::access(game.c_str(), X_OK) != 0) {
        ADD_FAILURE() << game << " is not built";
        return run;
    }
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        // Settings from the caller's own environment must not reach the player; GAME_KEYS stays
        // unset when there are no keys.
        for (const char* v : {"GAME_KEYS", "GAME_SHOTS", "GAME_MIDI", "GAME_MACHINE", "GAME_SCALE", "DISPLAY",
                              "WAYLAND_DISPLAY"})
            ::unsetenv(v);
        ::setenv("GAME_VIDEO", "headless", 1);
        ::setenv("GAME_MIDI", ("log:" + log.string()).c_str(), 1);
        ::setenv("GAME_SHOTS", shots.c_str(), 1);
        if (!keys.empty()) ::setenv("GAME_KEYS", keyFile.c_str(), 1);
        if (::chdir(folder.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) std::_Exit(99);
        ::execl(game.c_str(), "game", name.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _Exit keeps the forked copy from running the test
        // program's exit handlers.
        std::_Exit(98);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
    // A player ended by a signal gives -1, the same as one that never started.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.said = fileText(err);
    run.midiLog = fileText(log);
    std::vector<fs::path> pngs;
    if (fs::is_directory(shots))
        for (const auto& e : fs::directory_iterator(shots)) pngs.push_back(e.path());
    // Directory order is unspecified; sorting puts 0001-wait.png before 0002-wait.png.
    std::sort(pngs.begin(), pngs.end());
    for (const fs::path& p : pngs) run.shots.push_back(p.filename().string() + ":" + pixels(p));
    fs::remove_all(out);
    return run;
}

}  // namespace storytest
