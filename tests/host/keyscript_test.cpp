// Reading key scripts.
#include "host/keyscript.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using host::KeyLine;
using host::KeyScript;

// Every line of a script, read back in order.
std::vector<KeyLine> linesOf(const KeyScript& script) {
    std::vector<KeyLine> lines;
    // The place belongs to the caller and a new one stands at the first line. The script is not
    // changed by reading, so the tests can call this again and again on the same one.
    KeyScript::Place place;
    KeyLine line;
    while (script.next(place, line)) lines.push_back(line);
    // Walking to the end must find as many lines as the script says it has.
    EXPECT_EQ(lines.size(), script.size());
    return lines;
}

TEST(KeyScript, NamesTextAndWhen) {
    KeyScript s;
    std::string error;
    ASSERT_TRUE(host::parseKeyScript("# logo\n"
                                     "Esc\n"
                                     "\n"
                                     "down DOWN Enter   # choose the third\n"
                                     "\"Hi!\\n\"\n"
                                     "+2.5 PadEnter\n"
                                     "@12 F1 F12\n"
                                     "~ Ctrl+C Alt+X 0x1C0D\n",
                                     s, error))
        << error;
    ASSERT_EQ(linesOf(s).size(), 6u);
    EXPECT_EQ(linesOf(s)[0].keys, (std::vector<uint16_t>{0x011B}));
    EXPECT_EQ(linesOf(s)[0].when, KeyLine::When::Wait);
    // A line without a time mark is typed at the next wait, with no delay.
    EXPECT_EQ(linesOf(s)[0].at, 0u);
    EXPECT_EQ(linesOf(s)[0].line, 2);
    // Names are found in any mix of upper and lower case, and the remark after them is dropped.
    EXPECT_EQ(linesOf(s)[1].keys, (std::vector<uint16_t>{0x50E0, 0x50E0, 0x1C0D}));
    EXPECT_EQ(linesOf(s)[1].line, 4);
    // Quoted text gives a key for each character; the \n written in it becomes Enter, the last
    // word here.
    EXPECT_EQ(linesOf(s)[2].keys, (std::vector<uint16_t>{0x2348, 0x1769, 0x0221, 0x1C0D}));
    EXPECT_EQ(linesOf(s)[3].when, KeyLine::When::Wait);
    // A + line is still a wait, with its delay in timer counts. Adding 0.5 before the cast rounds
    // to the nearest count: 2.5 s at 1193182 a second is 2982955.
    EXPECT_EQ(linesOf(s)[3].at, uint64_t(2.5 * pc::PIT_HZ + 0.5));
    EXPECT_EQ(linesOf(s)[3].keys, (std::vector<uint16_t>{0xE00D}));
    // An @ line is tied to the clock and not to a wait, so its value is a time and not a delay.
    EXPECT_EQ(linesOf(s)[4].when, KeyLine::When::Time);
    EXPECT_EQ(linesOf(s)[4].at, 12ull * pc::PIT_HZ);
    EXPECT_EQ(linesOf(s)[4].keys, (std::vector<uint16_t>{0x3B00, 0x8600}));
    EXPECT_EQ(linesOf(s)[5].when, KeyLine::When::Poll);
    // Ctrl with a letter gives a control character, 0x03 for C; Alt gives the scan code with a
    // zero low byte; a hexadecimal word is taken as it is.
    EXPECT_EQ(linesOf(s)[5].keys, (std::vector<uint16_t>{0x2E03, 0x2D00, 0x1C0D}));
}

