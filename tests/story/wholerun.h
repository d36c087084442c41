// Whole headless runs of the player, the program of this build run as
// `game NAME` in a story's folder: what it said on standard error, its exit code,
// its MIDI log and its screenshots.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace storytest {

struct WholeRun {
    int exitCode = -1;
    std::string said;                 // standard error
    std::string midiLog;
    std::vector<std::string> shots;   // "NAME:" and the picture's RGB pixels, in order
};

// Which player: the program itself, or the same program linked with host
// notes that are dropped (it says nothing of a story's slips).
enum class Notes { Said, Dropped };

// Plays story NAME in folder with the key script keys (none when empty).
WholeRun playHeadless(const std::filesystem::path& folder, const std::string& name, const std::string& keys = "",
                      Notes notes = Notes::Said);

}  // namespace storytest
