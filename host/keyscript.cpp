// Reading key scripts (the format is in keyscript.h).
#include "host/keyscript.h"

#include "pc/pc.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace host {

namespace {

// Bounds that no script written by hand comes near; a file without end
// (a device, a pipe that never closes) is refused when it passes them.
constexpr size_t MAX_LINE = 64u << 10;
constexpr size_t MAX_SCRIPT = 64u << 20;
const char LINE_TOO_LONG[] = ": a line longer than 64 KiB";
// The UTF-8 byte-order mark that some editors put at the start of a text.
const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

struct Named {
    const char* name;
    uint16_t word;
};

const Named namedKeys[] = {
    {"enter", 0x1C0D},   {"esc", 0x011B},      {"escape", 0x011B},   {"space", 0x3920},
    {"tab", 0x0F09},     {"backspace", 0x0E08},
    {"up", 0x48E0},      {"down", 0x50E0},     {"left", 0x4BE0},     {"right", 0x4DE0},
    {"home", 0x47E0},    {"end", 0x4FE0},      {"pgup", 0x49E0},     {"pgdn", 0x51E0},
    {"ins", 0x52E0},     {"del", 0x53E0},
    {"padup", 0x4800},   {"paddown", 0x5000},  {"padleft", 0x4B00},  {"padright", 0x4D00},
    {"padhome", 0x4700}, {"padend", 0x4F00},   {"padpgup", 0x4900},  {"padpgdn", 0x5100},
    {"padins", 0x5200},  {"paddel", 0x5300},   {"padenter", 0xE00D}, {"padplus", 0x4E2B},
    {"padminus", 0x4A2D}, {"padstar", 0x372A}, {"padslash", 0xE02F},
    {"pad0", 0x5230},    {"pad1", 0x4F31},     {"pad2", 0x5032},     {"pad3", 0x5133},
    {"pad4", 0x4B34},    {"pad5", 0x4C35},     {"pad6", 0x4D36},     {"pad7", 0x4737},
    {"pad8", 0x4838},    {"pad9", 0x4939},
    {"f11", 0x8500},     {"f12", 0x8600},
};

// Scan codes of the letters a-z.
const uint8_t letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parseSeconds(const std::string& text, uint64_t& counts) {
    if (text.empty()) return false;
    char* end = nullptr;
    double s = std::strtod(text.c_str(), &end);
    if (*end != 0 || !(s >= 0) || s > 1e7) return false;
    counts = uint64_t(std::llround(s * pc::PIT_HZ));
    return true;
}

// Splits a line into words; a quoted text is one word that keeps its quotes.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string w = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    w += e == 'n' ? '\r' : e;
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    w += d;
                }
            }
            if (!closed) {
                error = "text without its closing quote";
                return false;
            }
            words.push_back(w);
            continue;
        }
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') ++i;
        words.push_back(line.substr(start, i - start));
    }
    return true;
}

}  // namespace

bool keyWordOfChar(char c, uint16_t& word) {
    static const char* const plain = "1234567890-=";
    static const char* const shifted = "!@#$%^&*()_+";
    unsigned char u = static_cast<unsigned char>(c);
    if (std::islower(u)) {
        word = uint16_t(letterScan[u - 'a'] << 8 | u);
        return true;
    }
    if (std::isupper(u)) {
        word = uint16_t(letterScan[u - 'A'] << 8 | u);
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (c == plain[i] || c == shifted[i]) {
            word = uint16_t((0x02 + i) << 8 | u);
            return true;
        }
    }
    struct Other {
        char a, b;
        uint8_t scan;
    };
    static const Other others[] = {{'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27}, {'\'', '"', 0x28},
                                   {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
                                   {'/', '?', 0x35}, {' ', ' ', 0x39}, {'\r', '\r', 0x1C}, {'\t', '\t', 0x0F}};
    for (const Other& o : others) {
        if (c == o.a || c == o.b) {
            word = uint16_t(o.scan << 8 | u);
            return true;
        }
    }
    return false;
}

bool keyWordOf(const std::string& name, uint16_t& word) {
    if (name.size() == 1) return keyWordOfChar(name[0], word);
    std::string n = lower(name);
    for (const Named& k : namedKeys) {
        if (n == k.name) {
            word = k.word;
            return true;
        }
    }
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 10 && n.substr(1) == std::to_string(f)) {
            word = uint16_t((0x3A + f) << 8);
            return true;
        }
    }
    if (n.size() == 6 && (n.rfind("ctrl+", 0) == 0) && std::islower(static_cast<unsigned char>(n[5]))) {
        word = uint16_t(letterScan[n[5] - 'a'] << 8 | (n[5] - 'a' + 1));
        return true;
    }
    if (n.size() == 5 && (n.rfind("alt+", 0) == 0) && std::islower(static_cast<unsigned char>(n[4]))) {
        word = uint16_t(letterScan[n[4] - 'a'] << 8);
        return true;
    }
    if (n.size() > 2 && n.rfind("0x", 0) == 0 && n.size() <= 6) {
        char* end = nullptr;
        unsigned long v = std::strtoul(n.c_str() + 2, &end, 16);
        if (*end == 0) {
            word = uint16_t(v);
            return true;
        }
    }
    return false;
}

