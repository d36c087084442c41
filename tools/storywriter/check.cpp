// Slips a script can hold that the player reads, but not as the author
// meant: text that will not show as written, counts that take in too many
// lines, lines that run a command by their first letters, a fade in before
// any fade out. The script lines are in Johab, as they are stored.
#include "tools/storywriter/storywriter.h"
#include "tools/storywriter/lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace storywriter {

namespace {

bool isNumber(const std::string& s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Whether a line is a whole, well-formed command line of the script table:
// its word in any case (as the player compares it) and its arguments, each
// number a number.
bool isCommandLine(std::string_view line) {
    // n: a number, w: a word (a file name, label), *: any words after those.
    // PI may leave out the palette record (it reads 0), as it does with
    // NONE; GT may have words after its label (the label is then compared
    // whole).
    struct Form {
        const char* word;
        const char* args;
    };
    static const Form FORMS[] = {
        {"PS", "n"},  {"TS", "n"},  {"PI", "nnwnwn"}, {"PI", "nnwnw"}, {"SPI", "ww"}, {"CLS", ""},
        {"FI", ""},   {"FO", ""},   {"PM", "w"},      {"SM", ""},      {"TAS", "n"},  {"TAE", "n"},
        {"M", "n"},   {"MN", "nn"}, {"VW", "nn"},     {"VR", "n"},     {"VN", "nn"},  {"GT", "ww*"},
        {"END", ""},
    };
    std::vector<std::string> w = words(line);
    for (const Form& f : FORMS) {
        size_t n = std::strlen(f.args);
        bool more = n > 0 && f.args[n - 1] == '*';
        if (more) n--;
        if (upper(w[0]) != f.word || (more ? w.size() < 1 + n : w.size() != 1 + n)) continue;
        bool whole = true;
        for (size_t k = 1; k < w.size() && whole; k++)
            whole = !w[k].empty() && (k > n || f.args[k - 1] != 'n' || isNumber(w[k]));
        if (whole) return true;
    }
    return false;
}

bool isHanja(unsigned char first) { return first >= 0xE0 && first <= 0xF9; }

void checkShownText(std::string_view line, int no, bool talk, std::vector<Problem>& out) {
    const std::string warn = "warning: ";
    const std::string noSwitch = " is no talk-animation switch ($0 to $4)";
    for (size_t i = 0; i < line.size();) {
        unsigned char c = line[i];
        size_t n = c >= 0x80 && i + 1 < line.size() ? 2 : 1;
        if (talk && c == '$') {
            // The player takes the byte after the $ with it; a digit names
            // the animation, any other byte (the line's end too) names 0.
            const std::string asZero = ", and it switches talk animation 0 as `$0` does";
            if (i + 1 >= line.size()) {
                out.push_back({no, warn + "`$` at the end of the line" + noSwitch + ": it will not show" + asZero});
                break;
            }
            unsigned char d = line[i + 1];
            if (d >= 0x80 && i + 2 < line.size()) {
                std::string ch = shown(line.substr(i + 1, 2));
                out.push_back({no, warn + "`$` before `" + ch + "`" + noSwitch + ": the `$` and half of `" + ch +
                                       "` are dropped, so `" + ch + "` will not show as written" + asZero});
            } else if (d < '0' || d > '4') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", d);
                std::string ch = d >= 0x80 ? std::string(hex) : std::string(1, char(d));
                bool digit = d >= '5' && d <= '9';
                out.push_back({no, warn + "`$" + ch + "`" + noSwitch + ": the `$` and the `" + ch + "` will not show" +
                                       (digit ? "" : asZero)});
            }
            i += 2;  // the player takes the byte after the $ with it
            continue;
        }
        if (n == 2 && isHanja(c))
            out.push_back({no, warn + "the Hanja `" + shown(line.substr(i, 2)) +
                                   "` will show as a blank cell: the player has no Hanja font"});
        i += n;
    }
}

// A count that takes in more lines than follow it, or a command line; TAS
// takes three frame lines, whatever they are.
void countWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::vector<Problem>& out) {
    const int total = int(lines.size());
    for (int i = 0; i < total; i++) {
        if (role[size_t(i)] != Role::Run) continue;
        const std::string& line = lines[size_t(i)];
        std::vector<std::string> w = words(line);
        bool text = runs(w, "PS") || runs(w, "TS");
        bool frames = runs(w, "TAS");
        if (!text && !frames && !runs(w, "M")) continue;
        int count = frames ? 3 : int16_t(std::atol(w[1].c_str()));
        if (count <= 0) continue;
        const std::string what = text ? "text" : frames ? "frames" : "entries";
        const std::string one = text ? "text line " : frames ? "frame line " : "entry ";
        const std::string why = frames ? "a TAS takes the 3 lines after it as its frames" : "is that count right?";
        int follow = total - 1 - i;
        if (follow < count)
            out.push_back({i + 1, "warning: `" + shown(line) + "` takes the " + std::to_string(count) +
                                      " lines after it as its " + what + ", but the script ends after " +
                                      std::to_string(follow) + " of them"});
        for (int k = 1; k <= count && i + k < total; k++) {
            const std::string& t = lines[size_t(i + k)];
            if (isCommandLine(t))
                out.push_back({i + k + 1, "warning: `" + shown(t) + "` is taken as " + one + std::to_string(k) +
                                              " of the `" + shown(line) + "` on line " + std::to_string(i + 1) +
                                              ", not as a command: " + why});
            if (!frames) checkShownText(t, i + k + 1, text, out);
        }
    }
}

// The commands without arguments run for every first word that begins with
// them: a label FOREST fades out, a text line left over runs what it begins
// with.
const char* const PREFIXED[] = {"CLS", "SM", "FI", "FO", "END"};

const char* prefixRun(const std::string& line) {
    std::string first = upper(words(line)[0]);
    for (const char* c : PREFIXED)
        if (first.compare(0, std::strlen(c), c) == 0) return c;
    return nullptr;
}

void prefixWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::vector<Problem>& out) {
    for (size_t i = 0; i < lines.size(); i++) {
        if (role[i] != Role::Run) continue;
        const char* c = prefixRun(lines[i]);
        if (c == nullptr || upper(words(lines[i])[0]) == c) continue;
        out.push_back({int(i + 1), "warning: `" + shown(lines[i]) + "` runs " + c +
                                       ": a line whose first word begins with " + c + " runs it"});
    }
}

// FI brings back the colours the last FO saved; before any FO there are
// none, and it fades in to black.
void fadeWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::vector<Problem>& out) {
    for (size_t i = 0; i < lines.size(); i++) {
        if (role[i] != Role::Run) continue;
        const char* c = prefixRun(lines[i]);
        if (c == nullptr) continue;
        if (std::strcmp(c, "FO") == 0) return;
        if (std::strcmp(c, "FI") == 0)
            out.push_back({int(i + 1), "warning: `" + shown(lines[i]) +
                                           "` fades in with no FO on a line before it: it fades to black, and the "
                                           "screen stays black until an SPI or a PI with a palette sets the colours"});
    }
}

}  // namespace

std::vector<Problem> scriptWarnings(const std::vector<std::string>& lines, std::string_view story) {
    std::vector<Role> role = roles(lines);
    std::vector<Problem> out;
    storyNameWarnings(story, out);
    countWarnings(lines, role, out);
    prefixWarnings(lines, role, out);
    fadeWarnings(lines, role, out);
    nameWarnings(lines, role, out);
    labelWarnings(lines, role, story, out);
    std::stable_sort(out.begin(), out.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return out;
}

}  // namespace storywriter
