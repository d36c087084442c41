// Slips a script can hold that the player reads, but not as the author
// meant: text that will not show as written, and text counts that take in
// too many lines. The script lines are in Johab, as they are stored.
#include "tools/storywriter/storywriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace storywriter {

namespace {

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
    // n: a number, w: a word (a file name, label), p: a palette record or NONE
    struct Form {
        const char* word;
        const char* args;
    };
    static const Form FORMS[] = {
        {"PS", "n"},  {"TS", "n"},  {"PI", "nnwnwn"}, {"SPI", "ww"}, {"CLS", ""}, {"FI", ""},  {"FO", ""},
        {"PM", "w"},  {"SM", ""},   {"TAS", "n"},     {"TAE", "n"},  {"M", "n"},  {"MN", "nn"}, {"VW", "nn"},
        {"VR", "n"},  {"VN", "nn"}, {"GT", "ww"},     {"END", ""},
    };
    std::vector<std::string> w = words(line);
    for (const Form& f : FORMS) {
        if (upper(w[0]) != f.word || w.size() != 1 + std::strlen(f.args)) continue;
        for (size_t k = 1; k < w.size(); k++) {
            if (w[k].empty()) return false;
            if (f.args[k - 1] == 'n' && !isNumber(w[k])) return false;
        }
        return true;
    }
    return false;
}

// How many lines a PS, TS or M line takes after it, as the player reads its
// count; 0 for any other line.
int takes(std::string_view line, const char* const* which) {
    std::vector<std::string> w = words(line);
    for (; *which; which++)
        if (upper(w[0]) == *which) {
            if (w.size() < 2) return 0;
            int16_t count = int16_t(std::atol(w[1].c_str()));
            return count > 0 ? count : 0;
        }
    return 0;
}

std::string shown(std::string_view johab) {
    std::string utf8, why;
    return johabToUtf8(johab, utf8, why) ? utf8 : std::string(johab);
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

}  // namespace

std::vector<Problem> scriptWarnings(const std::vector<std::string>& lines) {
    static const char* const TEXT[] = {"PS", "TS", nullptr};
    static const char* const MENU[] = {"M", nullptr};
    static const char* const FRAMES[] = {"TAS", nullptr};
    std::vector<Problem> out;
    const int total = int(lines.size());
    for (int i = 0; i < total;) {
        const std::string& line = lines[size_t(i)];
        int text = takes(line, TEXT), entries = takes(line, MENU);
        if (text > 0) {
            int follow = total - 1 - i;
            if (follow < text)
                out.push_back({i + 1, "warning: `" + shown(line) + "` takes the " + std::to_string(text) +
                                          " lines after it as its text, but the script ends after " +
                                          std::to_string(follow) + " of them"});
            for (int k = 1; k <= text && i + k < total; k++) {
                const std::string& t = lines[size_t(i + k)];
                if (isCommandLine(t))
                    out.push_back({i + k + 1, "warning: `" + shown(t) + "` is taken as text line " + std::to_string(k) +
                                                  " of the `" + shown(line) + "` on line " + std::to_string(i + 1) +
                                                  ", not as a command: is that count right?"});
                checkShownText(t, i + k + 1, true, out);
            }
            i += 1 + text;
        } else if (entries > 0) {
            for (int k = 1; k <= entries && i + k < total; k++) checkShownText(lines[size_t(i + k)], i + k + 1, false, out);
            i += 1 + entries;
        } else if (words(line).size() >= 2 && upper(words(line)[0]) == FRAMES[0]) {
            i += 4;  // the three frame lines
        } else {
            i++;
        }
    }
    return out;
}

}  // namespace storywriter
