#include "wholerun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/program.h"
#include "story/story.h"

namespace fs = std::filesystem;

namespace storytest {

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

WholeRun playHeadless(const fs::path& folder, const std::string& name, const std::string& keys) {
    fs::path out = folder.string() + "-out";
    fs::remove_all(out);
    fs::create_directories(out);
    fs::path keyFile = out / "keys.txt", err = out / "said.txt", log = out / "midi.log", shots = out / "shots";
    if (!keys.empty()) std::ofstream(keyFile) << keys;

    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        for (const char* v : {"GAME_KEYS", "GAME_SHOTS", "GAME_MIDI", "GAME_MACHINE", "GAME_SCALE", "DISPLAY",
                              "WAYLAND_DISPLAY"})
            ::unsetenv(v);
        ::setenv("GAME_VIDEO", "headless", 1);
        ::setenv("GAME_MIDI", ("log:" + log.string()).c_str(), 1);
        ::setenv("GAME_SHOTS", shots.c_str(), 1);
        if (!keys.empty()) ::setenv("GAME_KEYS", keyFile.c_str(), 1);
        if (::chdir(folder.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) std::_Exit(99);
        static std::string program = "game", story;
        story = name;
        static char* argv[] = {program.data(), story.data(), nullptr};
        host::runProgram(2, argv, game::main);
    }
    WholeRun run;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.said = slurp(err);
    run.midiLog = slurp(log);
    std::vector<fs::path> pngs;
    if (fs::is_directory(shots))
        for (const auto& e : fs::directory_iterator(shots)) pngs.push_back(e.path());
    std::sort(pngs.begin(), pngs.end());
    for (const fs::path& p : pngs) run.shots.push_back(p.filename().string() + ":" + slurp(p));
    fs::remove_all(out);
    return run;
}

}  // namespace storytest
