// The story writer: scripts to story files and back.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "story/storyformat.h"
#include "tools/storywriter/storywriter.h"
#include "tools/limitedrun.h"
#include "testfiles.h"

using namespace storywriter;

namespace {

std::string johab(const char* utf8) {
    std::string out, why;
    EXPECT_TRUE(utf8ToJohab(utf8, out, why)) << why;
    return out;
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

}  // namespace

TEST(StoryWriter, FileIsHeaderThenScrambledRecords) {
    Written w = writeLines({"PM A.MID", ""});
    ASSERT_TRUE(w.problems.empty());
    // The header is spelled out here rather than taken from storyHeader(), so that a slip in that
    // function cannot hide itself. The 25 bytes of text and the two after them make 27.
    std::string expect(" Kib Soft  Game Data File", 25);
    expect += '\0';
    expect += '\x1A';
    // A record starts with its length, which is not shifted. PM A.MID is 8 bytes and the line end
    // makes 9; the empty line further down has length 1 and holds the line end alone.
    expect += char(9);
    for (char c : std::string("PM A.MID") + char(STORY_LINE_END)) expect += char(uint8_t(c) + STORY_SHIFT);
    expect += char(1);
    expect += char(uint8_t(STORY_LINE_END + STORY_SHIFT));
    EXPECT_EQ(w.story, expect);
}

TEST(StoryWriter, EveryStorableByteComesBackUnchanged) {
    // All byte values that may stand in a line, spread over full records.
    std::string all;
    // This leaves 254 values: 1 to 255 without the one that cannot be stored. Cut into pieces of
    // 79 bytes, they fill three lines and leave 17 bytes for a fourth.
    for (int b = 1; b <= 255; b++)
        if (b != STORY_UNSTORABLE) all += char(b);
    std::vector<std::string> lines;
    for (size_t i = 0; i < all.size(); i += STORY_LINE_MAX - 1) lines.push_back(all.substr(i, STORY_LINE_MAX - 1));
    Written w = writeLines(lines);
    ASSERT_TRUE(w.problems.empty());
    Records r = readRecords(w.story);
    EXPECT_TRUE(r.problems.empty());
    ASSERT_EQ(r.lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(r.lines[i], lines[i] + char(STORY_LINE_END));
    // No stored byte is zero, so the player's reader never cuts a line short.
    EXPECT_EQ(w.story.find('\0', STORY_HEADER_SIZE), std::string::npos);
}

TEST(StoryWriter, RefusesBytesThatCannotBeStored) {
    // The length 3 is given because a string made from the plain literal would stop at the zero
    // byte.
    struct Case { std::string line; const char* what; } cases[] = {
        {std::string("A\0B", 3), "0x00"},
        {std::string("A") + char(STORY_UNSTORABLE), "0x80"},
    };
    for (const Case& c : cases) {
        // The bad line stands between two good ones, so its number shows that lines count from 1.
        // One bad line is enough to leave the story empty: no part of a story is returned.
        Written w = writeLines({"FI", c.line, "FO"});
        ASSERT_EQ(w.problems.size(), 1u);
        EXPECT_EQ(w.problems[0].line, 2);
        EXPECT_NE(w.problems[0].text.find(c.what), std::string::npos) << w.problems[0].text;
        EXPECT_TRUE(w.story.empty());
    }
}

TEST(StoryWriter, LineLongerThanARecordIsAnErrorWithItsLineNumber) {
    // The line end takes the last place in a record: 79 bytes and the line end make the 80 of
    // STORY_LINE_MAX.
    std::string fits(STORY_LINE_MAX - 1, 'x');
    std::string over(STORY_LINE_MAX, 'x');
    EXPECT_TRUE(writeLines({fits}).problems.empty());
    // Two bad lines with a good one between them: checking goes on after the first, so a single
    // run names both.
    Written w = writeLines({fits, over, fits, over + "y"});
    ASSERT_EQ(w.problems.size(), 2u);
    EXPECT_EQ(w.problems[0].line, 2);
    EXPECT_EQ(w.problems[1].line, 4);
    EXPECT_TRUE(w.story.empty());

    // Counted in Johab bytes: 39 syllables and one letter fit, 40 syllables do not.
    std::string syllables39;
    // A syllable is 3 bytes in UTF-8 and 2 in Johab. The line that fits is 39 * 2 + 1 = 79 bytes
    // in Johab, though 118 in UTF-8, so the length can only be checked after the conversion.
    for (int i = 0; i < 39; i++) syllables39 += "한";
    EXPECT_TRUE(writeScript(syllables39 + "a\n").problems.empty());
    Written k = writeScript("CLS\n" + syllables39 + "한\n");
    ASSERT_EQ(k.problems.size(), 1u);
    EXPECT_EQ(k.problems[0].line, 2);
}

TEST(StoryWriter, TextWithoutJohabCodeIsAnErrorWithItsLineNumber) {
    const char* bad[] = {"TS 1\nsmile \xF0\x9F\x98\x80\n", "TS 1\n\xE0\xB8\x81\n", "TS 1\nbroken \xC3\n",
                         "TS 1\n\xED\xA0\x80\n"};
    for (const char* script : bad) {
        Written w = writeScript(script);
        ASSERT_EQ(w.problems.size(), 1u) << script;
        EXPECT_EQ(w.problems[0].line, 2);
        EXPECT_TRUE(w.story.empty());
    }
}

// A space or other ASCII character takes one byte and a syllable two: the first entry has 5 spaces
// and 4 syllables, which make the 13 bytes listed.
TEST(StoryWriter, KoreanTextBecomesJohab) {
    // The entries of the Esc menu, as the player carries them.
    EXPECT_EQ(johab(" 게임  저  장"), bytes({0x20, 0x89, 0x41, 0xB7, 0xB1, 0x20, 0x20, 0xB8, 0xE1, 0x20, 0x20, 0xB8, 0x77}));
    EXPECT_EQ(johab(" 게임  마치기"), bytes({0x20, 0x89, 0x41, 0xB7, 0xB1, 0x20, 0x20, 0xA0, 0x61, 0xC3, 0xA1, 0x8B, 0xA1}));
    // ASCII stays as it is, the backslash of a DOS path included.
    EXPECT_EQ(johab("PI 0 0 PIC\\A.DAT 1 NONE 0"), "PI 0 0 PIC\\A.DAT 1 NONE 0");
}

TEST(StoryWriter, EveryHangulSyllableIsTwoBytesAndComesBack) {
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; cp++) {
        // UTF-8 made by hand: every code point in this range takes three bytes, U+AC00 for example
        // EA B0 80. The zero at the end makes the array a C string.
        char u[4] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)), 0};
        std::string j, back, why;
        ASSERT_TRUE(utf8ToJohab(u, j, why)) << why;
        ASSERT_EQ(j.size(), 2u);
        for (unsigned char c : j) {
            // From 0x41 up a byte cannot be a space, a digit or a $, so a search for those in a
            // Johab line does not hit half of a syllable. Letters are not ruled out: the second
            // byte of 게 is 0x41, the code of A.
            ASSERT_GE(c, 0x41);
            ASSERT_NE(c, STORY_UNSTORABLE);
        }
        ASSERT_TRUE(johabToUtf8(j, back, why)) << why;
        ASSERT_EQ(back, u);
    }
}

