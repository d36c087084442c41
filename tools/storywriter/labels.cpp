// GT labels in the story being written: the player goes on after the first
// line that begins with the label, and ends the story when none does.
#include "tools/storywriter/lines.h"
#include "tools/storywriter/storywriter.h"

#include "story/storyformat.h"

namespace storywriter {

namespace {

char folded(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether the record of a line begins with the n bytes of label, case
// ignored, as the player compares them.
bool beginsWith(const std::string& line, const std::string& label, size_t n) {
    std::string record = line + char(STORY_LINE_END);
    if (record.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (folded(record[i]) != folded(label[i])) return false;
    return true;
}

// The story's name: the file's name without its folder and .KIB.
std::string storyName(std::string_view story) {
    std::string name = fileName(story);
    if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".KIB") name.resize(name.size() - 4);
    return upper(name);
}

}  // namespace

void labelWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::string_view story,
                   std::vector<Problem>& out) {
    const bool named = !story.empty() && story != "-";
    const std::string self = storyName(story);
    for (size_t i = 0; i < lines.size(); i++) {
        // A GT taken in as text or as an entry is never run.
        if (role[i] != Role::Run) continue;
        std::vector<std::string> w = words(lines[i]);
        if (!runs(w, "GT")) continue;
        if (w.size() < 3 || (w.size() == 3 && w[2].empty())) {
            // An empty label finds only an empty record, which no script line
            // makes. (An empty word with another after it is the blank alone,
            // and with its last character left out it finds the first line.)
            out.push_back({int(i + 1), "warning: `" + shown(lines[i]) +
                                           "` names no label: it goes on only after an empty record, which no "
                                           "script line makes, so the story ends there"});
            continue;
        }
        if (!named || upper(w[1]) != self) continue;
        const std::string target = w[1] + ".KIB";
        const std::string& label = w[2];
        // The last word of the line is compared without its last character.
        bool last = w.size() == 3;
        size_t n = last ? label.size() - 1 : label.size();
        bool found = false;
        for (const std::string& line : lines) found = found || beginsWith(line, label, n);
        if (found) continue;
        out.push_back({int(i + 1), "warning: `" + shown(lines[i]) + "`: no line of " + target +
                                       " begins with the label " + shown(label) +
                                       " (its last character is not compared when it ends the line, and case is "
                                       "ignored): the story ends there"});
    }
}

}  // namespace storywriter
