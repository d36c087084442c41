// File names a script gives, and the name of the story file written: the
// player's files have DOS names, and it cuts or refuses any other; SPI and
// PI keep no longer name than 12 characters, folders and all.
#include "tools/storywriter/lines.h"
#include "tools/storywriter/storywriter.h"

#include "story/dosname.h"

namespace storywriter {

namespace {

std::string notDos(const char* kind, const std::string& name) {
    return std::string("warning: the ") + kind + " " + quoted(name) + " is " + NOT_A_DOS_NAME;
}

// Word k of a line, when the line has it. held: the most characters of it
// the player keeps, 0 for any length.
void checkWord(const std::vector<std::string>& w, size_t k, const char* kind, int line, std::vector<Problem>& out,
               size_t held = 0) {
    if (k >= w.size()) return;
    if (!IsDosPath(w[k])) out.push_back({line, notDos(kind, w[k])});
    else if (held != 0 && w[k].size() > held)
        out.push_back({line, std::string("warning: the ") + kind + " " + w[k] + " is " + TOO_LONG_FOR_PICTURES});
}

// A PI name that ends its line comes without a blank behind it into its
// buffer, and so may have one character more.
size_t piHeld(const std::vector<std::string>& w, size_t k) {
    return k + 1 == w.size() ? PICTURE_NAME_HELD + 1 : PICTURE_NAME_HELD;
}

}  // namespace

void nameWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::vector<Problem>& out) {
    for (size_t i = 0; i < lines.size(); i++) {
        std::vector<std::string> w = words(lines[i]);
        int no = int(i + 1);
        if (role[i] == Role::Frame) {
            checkWord(w, 3, "picture file", no, out);
            continue;
        }
        if (role[i] != Role::Run) continue;
        if (runs(w, "PI")) {
            checkWord(w, 3, "picture file", no, out, piHeld(w, 3));
            // A palette name that begins with NONE names no file.
            if (w.size() > 5 && upper(w[5]).compare(0, 4, "NONE") != 0)
                checkWord(w, 5, "palette file", no, out, piHeld(w, 5));
        } else if (runs(w, "SPI")) {
            checkWord(w, 1, "picture file", no, out, PICTURE_NAME_HELD);
            checkWord(w, 2, "palette file", no, out, PICTURE_NAME_HELD);
        } else if (runs(w, "PM")) {
            checkWord(w, 1, "MIDI file", no, out);
        } else if (runs(w, "GT")) {
            // The player adds .KIB to a story name of at most 8 characters.
            if (w[1].size() > 8 || !IsDosPath(w[1] + ".KIB"))
                out.push_back({no, notDos("story file", w[1].empty() ? "" : w[1] + ".KIB")});
        }
    }
}

void storyNameWarnings(std::string_view story, std::vector<Problem>& out) {
    if (story.empty() || story == "-") return;
    std::string name = fileName(story);
    if (!IsDosName(name)) out.push_back({0, notDos("story file", name)});
}

}  // namespace storywriter