TEST(StoryWriter, ScriptLinesAndLineEnds) {
    // A line end closes a line and does not open another, so CLS with and without one gives one
    // record, and the empty script gives none. Empty lines keep their records. A CR before the LF
    // and a byte order mark at the start are dropped.
    struct Case { const char* script; std::vector<std::string> lines; } cases[] = {
        {"", {}},
        {"CLS", {"CLS"}},
        {"CLS\n", {"CLS"}},
        {"CLS\r\nFI\r\n", {"CLS", "FI"}},
        {"\n\nEND\n", {"", "", "END"}},
        {"\xEF\xBB\xBFTS 1\n", {"TS 1"}},
    };
    for (const Case& c : cases) {
        Written w = writeScript(c.script);
        ASSERT_TRUE(w.problems.empty()) << c.script;
        Records r = readRecords(w.story);
        ASSERT_EQ(r.lines.size(), c.lines.size()) << c.script;
        for (size_t i = 0; i < c.lines.size(); i++) EXPECT_EQ(r.lines[i], c.lines[i] + char(STORY_LINE_END));
    }
}

TEST(StoryWriter, ScriptComesBackFromTheStory) {
    // The text can come back unchanged because it ends in a plain newline and has no CR and no
    // byte order mark: the records do not keep those differences.
    const char* script = "PS 2\n안녕하세요, 길동 씨.\n\n$1한글 English 123 \\ ~\nEND\n";
    Written w = writeScript(script);
    ASSERT_TRUE(w.problems.empty());
    Read r = readScript(w.story);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.text, script);
}