// Lines are packed and come back as they went in, whatever their keys,
// times and line numbers.
TEST(KeyScript, LinesComeBackAsTheyWentIn) {
    using When = KeyLine::When;
    std::vector<uint16_t> many;
    // Both bytes go up by one each time, from 0x1E61 to 0x4588, so the forty keys all differ and a
    // mixed up order would show.
    for (int i = 0; i < 40; ++i) many.push_back(uint16_t(0x1E61 + i * 0x0101));
    // The values are chosen to strain the packing: the smallest and largest key words, a time with
    // all 64 bits set, times past 32 bits, a long row of keys, and line numbers that go up by one
    // or leap by nearly two thousand million.
    const std::vector<KeyLine> lines = {
        {When::Wait, 0, {0x1E61}, 1},
        {When::Wait, 0, {0x011B, 0x1C0D, 0x3920, 0x0F09}, 2},
        {When::Poll, 0, {0x0061, 0xE00D, 0x1E00, 0x0000, 0xFFFF}, 7},         // low bytes that are characters
        {When::Time, 12ull * 1193182, {0x3B00}, 8},
        {When::Wait, 10000000ull * 1193182, many, 100000},
        {When::Wait, 1, {0x1C0D}, 100001},
        {When::Time, ~0ull, {0x48E0, 0x50E0, 0x4800}, 2000000000},
    };
    KeyScript s;
    // Lines are added directly, without the parser, so the test does not depend on how they would
    // be written as text.
    for (const KeyLine& l : lines) s.add(l);
    std::vector<KeyLine> back = linesOf(s);
    ASSERT_EQ(back.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].when, lines[i].when);
        EXPECT_EQ(back[i].at, lines[i].at);
        EXPECT_EQ(back[i].keys, lines[i].keys);
        EXPECT_EQ(back[i].line, lines[i].line);
    }
    // A cleared script has neither a count nor anything left to walk over.
    s.clear();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(linesOf(s).empty());
}

