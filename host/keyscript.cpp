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
#include <new>
#include <string_view>

namespace host {

namespace {

// Bounds that no script written by hand comes near; a file without end
// (a device, a pipe that never closes) is refused when it passes them.
constexpr size_t MAX_LINE = 64u << 10;
constexpr size_t MAX_SCRIPT = 64u << 20;
const char LINE_TOO_LONG[] = ": a line longer than 64 KiB";
// The UTF-8 byte-order mark that some editors put at the start of a text.
const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// Turns script text into KeyLine records holding key words, each a scan code in the high byte and
// a character in the low one. loadKeyScript reads a whole file and passes it to parseKeyScript,
// which cuts each line with splitWords, takes an optional time from the first word and looks up
// the rest. Names go through keyWordOf, quoted text through keyWordOfChar one character at a time.
// Error texts grow on the way out: parseKeyScript puts the line number in front, and loadKeyScript
// the path.
struct Named {
    const char* name;
    uint16_t word;
};

// Names must be in lower case here, since keyWordOf lowers the name it looks up. The separate
// cursor keys carry 0xE0 in the low byte and their pad twins 0: up is 0x48E0, padup 0x4800. F1 to
// F10 are worked out in keyWordOf; F11 and F12 are listed because their codes do not continue that
// run.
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
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parseSeconds(const std::string& text, uint64_t& counts) {
    if (text.empty()) return false;
    char* end = nullptr;
    double s = std::strtod(text.c_str(), &end);
    // Written as !(s >= 0) so that NaN, which strtod accepts, is refused along with negative
    // numbers. The upper limit also keeps infinity away from llround.
    if (*end != 0 || !(s >= 0) || s > 1e7) return false;
    counts = uint64_t(std::llround(s * pc::PIT_HZ));
    return true;
}

// Splits a line into words; a quoted text is one word that keeps its quotes.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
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
        words.emplace_back(line.substr(start, i - start));
    }
    return true;
}


// A packed line: a head byte, then what it says follows.
//   bits 0-1   When
//   bit 2      a time follows (the line's `at` is not 0)
//   bit 3      the number of lines passed over follows (blank lines,
//              remarks), when it is not 0
//   bits 4-7   the count of keys, 1 to 15; 0: the count follows
// Numbers follow as 7 bits a byte, low bits first, the top bit set on every
// byte but the last. A key that a character types (a, Enter, Space) is that
// character's byte; any other key is a 0 byte and its word, low byte first.
constexpr uint8_t HAS_TIME = 1 << 2;
constexpr uint8_t HAS_GAP = 1 << 3;
constexpr int COUNT_SHIFT = 4;
constexpr size_t COUNT_IN_HEAD = 15;

void putNumber(std::vector<uint8_t>& code, uint64_t n) {
    while (n >= 0x80) {
        code.push_back(uint8_t(n | 0x80));
        n >>= 7;
    }
    code.push_back(uint8_t(n));
}

uint64_t takeNumber(const std::vector<uint8_t>& code, size_t& at) {
    uint64_t n = 0;
    for (int shift = 0; at < code.size() && shift < 64; shift += 7) {
        uint8_t b = code[at++];
        n |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return n;
}

// The character whose key is `word`, or 0.
uint8_t typedBy(uint16_t word) {
    uint8_t c = uint8_t(word);
    uint16_t typed;
    return c != 0 && c < 0x80 && keyWordOfChar(char(c), typed) && typed == word ? c : 0;
}

}  // namespace