TEST(StoryWriter, ReadingNamesWhatThePlayerWouldReadDifferently) {
    std::string end(1, char(STORY_LINE_END));
    // The records are put together with storyRecord because writeLines does not make such ones. 81
    // letters and the line end are 82 bytes where the player reads 80. substr(0, 2) keeps the
    // length byte and one byte after it. In the last case 0xB0 opens a two-byte character, and the
    // line end stands where its second byte should be.
    struct Case { std::string records; int line; const char* what; } cases[] = {
        {storyRecord("CLS" + end) + storyRecord(std::string(81, 'x') + end), 2, "player reads 80"},
        {storyRecord(std::string("A\0B", 3) + end), 1, "end of the line"},
        {storyRecord("CLS"), 1, "line-end"},
        {storyRecord("FI" + end) + storyRecord("FO" + end).substr(0, 2), 2, "cut short"},
        {storyRecord(bytes({0x41, 0x80, 0x41}) + end), 1, "no Johab code"},
        {storyRecord(bytes({0x41, 0xB0}) + end), 1, "cut off"},
    };
    for (const Case& c : cases) {
        Read r = readScript(storyHeader() + c.records);
        ASSERT_FALSE(r.problems.empty()) << c.what;
        EXPECT_EQ(r.problems[0].line, c.line) << c.what;
        EXPECT_NE(r.problems[0].text.find(c.what), std::string::npos) << r.problems[0].text;
        EXPECT_TRUE(r.text.empty());
    }
    Read noHeader = readScript("not a story file at all, but long enough");
    ASSERT_FALSE(noHeader.problems.empty());
    EXPECT_EQ(noHeader.problems[0].line, 0);
    EXPECT_FALSE(readScript("short").problems.empty());
}