// A script of tens of millions of short lines is held in about the room of
// its text, not in a block of memory for each line.
TEST(KeyScript, APackedScriptTakesNoMoreThanItsText) {
    // In each case the text gives exactly one line with keys, even where it spans two lines, so
    // the count below is the same for all.
    struct Case { const char* name; std::string line; } cases[] = {
        {"one letter", "a\n"},          {"a named key", "Esc\n"},   {"a short name", "Up\n"},
        {"several keys", "Up Up Up\n"}, {"text", "\"abc\"\n"},    {"at a poll", "~ a\n"},
        {"timed", "+1 a\n"},            {"at a time", "@12.5 Esc\n"}, {"with blank lines", "a\n\n"},
        {"with remarks", "a # b\n#\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < 100000; ++i) text += c.line;
        KeyScript s;
        std::string error;
        ASSERT_TRUE(host::parseKeyScript(text, s, error)) << error;
        EXPECT_EQ(s.size(), 100000u);
        // The bound is one and a half times the text. For "a\n" that is 200000 bytes of text and
        // at most 300000 packed, three bytes a line, which leaves no room for a separate
        // allocation for each.
        EXPECT_LE(s.bytes(), text.size() * 3 / 2);
    }
}

TEST(KeyScript, KeyWordsOfTheNamedKeys) {
    struct Case {
        const char* name;
        uint16_t word;
    };
    // Up and PadUp have the same scan code, 0x48; the low byte 0xE0 marks the separate arrow key
    // and 0 the one on the number pad.
    for (Case c : {Case{"Enter", 0x1C0D}, Case{"Esc", 0x011B}, Case{"Backspace", 0x0E08}, Case{"Tab", 0x0F09},
                   Case{"F1", 0x3B00}, Case{"F10", 0x4400}, Case{"Up", 0x48E0}, Case{"PadUp", 0x4800},
                   Case{"PadDown", 0x5000}, Case{"Space", 0x3920}, Case{"pgdn", 0x51E0}}) {
        // Set back for each name, so that the word of the name before cannot pass for this one.
        uint16_t w = 0;
        EXPECT_TRUE(host::keyWordOf(c.name, w)) << c.name;
        EXPECT_EQ(w, c.word) << c.name;
    }
    uint16_t w;
    EXPECT_TRUE(host::keyWordOfChar('a', w));
    EXPECT_EQ(w, 0x1E61);
    EXPECT_TRUE(host::keyWordOfChar('?', w));
    // '?' has the scan code of the key it is on, 0x35, with the shifted character in the low byte.
    EXPECT_EQ(w, 0x353F);
    // A byte above 0x7F is not a character that can be typed.
    EXPECT_FALSE(host::keyWordOfChar('\x80', w));
    // Among the names refused are function keys outside 1 to 12, Ctrl with a digit, a name with a
    // letter too many, and hexadecimal without digits or with more than the four that fit a word.
    for (const char* bad : {"F0", "F13", "Ctrl+1", "Enterr", "0x", "0x12345", ""}) EXPECT_FALSE(host::keyWordOf(bad, w)) << bad;
}

TEST(KeyScript, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"Enter\n\nEsc Foo\n", "3: unknown key name 'Foo'"},
                   Case{"\"open\n", "1: text without its closing quote"},
                   Case{"Enter\n+x Enter\n", "2: bad time '+x' (seconds, such as 2.5)"},
                   Case{"@-1 Esc\n", "1: bad time '@-1' (seconds, such as 2.5)"},
                   Case{"+3\n", "1: a time but no keys"},
                   Case{"~\n", "1: a time but no keys"}}) {
        KeyScript s;
        std::string error;
        EXPECT_FALSE(host::parseKeyScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(KeyScript, AByteOrderMarkAtTheStartIsSkipped) {
    KeyScript s;
    std::string error;
    // The literal is split after the mark because a \x escape takes in all the hexadecimal digits
    // that follow: joined up, the E of "Enter" would become part of the last byte.
    ASSERT_TRUE(host::parseKeyScript("\xEF\xBB\xBF" "Enter\nEsc\n", s, error)) << error;
    ASSERT_EQ(linesOf(s).size(), 2u);
    EXPECT_EQ(linesOf(s)[0].keys, (std::vector<uint16_t>{0x1C0D}));
    // The mark does not shift the numbering.
    EXPECT_EQ(linesOf(s)[0].line, 1);
    EXPECT_EQ(linesOf(s)[1].line, 2);
    // The same script is used again; the parser replaces what it held, so one line is found below
    // and not three.
    ASSERT_TRUE(host::parseKeyScript("\xEF\xBB\xBF" "# a remark\n~ Esc\n", s, error)) << error;
    EXPECT_EQ(linesOf(s).size(), 1u);
    // Anywhere else it is no key.
    EXPECT_FALSE(host::parseKeyScript("Enter\n\xEF\xBB\xBF" "Esc\n", s, error));
    // The mark is quoted as part of the unknown name, byte for byte.
    EXPECT_EQ(error, "2: unknown key name '\xEF\xBB\xBF" "Esc'");
}

TEST(KeyScript, LinesOver64KiBAreRefused) {
    // "Enter" and 65531 spaces make exactly 65536 bytes, the longest line allowed; the newline is
    // not counted.
    std::string fits = "Enter" + std::string(65536 - 5, ' ');
    KeyScript s;
    std::string error;
    EXPECT_TRUE(host::parseKeyScript("Esc\n" + fits + "\n", s, error)) << error;
    EXPECT_EQ(linesOf(s).size(), 2u);
    // One space more makes 65537 bytes, and the whole script is refused although the spaces mean
    // nothing.
    EXPECT_FALSE(host::parseKeyScript("Esc\n" + fits + " \nEsc\n", s, error));
    EXPECT_EQ(error, "2: a line longer than 64 KiB");
}

// A file for the loader, taken away at the end of the test.
struct ScratchFile {
    // Kept for the destructor, and read by the tests to build the messages they expect.
    std::filesystem::path path;
    // The process id, the test's name and the given word together keep files apart when several
    // tests or runs use the same folder.
    ScratchFile(const char* what, const std::string& text) {
        path = std::filesystem::temp_directory_path() /
               ("keyscript-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what);
        // Binary, so that the bytes are written as given and the lengths tested are exact. The
        // stream closes at the end of the statement, before the loader opens the file.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~ScratchFile() { std::filesystem::remove(path); }
};

TEST(KeyScript, LoadingIsBounded) {
    KeyScript s;
    std::string error;
    // Endless: reading stops at the first line that is too long.
    EXPECT_FALSE(host::loadKeyScript("/dev/zero", s, error));
    // The loader puts the path before the parser's "line: reason".
    EXPECT_EQ(error, "/dev/zero:1: a line longer than 64 KiB");
    // The line is at its limit of 65536 bytes without the mark, so the three bytes of the mark
    // must not count.
    ScratchFile fits("fits", "\xEF\xBB\xBF" "Enter" + std::string(65536 - 5, ' ') + "\n");
    EXPECT_TRUE(host::loadKeyScript(fits.path, s, error)) << error;
    ScratchFile longLine("long", "Enter\n\xEF\xBB\xBF\n" + std::string(65537, 'x') + "\n");
    EXPECT_FALSE(host::loadKeyScript(longLine.path, s, error));
    EXPECT_EQ(error, longLine.path.string() + ":3: a line longer than 64 KiB");
    // Lines that each fit, but too many of them.
    ScratchFile big("big", std::string(64u << 20, '\n') + "Enter\n");
    // 67108864 newlines and the six bytes of the last line make six more than 64 MiB.
    EXPECT_FALSE(host::loadKeyScript(big.path, s, error));
    // This is about the file as a whole, so there is no line number.
    EXPECT_EQ(error, big.path.string() + ": longer than 64 MiB");
    // Too long is said before a wrong line that comes first.
    ScratchFile wrongThenLong("wronglong", "Enter\nFoo\n" + std::string(65537, 'x') + "\n");
    EXPECT_FALSE(host::loadKeyScript(wrongThenLong.path, s, error));
    EXPECT_EQ(error, wrongThenLong.path.string() + ":3: a line longer than 64 KiB");
    // The last line has no newline and must be read and checked all the same.
    ScratchFile wrong("wrong", "Enter\nFoo");
    EXPECT_FALSE(host::loadKeyScript(wrong.path, s, error));
    EXPECT_EQ(error, wrong.path.string() + ":2: unknown key name 'Foo'");
    // A mark and then 64 MiB is not too long.
    ScratchFile marked("marked", "\xEF\xBB\xBF" + std::string((64u << 20) - 6, '\n') + "Enter\n");
    // After the mark there are 67108858 newlines and six bytes, exactly 64 MiB: the limit itself
    // is allowed and the mark is not counted.
    EXPECT_TRUE(host::loadKeyScript(marked.path, s, error)) << error;
    EXPECT_EQ(linesOf(s).size(), 1u);
}

TEST(KeyScript, LoadsFromAPipe) {
    KeyScript s;
    std::string error;
    // The backslashes are doubled so that the shell's printf gets them; its octal 357 273 277 are
    // the bytes EF BB BF of the mark.
    FILE* pipe = popen("printf '\\357\\273\\277Enter\\nEsc\\n'", "r");
    ASSERT_NE(pipe, nullptr);
    // A pipe has no size to ask for and cannot be rewound, so the loader must find the mark and
    // the limits while reading. The pipe stays open until the load is done, as the path goes
    // through its descriptor.
    EXPECT_TRUE(host::loadKeyScript("/dev/fd/" + std::to_string(fileno(pipe)), s, error)) << error;
    pclose(pipe);
    ASSERT_EQ(linesOf(s).size(), 2u);
    EXPECT_EQ(linesOf(s)[1].keys, (std::vector<uint16_t>{0x011B}));
    // An endless one is read up to the limit and no further.
    pipe = popen("yes Enter", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_FALSE(host::loadKeyScript("/dev/fd/" + std::to_string(fileno(pipe)), s, error));
    // pclose waits for the command. "yes" stops only when it writes to a pipe with no reader left,
    // so this returns only if the loader has closed its own end.
    pclose(pipe);
    // The path has a descriptor number in it that differs from run to run, so only the reason is
    // looked for.
    EXPECT_NE(error.find(": longer than 64 MiB"), std::string::npos) << error;
}

TEST(KeyScript, MissingFile) {
    KeyScript s;
    std::string error;
    EXPECT_FALSE(host::loadKeyScript("/nonexistent/keys.txt", s, error));
    // No line was read, so the system's reason follows the path directly.
    EXPECT_EQ(error, "/nonexistent/keys.txt: cannot be read: No such file or directory");
}

}  // namespace
