// Running the player's entry on the stand-in PC.
#include "host/program.h"

#include "host/frontend.h"
#include "pc/pc.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace host {

void runProgram(int argc, char* argv[], int (*entry)(int, char**)) {
    std::string story = argc > 1 && argv[1] ? argv[1] : "";
    pc::Host* chosen = chooseHost(story);
    pc::Config config;
    // The short circuit leaves chooseMachine uncalled when there is no host; either failure ends
    // the process before a machine is booted.
    if (!chosen || !chooseMachine(config)) std::exit(EXIT_BAD_SETTINGS);
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    // current_path reports failure through ec instead of throwing, and "." then stands in.
    config.dir = ec ? "." : here.string();
    pc::boot(config);
    pc::setHost(chosen);
    pc::exit(entry(argc, argv));
}

}  // namespace host