TEST(StoryWriter, CommandLineWritesAndReads) {
    // The tool is built beside this test program, in the build folder.
    const char* bin = std::getenv("GAME_BINARY_DIR");
    // Without the variable the tool is looked for from the folder of the running test program, to
    // which /proc/self/exe is a link.
    std::filesystem::path build = bin ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::filesystem::path tool = build / "tools/storywriter/storywriter";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    auto dir = std::filesystem::temp_directory_path() / ("storywriter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto put = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    auto get = [&](const char* name) { return fileText(dir / name); };
    auto run = [&](const std::string& args) {
        std::string cmd = tool.string() + " " + args + " 2>" + (dir / "err").string();
        int status = std::system(cmd.c_str());
        // No call below expects -1, so a shell ended by a signal cannot pass for a normal exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string script = "TS 1\n게임을 시작합니다.\nEND\n";
    put("in.txt", script);
    // The first argument is neither write nor read. Exit code 2 is for a wrong call, 1 for a file
    // that could not be handled, 0 for success.
    EXPECT_EQ(run((dir / "in.txt").string() + " x"), 2);  // no mode
    EXPECT_EQ(run("write " + (dir / "in.txt").string() + " " + (dir / "S.KIB").string()), 0);
    EXPECT_EQ(get("S.KIB"), writeScript(script).story);
    EXPECT_EQ(run("read " + (dir / "S.KIB").string() + " " + (dir / "out.txt").string()), 0);
    EXPECT_EQ(get("out.txt"), script);

    // 90 letters are more than the 79 that fit. The message has to carry the file and the line,
    // and the failed run must not make an output file.
    put("bad.txt", "CLS\n" + std::string(90, 'x') + "\n");
    EXPECT_EQ(run("write " + (dir / "bad.txt").string() + " " + (dir / "B.KIB").string()), 1);
    EXPECT_NE(get("err").find("bad.txt:2:"), std::string::npos) << get("err");
    EXPECT_FALSE(std::filesystem::exists(dir / "B.KIB"));
    std::filesystem::remove_all(dir);
}

TEST(StoryWriter, CommandLineFaultsNameTheFileAndExitWithOne) {
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    std::filesystem::path tool = std::filesystem::path(bin) / "tools/storywriter/storywriter";
    auto dir = std::filesystem::temp_directory_path() / ("storywriter-faults-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    std::ofstream(dir / "in.txt", std::ios::binary) << "CLS\nEND\n";
    std::ofstream(dir / "S.KIB", std::ios::binary) << writeScript("CLS\nEND\n").story;
    const std::string d = dir.string(), folder = d + "/folder";
    // The member named is the path the message has to give: the input in the first four cases, the
    // output in the other five. /dev/full can be opened but reports a full disk on writing, so it
    // tests the write itself rather than the open.
    struct Case {
        std::string args, named;
    } cases[] = {
        {"read " + folder + " " + d + "/out.txt", folder},
        {"write " + folder + " " + d + "/out.KIB", folder},
        {"read " + d + "/missing.KIB " + d + "/out.txt", d + "/missing.KIB"},
        {"write " + d + "/missing.txt " + d + "/out.KIB", d + "/missing.txt"},
        {"write " + d + "/in.txt " + folder, folder},
        {"read " + d + "/S.KIB " + folder, folder},
        {"write " + d + "/in.txt /dev/full", "/dev/full"},
        {"read " + d + "/S.KIB /dev/full", "/dev/full"},
        {"write " + d + "/in.txt " + d + "/no/such/out.KIB", d + "/no/such/out.KIB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string cmd = tool.string() + " " + c.args + " >" + d + "/out 2>" + d + "/err";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string err = fileText(dir / "err");
        EXPECT_NE(err.find(c.named + ":"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(fileText(dir / "out"), "");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "out.KIB"));
    }
    std::filesystem::remove_all(dir);
}

namespace {

namespace fs = std::filesystem;

fs::path storywriterTool() { return fs::path(std::getenv("GAME_BINARY_DIR") ? std::getenv("GAME_BINARY_DIR") : ".") / "tools/storywriter/storywriter"; }

// Runs the real tool on files in a temporary folder. The folder name holds only the process id, so
// tests that run one after another in the same process share it; SetUp empties it for each.
class StoryWriterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("storywriter-files-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const char* name) const { return (dir / name).string(); }
    void put(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    // The errors of the last run are in the file err in the same folder, which the shell empties
    // at the start of each run. With a limit, a file cannot grow past that many bytes, so a longer
    // write fails midway; 0 sets none.
    int run(const std::string& args, rlim_t limit = 0) const {
        return runLimited(storywriterTool().string() + " " + args + " 2>" + p("err") + " >/dev/null", limit);
    }
    fs::path dir;
};

// A script of `n` text lines, each a line of Korean text.
std::string longScript(int n) {
    // The count equals the number of text lines, so the END that follows is a command and not a
    // line of the text.
    std::string s = "PS " + std::to_string(n) + "\n";
    for (int i = 0; i < n; i++) s += "게임을 시작합니다. 줄 " + std::to_string(i) + "\n";
    return s + "END\n";
}

}  // namespace

TEST_F(StoryWriterFiles, AFailedWriteLeavesTheOldFileByteForByte) {
    // A good story and its script, both bigger than the limit, rewritten by
    // longer ones: the write fails on the limit, the old files stay.
    std::string oldScript = longScript(200), newScript = longScript(300);
    std::string oldStory = writeScript(oldScript).story;
    // The limit has to lie below what is written, or nothing would fail. With 200 lines the story
    // is about 5,300 bytes, and with 300 it is larger still.
    ASSERT_GT(oldStory.size(), 4096u);
    put("S.KIB", oldStory);
    put("new.txt", newScript);
    put("N.KIB", writeScript(newScript).story);
    put("script.txt", oldScript);
    struct Case {
        std::string args, file, before;
    } cases[] = {
        {"write " + p("new.txt") + " " + p("S.KIB"), "S.KIB", oldStory},
        {"read " + p("N.KIB") + " " + p("script.txt"), "script.txt", oldScript},
    };
    // Taken before the first run, when err does not exist yet, so err has to be left out of the
    // later listings too.
    std::vector<std::string> before = namesIn(dir, "err");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, 4096), 1);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not thousands of bytes
        // of text.
        EXPECT_TRUE(fileText(dir / c.file) == c.before) << fileText(dir / c.file).size() << " bytes";
        EXPECT_NE(fileText(dir / "err").find(p(c.file.c_str()) + ": cannot be written"), std::string::npos)
            << fileText(dir / "err");
        // No new file is left beside it.
        EXPECT_EQ(namesIn(dir, "err"), before);
        // Without the limit the same run replaces the file.
        EXPECT_EQ(run(c.args), 0);
        EXPECT_FALSE(fileText(dir / c.file) == c.before);
        put(c.file.c_str(), c.before);
    }
}

TEST_F(StoryWriterFiles, ReplacingAFileKeepsItsModeAndWritesThroughALink) {
    put("in.txt", "CLS\nEND\n");
    put("S.KIB", "old");
    // A newly made file gets 0644 under the common umask of 022, so with 0640 a mode that was not
    // carried over shows.
    fs::permissions(dir / "S.KIB", fs::perms(0640));
    ASSERT_EQ(run("write " + p("in.txt") + " " + p("S.KIB")), 0);
    EXPECT_EQ(fileText(dir / "S.KIB"), writeScript("CLS\nEND\n").story);
    EXPECT_EQ(fs::status(dir / "S.KIB").permissions(), fs::perms(0640));

    // A name that is a link: the file it points to gets the story, the link
    // stays a link.
    fs::create_directories(dir / "real");
    put("real/T.KIB", "old");
    fs::create_symlink(dir / "real/T.KIB", dir / "T.KIB");
    ASSERT_EQ(run("write " + p("in.txt") + " " + p("T.KIB")), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "T.KIB"));
    EXPECT_EQ(fileText(dir / "real/T.KIB"), writeScript("CLS\nEND\n").story);
    EXPECT_EQ(namesIn(dir / "real", "err"), std::vector<std::string>{"T.KIB"});

    // A link to nothing is refused, and nothing is made.
    fs::create_symlink(dir / "real/none.KIB", dir / "U.KIB");
    EXPECT_EQ(run("write " + p("in.txt") + " " + p("U.KIB")), 1);
    EXPECT_NE(fileText(dir / "err").find(p("U.KIB") + ":"), std::string::npos) << fileText(dir / "err");
    EXPECT_FALSE(fs::exists(dir / "real/none.KIB"));
}

namespace {

// The story file as it was written before the writer warned of anything:
// the header and every script line as a record, unchanged.
std::string storyOf(const std::string& utf8) {
    // Builds the expected file without writeScript, so that a record altered along with a warning
    // shows. Every line of the script has to end in a newline, as in the tables of the two tests
    // below; a CR or a byte order mark is not taken off.
    std::string story = storyHeader();
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t nl = utf8.find('\n', pos);
        std::string j, why;
        EXPECT_TRUE(utf8ToJohab(utf8.substr(pos, nl - pos), j, why)) << why;
        story += storyRecord(j + char(STORY_LINE_END));
        pos = nl + 1;
    }
    return story;
}

}  // namespace