bool keyWordOfChar(char c, uint16_t& word) {
    static const char* const plain = "1234567890-=";
    static const char* const shifted = "!@#$%^&*()_+";
    unsigned char u = static_cast<unsigned char>(c);
    if (std::islower(u)) {
        // Both cases share a scan code and differ in the low byte: a is 0x1E61, A is 0x1E41.
        word = uint16_t(letterScan[u - 'a'] << 8 | u);
        return true;
    }
    if (std::isupper(u)) {
        word = uint16_t(letterScan[u - 'A'] << 8 | u);
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (c == plain[i] || c == shifted[i]) {
            // The top row has consecutive scan codes from 0x02, so the index gives the code: '1'
            // is 0x0231, '!' is 0x0221 and '=', at index 11, is 0x0D3D.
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
    // Comes before the lowering, so that "A" keeps its capital.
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
        // Comparing with the number written out again refuses what atoi lets pass, such as "f01"
        // or "f1x".
        if (f >= 1 && f <= 10 && n.substr(1) == std::to_string(f)) {
            // F1 gives 0x3B00 and F10 gives 0x4400; the character byte is 0.
            word = uint16_t((0x3A + f) << 8);
            return true;
        }
    }
    if (n.size() == 6 && (n.rfind("ctrl+", 0) == 0) && std::islower(static_cast<unsigned char>(n[5]))) {
        // The low byte is the letter's place in the alphabet: ctrl+c gives 0x2E03.
        word = uint16_t(letterScan[n[5] - 'a'] << 8 | (n[5] - 'a' + 1));
        return true;
    }
    if (n.size() == 5 && (n.rfind("alt+", 0) == 0) && std::islower(static_cast<unsigned char>(n[4]))) {
        // The scan code alone, with character 0: alt+a gives 0x1E00.
        word = uint16_t(letterScan[n[4] - 'a'] << 8);
        return true;
    }
    // At most four digits after 0x, so the value fits the 16-bit word.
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

void KeyScript::clear() {
    code_.clear();
    code_.shrink_to_fit();
    count_ = 0;
    lastLine_ = 0;
}

void KeyScript::add(const KeyLine& line) {
    int number = line.line > lastLine_ ? line.line : lastLine_ + 1;
    uint64_t gap = uint64_t(number - lastLine_ - 1);
    size_t count = line.keys.size();
    uint8_t head = uint8_t(line.when) & 3;
    if (line.at != 0) head |= HAS_TIME;
    if (gap != 0) head |= HAS_GAP;
    if (count >= 1 && count <= COUNT_IN_HEAD) head |= uint8_t(count << COUNT_SHIFT);
    code_.push_back(head);
    if (gap != 0) putNumber(code_, gap);
    if (line.at != 0) putNumber(code_, line.at);
    if (count < 1 || count > COUNT_IN_HEAD) putNumber(code_, count);
    for (uint16_t word : line.keys) {
        if (uint8_t c = typedBy(word)) {
            code_.push_back(c);
        } else {
            code_.push_back(0);
            code_.push_back(uint8_t(word));
            code_.push_back(uint8_t(word >> 8));
        }
    }
    lastLine_ = number;
    ++count_;
}

bool KeyScript::next(Place& place, KeyLine& line) const {
    size_t at = place.offset;
    if (at >= code_.size()) return false;
    uint8_t head = code_[at++];
    line.when = KeyLine::When(head & 3);
    uint64_t gap = head & HAS_GAP ? takeNumber(code_, at) : 0;
    line.line = place.line + 1 + int(gap);
    line.at = head & HAS_TIME ? takeNumber(code_, at) : 0;
    size_t count = head >> COUNT_SHIFT;
    if (count == 0) count = size_t(takeNumber(code_, at));
    line.keys.clear();
    for (size_t i = 0; i < count && at < code_.size(); ++i) {
        uint8_t c = code_[at++];
        uint16_t word = 0;
        if (c != 0) {
            keyWordOfChar(char(c), word);
        } else if (at + 2 <= code_.size()) {
            word = uint16_t(code_[at] | code_[at + 1] << 8);
            at += 2;
        }
        line.keys.push_back(word);
    }
    place.offset = at;
    place.line = line.line;
    return true;
}

namespace {

// Reads a script line by line as its text comes, packing each line at once:
// the text itself is not kept. A line that is too long ends the reading; a
// line that is wrong ends the packing, but the lines after it are still
// measured, so that a reader of a file can say first that it is too long.
class ScriptReader {
public:
    explicit ScriptReader(KeyScript& script) : script_(script) { script_.clear(); }

    // False once a line is too long.
    bool feed(const char* p, size_t n) {
        while (n > 0 && tooLong_.empty()) {
            const char* end = static_cast<const char*>(std::memchr(p, '\n', n));
            size_t take = end ? size_t(end - p) : n;
            line_.append(p, take);
            if (line_.size() > MAX_LINE && (line_.size() > MAX_LINE + 3 || !bomFirst())) {
                tooLong_ = std::to_string(number_) + LINE_TOO_LONG;
                break;
            }
            if (!end) break;
            endLine();
            p += take + 1;
            n -= take + 1;
        }
        return tooLong_.empty();
    }

    // The last line, when it has no line end.
    void finish() {
        if (tooLong_.empty() && !line_.empty()) endLine();
    }

    const std::string& tooLong() const { return tooLong_; }
    const std::string& wrong() const { return wrong_; }

private:
    bool bomFirst() const { return number_ == 1 && line_.compare(0, 3, BYTE_ORDER_MARK) == 0; }

    void endLine() {
        if (bomFirst()) line_.erase(0, 3);
        if (wrong_.empty()) {
            std::string why;
            if (!parseLine(line_, number_, why)) wrong_ = std::to_string(number_) + ": " + why;
        }
        line_.clear();
        ++number_;
    }

    bool parseLine(std::string_view line, int number, std::string& error) {
        std::vector<std::string> words;
        if (!splitWords(line, words, error)) return false;
        if (words.empty()) return true;
        KeyLine& k = building_;
        k.when = KeyLine::When::Wait;
        k.at = 0;
        k.keys.clear();
        k.line = number;
        size_t first = 0;
        const std::string& w0 = words[0];
        if (w0 == "~") {
            k.when = KeyLine::When::Poll;
            first = 1;
        } else if (w0[0] == '+' || w0[0] == '@') {
            k.when = w0[0] == '+' ? KeyLine::When::Wait : KeyLine::When::Time;
            if (!parseSeconds(w0.substr(1), k.at)) {
                error = "bad time '" + w0 + "' (seconds, such as 2.5)";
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
                        error = "no key types the character code " + std::to_string(static_cast<unsigned char>(w[j]));
                        return false;
                    }
                    k.keys.push_back(word);
                }
                continue;
            }
            uint16_t word;
            if (!keyWordOf(w, word)) {
                error = "unknown key name '" + w + "'";
                return false;
            }
            k.keys.push_back(word);
        }
        if (k.keys.empty()) {
            error = "a time but no keys";
            return false;
        }
        script_.add(k);
        return true;
    }

    KeyScript& script_;
    KeyLine building_;
    std::string line_;
    int number_ = 1;
    std::string tooLong_, wrong_;
};

}  // namespace

