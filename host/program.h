// The process around the player: the front end and the machine chosen from
// the environment, a fresh machine whose DOS current directory is the
// current folder, the player's entry, and the end through pc::exit so that
// the exit handlers run and the host can flush its screenshot and MIDI log.
// Without a story name the entry runs on a plain machine with no front end,
// before any setting is read: it only says how to start the program.
#pragma once

namespace host {

// Exit code when the environment's settings are wrong.
constexpr int EXIT_BAD_SETTINGS = 2;
// Exit code of a run that would have ended well but lost output the
// environment asked for (a MIDI log or a screenshot that could not be
// written).
constexpr int EXIT_OUTPUT_LOST = 4;

[[noreturn]] void runProgram(int argc, char* argv[], int (*entry)(int argc, char* argv[]));

}  // namespace host