TEST_F(StoryWriterFiles, WarnsOfTextThatWillNotShowAsWrittenAndStillWritesTheFile) {
    // $0 to $4 are switches inside PS and TS text and give no warning. Otherwise the $ and the
    // byte after it are lost: before 가 that is the first of its two bytes, which spoils the
    // syllable. Each Hanja gets a warning of its own, in text and in a menu alike; 천자문 is written
    // in Hangul and gets none.
    struct Case {
        std::string script;
        std::vector<std::string> said;  // the lines on standard error, without the file name
    } cases[] = {
        {"TS 2\n$1안녕하세요 $0\n$5 나는 $a 길동\nEND\n",
         {"3: warning: `$5` is no talk-animation switch ($0 to $4): the `$` and the `5` will not show",
          "3: warning: `$a` is no talk-animation switch ($0 to $4): the `$` and the `a` will not show, and it switches "
          "talk animation 0 as `$0` does"}},
        {"PS 1\n10$ 값\n", {"2: warning: `$ ` is no talk-animation switch ($0 to $4): the `$` and the ` ` will not show, and it "
                          "switches talk animation 0 as `$0` does"}},
        {"PS 1\n끝$\n", {"2: warning: `$` at the end of the line is no talk-animation switch ($0 to $4): it will not show, and it "
                        "switches talk animation 0 as `$0` does"}},
        {"TS 1\n$가나\n",
         {"2: warning: `$` before `가` is no talk-animation switch ($0 to $4): the `$` and half of `가` are dropped, "
          "so `가` will not show as written, and it switches talk animation 0 as `$0` does"}},
        {"PS 1\n漢字 공부\nM 2\n천자문\n字\n",
         {"2: warning: the Hanja `漢` will show as a blank cell: the player has no Hanja font",
          "2: warning: the Hanja `字` will show as a blank cell: the player has no Hanja font",
          "5: warning: the Hanja `字` will show as a blank cell: the player has no Hanja font"}},
        {"CLS\nTS 4\n하나\n둘\n",
         {"2: warning: `TS 4` takes the 4 lines after it as its text, but the script ends after 2 of them"}},
        {"PS 3\n하나\nEND\n둘\nEND\n",
         {"3: warning: `END` is taken as text line 2 of the `PS 3` on line 1, not as a command: is that count right?"}},
        {"ts 2\n하나\npi 0 0 A.DAT 1 NONE 0\nCLS\n",
         {"3: warning: `pi 0 0 A.DAT 1 NONE 0` is taken as text line 2 of the `ts 2` on line 1, not as a command: is "
          "that count right?"}},
        // Text that only looks like a command, and commands outside any
        // text, are no warning; nor is a $ outside PS and TS text.
        {"PS 4\nEND OF STORY\nPI 0 0 A.DAT\nCLS now\nPM\nEND\nPM $X.MID\n", {}},
        {"TAS 0\nFRAME 0 0 A.DAT 0\nFRAME 0 0 A.DAT 1\nFRAME 0 0 A.DAT 2\nM 2\nEnding\n$9\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        put("in.txt", c.script);
        // A story left by the case before could hide a run that wrote nothing.
        fs::remove(dir / "S.KIB");
        EXPECT_EQ(run("write " + p("in.txt") + " " + p("S.KIB")), 0);
        std::string expect;
        for (const std::string& s : c.said) expect += p("in.txt") + ":" + s + "\n";
        EXPECT_EQ(fileText(dir / "err"), expect);
        EXPECT_TRUE(fileText(dir / "S.KIB") == storyOf(c.script));
    }
}

TEST_F(StoryWriterFiles, WarnsOfNamesLabelsAndLinesThePlayerRunsOtherwise) {
    const std::string dos = " is not a DOS name (at most 8 characters, a dot and 3)";
    const std::string tooLong = " is too long for SPI and PI (at most 12 characters)";
    // The length limits, traced: PICS\SCENE.DAT is a good DOS name in a folder, but its 14
    // characters are more than 12. PICS\FACE.PAL has 13: with a 0 after it on the PI line it is
    // too long, as the last word of the line it passes. PICS\SCENE.PAL has 14 and fails even
    // there. MUSIC\THEMES.MID has 16 and passes, since PM has no such limit.
    struct Case {
        // The label rule, traced on the line Start here: GT S STARX ends with its label, so the X
        // is left out and STAR matches. In GT S STARTS here the label does not end the line, so
        // all six letters count and no line begins with them. GT S X has no letter left to compare
        // and passes.
        std::string script;
        std::vector<std::string> said;  // the lines on standard error, without the script's name
        // GT names a story without its ending, so with this default GT S in a script leads back to
        // the file being written, and its labels can be looked up. Two cases name another file to
        // test the check of the story file's own name.
        const char* story = "S.KIB";    // the story file written
    } cases[] = {
        // Every name a command gives, the frame lines of TAS included.
        {"SPI BACKGROUND.DAT BACKGROUND.PAL\nPI 40 40 FACE+1.DAT 0 LONGPALETTE.PAL 0\nPI 0 0 A.DAT 0 NONEATALL.PAL\n"
         "PM THEMESONG.MID\nTAS 0\nF 0 0 A.DAT 0\nF 0 0 FRAMES.DATA 1\nF 0 0 A.B.DAT 2\nGT LONGSTORYNAME START\n"
         "GT A.B START\nPM \n",
         {"1: warning: the picture file BACKGROUND.DAT" + dos, "1: warning: the palette file BACKGROUND.PAL" + dos,
          "2: warning: the picture file FACE+1.DAT" + dos, "2: warning: the palette file LONGPALETTE.PAL" + dos,
          "4: warning: the MIDI file THEMESONG.MID" + dos, "7: warning: the picture file FRAMES.DATA" + dos,
          "8: warning: the picture file A.B.DAT" + dos, "9: warning: the story file LONGSTORYNAME.KIB" + dos,
          "10: warning: the story file A.B.KIB" + dos, "11: warning: the MIDI file ''" + dos}},
        // DOS names in folders longer than SPI and PI hold: 12 characters,
        // 13 for a PI palette name that ends its line. Frame lines and PM
        // hold any length.
        {"SPI PICS\\SCENE.DAT PICS\\S.PAL\nPI 0 0 PICS\\FACE.DAT 0 PICS\\FACE.PAL 0\nPI 0 0 A.DAT 0 PICS\\FACE.PAL\n"
         "PI 0 0 A.DAT 0 PICS\\SCENE.PAL\nPI 0 0 PICS\\ABCDEFG.DAT\nPM MUSIC\\THEMES.MID\nTAS 0\nF 0 0 PICS\\FACE.DAT 0\n"
         "F 0 0 A.DAT 1\nF 0 0 A.DAT 2\n",
         {"1: warning: the picture file PICS\\SCENE.DAT" + tooLong, "2: warning: the picture file PICS\\FACE.DAT" + tooLong,
          "2: warning: the palette file PICS\\FACE.PAL" + tooLong, "4: warning: the palette file PICS\\SCENE.PAL" + tooLong,
          "5: warning: the picture file PICS\\ABCDEFG.DAT" + tooLong}},
        // Names DOS takes: any case, its odd characters, folders, none at all.
        {"SPI scene.dat Scene.Pal\nPI 0 0 PICS\\F.DAT 0 NONE\nPM $TUNE~1.MID\nPI 0 0 A_B-C.D 0 none\n"
         "GT OTHER START\nGT 12345678 X\nPM TUNE.\nSM\nEND\n",
         {}},
        // The story file's own name.
        {"END\n", {"warning: the story file LONGSTORYNAME.KIB" + dos}, "LONGSTORYNAME.KIB"},
        {"END\n", {}, "story.kib"},
        // A GT to the story being written, its label compared as the player
        // does: without its last character when it ends the line, case
        // ignored; the story file's name in any case.
        {"Start here\nGT S NOWHERE\nGT s start\nGT S STARX\nGT S START here\nGT S STARTS here\nGT S\nGT S \nGT S X\n"
         "GT S  here\n",
         {"2: warning: `GT S NOWHERE`: no line of S.KIB begins with the label NOWHERE (its last character is not "
          "compared when it ends the line, and case is ignored): the story ends there",
          "6: warning: `GT S STARTS here`: no line of S.KIB begins with the label STARTS (its last character is not "
          "compared when it ends the line, and case is ignored): the story ends there",
          "7: warning: `GT S` names no label: it goes on only after an empty record, which no script line makes, so "
          "the story ends there",
          "8: warning: `GT S ` names no label: it goes on only after an empty record, which no script line makes, "
          "so the story ends there"}},
        // Labels of other stories cannot be looked at here; a missing one
        // is a slip whatever the story.
        {"GT OTHER NOWHERE\nGT OTHER\n",
         {"2: warning: `GT OTHER` names no label: it goes on only after an empty record, which no script line "
          "makes, so the story ends there"}},
        // A line that runs CLS, SM, FI, FO or END by its first letters, and
        // an FI before any FO.
        {"FO\nTS 1\nFirst line\nFinally the second line\nFOREST\nSmile\nCLSX\nEnding\nfo\nFI now\n",
         {"4: warning: `Finally the second line` runs FI: a line whose first word begins with FI runs it",
          "5: warning: `FOREST` runs FO: a line whose first word begins with FO runs it",
          "6: warning: `Smile` runs SM: a line whose first word begins with SM runs it",
          "7: warning: `CLSX` runs CLS: a line whose first word begins with CLS runs it",
          "8: warning: `Ending` runs END: a line whose first word begins with END runs it"}},
        {"SPI A.DAT A.PAL\nFI\nFO\nFI\n",
         {"2: warning: `FI` fades in with no FO on a line before it: it fades to black, and the screen stays black "
          "until an SPI or a PI with a palette sets the colours"}},
        {"Finish\nFO\nFI\n",
         {"1: warning: `Finish` runs FI: a line whose first word begins with FI runs it",
          "1: warning: `Finish` fades in with no FO on a line before it: it fades to black, and the screen stays "
          "black until an SPI or a PI with a palette sets the colours"}},
        // Counts: every form of a command taken in is said, in text and in
        // menus, and a menu past the end of the script.
        {"TS 2\n하나\nPI 40 40 FACE.DAT 0 NONE\nM 3\n예\nGT S START\n아니오\nM 3\n하나\nSTART\n",
         {"3: warning: `PI 40 40 FACE.DAT 0 NONE` is taken as text line 2 of the `TS 2` on line 1, not as a command: "
          "is that count right?",
          "6: warning: `GT S START` is taken as entry 2 of the `M 3` on line 4, not as a command: is that count right?",
          "8: warning: `M 3` takes the 3 lines after it as its entries, but the script ends after 2 of them"}},
        // TAS takes the three lines after it as its frames, whatever they are.
        {"TAS 0\nFRAME 0 0 A.DAT 0\nFRAME 0 0 A.DAT 1\nTS 1\n안녕\nTAS 1\nFRAME 0 0 A.DAT 0\n",
         {"4: warning: `TS 1` is taken as frame line 3 of the `TAS 0` on line 1, not as a command: a TAS takes the "
          "3 lines after it as its frames",
          "6: warning: `TAS 1` takes the 3 lines after it as its frames, but the script ends after 1 of them"}},
        // A GT with words after its label is a command too; a GT taken in
        // as text is never run, so its label is not looked for.
        {"PS 2\n하나\nGT S START here\nM 2\n예\nGT S NOWHERE\n",
         {"3: warning: `GT S START here` is taken as text line 2 of the `PS 2` on line 1, not as a command: is that "
          "count right?",
          "6: warning: `GT S NOWHERE` is taken as entry 2 of the `M 2` on line 4, not as a command: is that count "
          "right?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        put("in.txt", c.script);
        fs::remove(dir / c.story);
        EXPECT_EQ(run("write " + p("in.txt") + " " + p(c.story)), 0);
        std::string expect;
        // A warning about the story file's own name belongs to no script line, so its text starts
        // with the word warning and needs a space after the colon. The others start with their
        // line number, which follows the colon directly.
        for (const std::string& s : c.said) expect += p("in.txt") + (s.rfind("warning", 0) == 0 ? ": " : ":") + s + "\n";
        EXPECT_EQ(fileText(dir / "err"), expect);
        EXPECT_TRUE(fileText(dir / c.story) == storyOf(c.script));
    }
}

TEST(StoryWriter, EveryCharacterWithoutJohabCodeIsSaid) {
    Written w = writeScript("TS 1\nsmile \xF0\x9F\x98\x80 and \xF0\x9F\x98\x81 한 \xE0\xB8\x81\nEND \xF0\x9F\x98\x80\n");
    ASSERT_EQ(w.problems.size(), 4u);
    EXPECT_EQ(w.problems[0].line, 2);
    EXPECT_EQ(w.problems[0].text, "character \xF0\x9F\x98\x80 (U+1F600) has no Johab code");
    EXPECT_EQ(w.problems[1].line, 2);
    EXPECT_EQ(w.problems[1].text, "character \xF0\x9F\x98\x81 (U+1F601) has no Johab code");
    EXPECT_EQ(w.problems[2].line, 2);
    EXPECT_EQ(w.problems[2].text, "character \xE0\xB8\x81 (U+0E01) has no Johab code");
    EXPECT_EQ(w.problems[3].line, 3);
    EXPECT_TRUE(w.story.empty());
}

TEST_F(StoryWriterFiles, TheDemoScriptGivesNoWarningAndIsTheDemoStoryFile) {
    // The demo script and its story file lie side by side and have to match byte for byte, so a
    // change to demo.txt needs DEMO.KIB written anew. The empty err also holds the demo script to
    // what the writer takes without a warning.
    fs::path demo = fs::path(GAME_SOURCE_DIR_PATH) / "assets/demo";
    EXPECT_EQ(run("write " + (demo / "demo.txt").string() + " " + p("DEMO.KIB")), 0);
    EXPECT_EQ(fileText(dir / "err"), "");
    EXPECT_TRUE(fileText(dir / "DEMO.KIB") == fileText(demo / "DEMO.KIB"));
}
