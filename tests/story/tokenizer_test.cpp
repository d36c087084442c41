// Splitting a script line into its words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "story/story.h"
#include "story/storyformat.h"

namespace {

const std::string END(1, char(STORY_LINE_END));

// A line buffer as the reader fills it, with room behind it that must stay
// untouched.
struct Line {
    char buf[STORY_LINE_BUFFER + 16];
    explicit Line(const std::string& text) {
        std::memset(buf, 0, sizeof buf);
        std::memcpy(buf, text.data(), text.size() < STORY_LINE_MAX ? text.size() : STORY_LINE_MAX);
        std::memset(buf + STORY_LINE_BUFFER, '#', 16);
    }
};

std::string option(const std::string& text, uint8_t num) {
    Line src(text);
    char dest[STORY_LINE_BUFFER + 16];
    std::memset(dest, '#', sizeof dest);
    GetOption(src.buf, dest, num);
    EXPECT_EQ(std::string(dest + STORY_LINE_BUFFER, 16), std::string(16, '#')) << "written past the destination";
    EXPECT_EQ(std::string(src.buf + STORY_LINE_BUFFER, 16), std::string(16, '#'));
    return dest;
}

std::string command(const std::string& text) {
    Line src(text);
    uint8_t dest[STORY_LINE_BUFFER + 16];
    std::memset(dest, '#', sizeof dest);
    GetCommand(reinterpret_cast<uint8_t*>(src.buf), dest);
    EXPECT_EQ(dest[STORY_LINE_BUFFER], '#');
    return reinterpret_cast<char*>(dest);
}

}  // namespace

TEST(Tokenizer, WordsOfALine) {
    const std::string pi = "PI 10 20 ROOM.DAT 2 ROOM.PAL 0" + END;
    struct Case { std::string line; uint8_t num; std::string word; } cases[] = {
        {pi, 2, "10 "},
        {pi, 3, "20 "},
        {pi, 4, "ROOM.DAT "},
        {pi, 6, "ROOM.PAL "},
        {pi, 7, "0"},                      // the last word without the line-end byte
        {pi, 8, ""},                       // a word the line does not have
        {pi, 200, ""},
        {pi, 255, ""},
        {"VW  5" + END, 2, " "},           // two blanks: the word between is the blank
        {"VW  5" + END, 3, "5"},
        {"GT CHAP2 " + END, 3, ""},        // last blank right before the line-end byte
        {"GT CHAP2 ", 3, ""},              // a record without its line-end byte
        {"GT CHAP2", 3, ""},
        {"GT CHAP2", 2, "CHAP", },         // the last byte goes whatever it is
        {"GT X" + END, 2, "X"},
        {"GT " + END, 2, ""},
        {"", 2, ""},
        {" ", 2, ""},
        {"  ", 2, " "},
        {std::string(STORY_LINE_MAX - 1, ' ') + END, 80, ""},
        {std::string(STORY_LINE_MAX - 1, ' ') + END, 79, " "},
        {std::string(STORY_LINE_MAX, 'w'), 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(option(c.line, c.num), c.word) << '"' << c.line << "\" word " << int(c.num);
}

TEST(Tokenizer, CommandWord) {
    struct Case { std::string line; std::string word; } cases[] = {
        {"PM SONG.MID" + END, "PM"},
        {"CLS" + END, "CLS" + END},        // alone on its line it carries the line-end byte
        {" PS 1" + END, ""},
        {"", ""},
        {std::string(STORY_LINE_MAX, 'w'), std::string(STORY_LINE_MAX, 'w')},
        {"\x89\x41\xB7\xB1 1" + END, "\x89\x41\xB7\xB1"},
    };
    for (const Case& c : cases) EXPECT_EQ(command(c.line), c.word) << '"' << c.line << '"';
}

TEST(Tokenizer, DestinationIsClearedWhole) {
    Line src("PI 1 2 A" + END);
    char dest[STORY_LINE_BUFFER];
    std::memset(dest, 'x', sizeof dest);
    GetOption(src.buf, dest, 4);
    EXPECT_EQ(std::string(dest, sizeof dest), "A" + std::string(STORY_LINE_BUFFER - 1, '\0'));
    std::memset(dest, 'x', sizeof dest);
    GetCommand(reinterpret_cast<uint8_t*>(src.buf), reinterpret_cast<uint8_t*>(dest));
    EXPECT_EQ(std::string(dest, sizeof dest), "PI" + std::string(STORY_LINE_BUFFER - 2, '\0'));
}

TEST(Tokenizer, Unscrambling) {
    char buf[STORY_LINE_BUFFER] = {};
    std::string plain = "TS 3" + END;
    for (size_t i = 0; i < plain.size(); i++) buf[i] = char(StoryScramble(uint8_t(plain[i])));
    PassString(buf);
    EXPECT_EQ(std::string(buf), plain);

    // The text ends where the shift makes a zero; the rest stays as stored.
    char cut[STORY_LINE_BUFFER] = {};
    cut[0] = char(StoryScramble('A'));
    cut[1] = char(StoryScramble(0));
    cut[2] = char(StoryScramble('B'));
    PassString(cut);
    EXPECT_EQ(cut[0], 'A');
    EXPECT_EQ(cut[1], 0);
    EXPECT_EQ(uint8_t(cut[2]), StoryScramble('B'));
}

TEST(Tokenizer, NumbersAndNames) {
    Line src("PI -3 70000 LONGNAME.DAT 1 ABCDEFGHIJKLMN.PAL 0" + END);
    EXPECT_EQ(GetNumber(reinterpret_cast<uint8_t*>(src.buf), 2), -3);
    EXPECT_EQ(GetNumber(reinterpret_cast<uint8_t*>(src.buf), 3), 70000);
    EXPECT_EQ(GetNumber(reinterpret_cast<uint8_t*>(src.buf), 4), 0);   // no digits
    EXPECT_EQ(GetNumber(reinterpret_cast<uint8_t*>(src.buf), 9), 0);   // no such word

    char name[14];
    std::memset(name, 'x', sizeof name);
    GetFileName(reinterpret_cast<uint8_t*>(src.buf), name, sizeof name, 4);
    EXPECT_STREQ(name, "LONGNAME.DAT ");   // 13 bytes with its blank: fits
    GetFileName(reinterpret_cast<uint8_t*>(src.buf), name, sizeof name, 6);
    EXPECT_STREQ(name, "");                // does not fit: a file that cannot be opened
}

TEST(Tokenizer, SameLettersIgnoresTheCaseOfAsciiOnly) {
    auto same = [](const char* a, const char* b, size_t n) {
        return SameLetters(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b), n);
    };
    EXPECT_TRUE(same("Cls", "CLS", 3));
    EXPECT_TRUE(same("clsx", "CLS", 3));
    EXPECT_FALSE(same("CL", "CLS", 3));
    EXPECT_TRUE(same("anything", "else", 0));
    EXPECT_TRUE(same("pm", "PM", 81));
    EXPECT_FALSE(same("pmx", "PM", 81));
    EXPECT_FALSE(same("\xC1", "\xE1", 1));   // bytes of Johab codes are compared as they are
    EXPECT_FALSE(same("[", "{", 1));
}
