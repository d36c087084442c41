// Running the player's entry on the stand-in PC.
#include "host/program.h"

#include "host/frontend.h"
#include "pc/pc.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace host {

namespace {

std::string currentFolder() {
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? "." : here.string();
}

}  // namespace

void runProgram(int argc, char* argv[], int (*entry)(int, char**)) {
    // A write past the file-size limit fails with EFBIG and is said like any
    // other failed write, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string story = argc > 1 && argv && argv[1] ? argv[1] : "";
    pc::Config config;
    if (story.empty()) {
        // The entry only says how to start the program: no front end is set
        // up and no setting read, so nothing is made, opened or refused
        // before that line.
        config.dir = currentFolder();
        pc::boot(config);
        pc::exit(entry(argc, argv));
    }
    pc::Host* chosen = chooseHost(story);
    if (!chosen || !chooseMachine(config)) std::exit(EXIT_BAD_SETTINGS);
    config.dir = currentFolder();
    pc::boot(config);
    pc::setHost(chosen);
    pc::exit(entry(argc, argv));
}

}  // namespace host
