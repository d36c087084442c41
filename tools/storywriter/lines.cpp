/*
 * Splits script lines into words and works out which lines are run and which are taken in by a
 * count before them. roles() goes through the script once from the top, using words() and runs(),
 * and gives one role for each line at the same index. The other functions prepare names and text
 * for comparing or for messages; nothing is kept between calls.
 */
#include "tools/storywriter/lines.h"

#include <cstdint>
#include <cstdlib>

#include "tools/storywriter/storywriter.h"

namespace storywriter {

// An empty line gives one empty word, so w[0] can be read without a check.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> w;
    size_t pos = 0;
    while (true) {
        size_t blank = line.find(' ', pos);
        w.emplace_back(line.substr(pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos));
        if (blank == std::string_view::npos) return w;
        pos = blank + 1;
    }
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string shown(std::string_view johab) {
    std::string utf8, why;
    return johabToUtf8(johab, utf8, why) ? utf8 : std::string(johab);
}

std::string quoted(const std::string& name) { return name.empty() ? "''" : name; }

std::string fileName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// True also means that w[1] exists, though it may be empty.
bool runs(const std::vector<std::string>& w, const char* command) {
    return w.size() >= 2 && upper(w[0]) == command;
}

std::vector<Role> roles(const std::vector<std::string>& lines) {
    std::vector<Role> r(lines.size(), Role::Run);
    for (size_t i = 0; i < lines.size();) {
        std::vector<std::string> w = words(lines[i]);
        // The count as the player reads it: atol, narrowed to 16 bits.
        long count = w.size() >= 2 ? int16_t(std::atol(w[1].c_str())) : 0;
        Role taken = Role::Run;
        if (runs(w, "PS") || runs(w, "TS")) taken = Role::Text;
        else if (runs(w, "M")) taken = Role::Entry;
        else if (runs(w, "TAS")) taken = Role::Frame, count = 3;
        // A count of 40000 narrows to -25536 and so takes in nothing.
        if (taken == Role::Run || count <= 0) {
            i++;
            continue;
        }
        // Lines taken in are jumped over, so a PS among them starts no count: `PS 2` at index 0
        // marks 1 and 2, and i goes on at 3.
        size_t k = 1;
        for (; k <= size_t(count) && i + k < lines.size(); k++) r[i + k] = taken;
        i += k;
    }
    return r;
}

}  // namespace storywriter