bool parseKeyScript(const std::string& text, KeyScript& script, std::string& error) {
    ScriptReader reader(script);
    reader.feed(text.data(), text.size());
    reader.finish();
    // A wrong line comes before any that is too long: the reading stops at
    // a line that is too long.
    error = !reader.wrong().empty() ? reader.wrong() : reader.tooLong();
    return error.empty();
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
    error.clear();
    try {
        ScriptReader reader(script);
        size_t total = 0;
        for (;;) {
            char block[4096];
            size_t n = std::fread(block, 1, sizeof block, f);
            if (!reader.feed(block, n)) {
                error = path + ":" + reader.tooLong();
                break;
            }
            // The byte-order mark is no part of the script.
            bool mark = total == 0 && n >= 3 && std::memcmp(block, BYTE_ORDER_MARK, 3) == 0;
            total += mark ? n - 3 : n;
            if (total > MAX_SCRIPT) {
                error = path + ": longer than 64 MiB";
                break;
            }
            if (n < sizeof block) {
                if (std::ferror(f)) {
                    error = path + ": cannot be read: " + std::strerror(errno);
                    break;
                }
                reader.finish();
                if (!reader.wrong().empty()) error = path + ":" + reader.wrong();
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        error = path + ": too large to be held in memory";
    }
    std::fclose(f);
    if (!error.empty()) script.clear();
    return error.empty();
}

}  // namespace host