bool parseKeyScript(const std::string& text, KeyScript& script, std::string& error) {
    script.lines.clear();
    std::istringstream in(text.rfind(BYTE_ORDER_MARK, 0) == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > MAX_LINE) {
            error = std::to_string(number) + LINE_TOO_LONG;
            return false;
        }
        std::vector<std::string> words;
        std::string why;
        if (!splitWords(line, words, why)) {
            error = std::to_string(number) + ": " + why;
            return false;
        }
        if (words.empty()) continue;
        KeyLine k;
        k.line = number;
        size_t first = 0;
        const std::string& w0 = words[0];
        if (w0 == "~") {
            k.when = KeyLine::When::Poll;
            first = 1;
        } else if (w0[0] == '+' || w0[0] == '@') {
            k.when = w0[0] == '+' ? KeyLine::When::Wait : KeyLine::When::Time;
            if (!parseSeconds(w0.substr(1), k.at)) {
                error = std::to_string(number) + ": bad time '" + w0 + "' (seconds, such as 2.5)";
                return false;
            }
            first = 1;
        }
        for (size_t i = first; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w[0] == '"') {
                for (size_t j = 1; j < w.size(); ++j) {
                    uint16_t word;
                    if (!keyWordOfChar(w[j], word)) {
                        error = std::to_string(number) + ": no key types the character code " +
                                std::to_string(static_cast<unsigned char>(w[j]));
                        return false;
                    }
                    k.keys.push_back(word);
                }
                continue;
            }
            uint16_t word;
            if (!keyWordOf(w, word)) {
                error = std::to_string(number) + ": unknown key name '" + w + "'";
                return false;
            }
            k.keys.push_back(word);
        }
        if (k.keys.empty()) {
            error = std::to_string(number) + ": a time but no keys";
            return false;
        }
        script.lines.push_back(std::move(k));
    }
    return true;
}

bool loadKeyScript(const std::string& path, KeyScript& script, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a key script";
        return false;
    }
    // Read to its end, so that a file that opens but cannot be read is an
    // error and not an empty script; but no further than the bounds.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string text;
    size_t lineLength = 0;
    int lines = 1;
    for (;;) {
        char block[4096];
        size_t n = std::fread(block, 1, sizeof block, f);
        // The byte-order mark is no part of the first line.
        size_t from = text.empty() && std::string(block, n).rfind(BYTE_ORDER_MARK, 0) == 0 ? 3 : 0;
        for (size_t i = from; i < n; ++i) {
            if (block[i] == '\n') {
                lineLength = 0;
                ++lines;
            } else if (++lineLength > MAX_LINE) {
                error = path + ":" + std::to_string(lines) + LINE_TOO_LONG;
                std::fclose(f);
                return false;
            }
        }
        if (text.size() + n > MAX_SCRIPT) {
            error = path + ": longer than 64 MiB";
            std::fclose(f);
            return false;
        }
        text.append(block, n);
        if (n < sizeof block) {
            int why = std::ferror(f) ? errno : 0;
            std::fclose(f);
            if (why) {
                error = path + ": cannot be read: " + std::strerror(why);
                return false;
            }
            break;
        }
    }
    if (!parseKeyScript(text, script, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

}  // namespace host
