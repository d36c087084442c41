// The program `game`: the player on the stand-in PC. The command line goes to
// the player as it is; everything else comes from the environment.
#include "host/program.h"
#include "story/story.h"

int main(int argc, char* argv[]) { host::runProgram(argc, argv, game::main); }
