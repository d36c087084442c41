// The story file reader: opening, records, unscrambling.
#include <cstring>
#include <string>

#include "story/story.h"
#include "story/storyformat.h"
#include "storyfixture.h"
#include "tools/storywriter/storywriter.h"

using namespace storytest;
using storywriter::storyHeader;
using storywriter::storyRecord;

namespace {

// GetString leaves the line-end byte in the text it hands over, so expected lines are written with
// it.
const std::string END(1, char(STORY_LINE_END));

// Opens story files and reads them record by record, checking at each read that GetString keeps
// within its buffer.
class Reader : public StoryTest {
protected:
    void open(const char* name) {
        // StoryFileOpen takes a pointer to bytes that are not const, so it gets a copy, which
        // lives only until open returns.
        std::string n = name;
        StoryFileOpen(reinterpret_cast<uint8_t*>(n.data()));
    }
    // The next line as text, or "<end>" when the file has no more records.
    std::string next() {
        // The 8 bytes past the line buffer catch an overrun, and the 'Z' filling tells bytes that
        // GetString wrote as zero from bytes it never touched.
        uint8_t buf[STORY_LINE_BUFFER + 8];
        std::memset(buf, 'Z', sizeof buf);
        if (GetString(buf) == -1) {
            EXPECT_EQ(buf[0], 0) << "the buffer is left empty at the end";
            return "<end>";
        }
        EXPECT_EQ(buf[STORY_LINE_MAX], 0) << "a line buffer ends with its zero";
        EXPECT_EQ(buf[STORY_LINE_BUFFER], 'Z') << "nothing is written past the line buffer";
        // Set only when a record was read; after "<end>" it still holds the line before.
        last.assign(reinterpret_cast<char*>(buf), STORY_LINE_BUFFER);
        return std::string(reinterpret_cast<char*>(buf));
    }
    std::string last;  // the whole buffer of the last read
};

}  // namespace

TEST_F(Reader, StoryWithoutRecordsEndsAtOnceAndStaysEnded) {
    writeStoryLines("EMPTY", {});
    open("EMPTY");
    EXPECT_EQ(next(), "<end>");
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, RecordsComeInOrderAndTheEndRepeats) {
    writeStory("TWO", "PS 1\n안녕\n");
    open("TWO");
    EXPECT_EQ(next(), "PS 1" + END);
    // The script is UTF-8 and the story file Johab: the six bytes of the two syllables come back
    // as four.
    EXPECT_EQ(next(), "\xB4\x65\x91\x77" + END);
    EXPECT_EQ(next(), "<end>");
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, FileWithoutTheStoryHeaderIsSaidAndHasNoRecords) {
    std::string random;
    // A fixed seed gives the same 300 bytes in every run; the unsigned product simply wraps.
    for (unsigned i = 0, v = 12345; i < 300; i++, v = v * 1103515245u + 12345u) random += char(v >> 16);
    // Each case but EMPTY, CUT and RANDOM has enough bytes for a header, so length alone does not
    // make a story. NOEND stops the header after STORY_HEADER_SIZE bytes and goes straight on to a
    // record; LOWER puts 25 characters, a zero and 0x1A before its record.
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"EMPTY", ""},
        {"CUT", storyHeader().substr(0, 20)},
        {"NOEND", storyHeader().substr(0, STORY_HEADER_SIZE) + storyRecord("CLS" + END)},
        {"ODD", std::string(27, 'x') + storyRecord("CLS" + END)},
        {"LOWER", " kib soft  game data file" + std::string(1, '\0') + "\x1A" + storyRecord("CLS" + END)},
        {"RANDOM", random},
        {"SAVED", std::string(1000, '\0')},   // a GAME.SAV under a story's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the flag left by the case before would satisfy the check
        // below.
        STORYFILEFAILED = false;
        writeFile(std::string(c.name) + ".KIB", c.bytes);
        testing::internal::CaptureStderr();
        // The message has to come from the opening itself, before any record is asked for.
        open(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("game: ") + c.name + ".KIB is not a story file\n");
        EXPECT_TRUE(STORYFILEFAILED);
        EXPECT_EQ(next(), "<end>");
    }
    // A GT word keeps its blank; the name said has none.
    STORYFILEFAILED = false;
    testing::internal::CaptureStderr();
    // Opens the SAVED.KIB that the loop left in the folder.
    open("SAVED ");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "game: SAVED.KIB is not a story file\n");
    // The header alone is a story without records, said nothing of.
    STORYFILEFAILED = false;
    writeFile("BARE.KIB", storyHeader());
    testing::internal::CaptureStderr();
    open("BARE");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(STORYFILEFAILED);
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, EmptyRecordIsAnEmptyLineAndTheNextFollows) {
    writeFile("GAP.KIB", storyHeader() + storyRecord("") + storyRecord("FI" + END));
    open("GAP");
    // An empty line and the end both leave the buffer empty; only the -1 that GetString returns
    // tells them apart.
    EXPECT_EQ(next(), "");
    EXPECT_EQ(next(), "FI" + END);
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, ZeroEndsTheTextWhetherStoredOrUnscrambled) {
    std::string storedZero = storyRecord("ABCD" + END);
    // One byte stands before a record's text, so 'A' is at index 1, 'B' at 2 and 'C' at 3.
    storedZero[3] = 0;  // where 'C' was
    std::string shiftedZero = storyRecord("AB" + std::string(1, char(STORY_UNSTORABLE)) + "D" + END);
    writeFile("ZERO.KIB", storyHeader() + storedZero + shiftedZero + storyRecord("FO" + END));
    open("ZERO");
    EXPECT_EQ(next(), "AB");
    EXPECT_EQ(next(), "AB");
    // Behind the zero the bytes of the same record stay as stored.
    EXPECT_EQ(uint8_t(last[3]), StoryScramble('D'));
    // The text ended early, but the whole record was passed over, so the next read starts at a
    // record's first byte.
    EXPECT_EQ(next(), "FO" + END);
}

TEST_F(Reader, LongRecordIsCutToALineAndTheNextStaysInStep) {
    std::string longText;
    for (int i = 0; i < 200; i++) longText += char('A' + i % 26);
    // Both long records lose their tails: 200 bytes, and 255, the most that one byte can count.
    // What is cut must still be skipped, or the next read would take text for the start of a
    // record.
    writeFile("LONG.KIB", storyHeader() + storyRecord(longText) + storyRecord("CLS" + END) +
                              storyRecord(std::string(255, 'q')) + storyRecord("END" + END));
    open("LONG");
    EXPECT_EQ(next(), longText.substr(0, STORY_LINE_MAX));
    EXPECT_EQ(next(), "CLS" + END);
    // A cut line has no line-end byte, so code that reads lines cannot count on finding one.
    EXPECT_EQ(next(), std::string(STORY_LINE_MAX, 'q'));
    EXPECT_EQ(next(), "END" + END);
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, LeftoversOfALongerLineAreClearedWhole) {
    std::string shortZero = storyRecord("AB" + END);
    writeFile("MIX.KIB", storyHeader() + storyRecord(std::string(79, 'x') + END) + shortZero);
    open("MIX");
    next();
    EXPECT_EQ(next(), "AB" + END);
    // The text takes 3 bytes and the others are zero. As next() hands over a buffer full of 'Z',
    // GetString must have written those zeros itself.
    EXPECT_EQ(last, "AB" + END + std::string(STORY_LINE_BUFFER - 3, '\0'));
}

TEST_F(Reader, RecordCutShortByTheEndOfTheFileGivesWhatIsThere) {
    // Four bytes of the last record are left: the one before the text, then 'P', 'S' and the
    // blank. The line comes back without a line-end byte.
    writeFile("CUT.KIB", storyHeader() + storyRecord("CLS" + END) + storyRecord("PS 12" + END).substr(0, 4));
    open("CUT");
    EXPECT_EQ(next(), "CLS" + END);
    EXPECT_EQ(next(), "PS ");
    EXPECT_EQ(next(), "<end>");
}


TEST_F(Reader, FileShorterThanItsHeaderHasNoRecords) {
    writeFile("TINY.KIB", storyHeader().substr(0, 10));
    open("TINY");
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, WriterAndReaderAgreeOnEveryByteThatMayStandInText) {
    std::vector<std::string> lines;
    std::string line;
    // Starts at 1 because a zero ends the text, and leaves out STORY_UNSTORABLE, which has no
    // place in a line.
    for (int b = 1; b <= 255; b++) {
        if (b == STORY_UNSTORABLE) continue;
        line += char(b);
        // One byte short of STORY_LINE_MAX leaves room for the line-end byte, so no line is cut.
        // The clear gives the moved-from string a known, empty state.
        if (line.size() == STORY_LINE_MAX - 1) lines.push_back(std::move(line)), line.clear();
    }
    lines.push_back(line);
    // Goes in as plain lines, since most of these bytes would not be valid UTF-8 in a script.
    writeStoryLines("BYTES", lines);
    open("BYTES");
    for (const std::string& l : lines) EXPECT_EQ(next(), l + END);
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, StoryNamesFollowTheDosRules) {
    writeStory("CHAPTER1", "CLS\n");
    // The file is really there, so the cases that name it fail because the name is refused and not
    // because the file is missing. Cutting the name to eight letters would not find it either.
    writeStory("ABCDEFGHI", "CLS\n");  // a name DOS cannot have
    // Letter case does not matter and one blank at the end is dropped, but a second blank makes
    // the name fail.
    struct Case { const char* name; bool opens; } cases[] = {
        {"CHAPTER1", true},
        {"chapter1", true},
        {"CHAPTER1 ", true},    // as a GT line gives it
        {"CHAPTER1  ", false},
        {"ABCDEFGHI", false},   // too long: never overruns, never opens
        {"ABCDEFGHI ", false},
        {"MISSING", false},
        {"", false},
        {" ", false},
    };
    for (const Case& c : cases) {
        open(c.name);
        EXPECT_EQ(next(), c.opens ? "CLS" + END : "<end>") << '"' << c.name << '"';
        // With no story left open, a CLS can only come from the case's own opening.
        StoryFileClose();
    }
    std::string huge(300, 'A');
    StoryFileOpen(reinterpret_cast<uint8_t*>(huge.data()));
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, ClosingToleratesAFileThatNeverOpened) {
    open("MISSING");
    StoryFileClose();
    StoryFileClose();
    // Reading with no story open gives the end, just as a finished story does.
    EXPECT_EQ(next(), "<end>");
}

TEST_F(Reader, OpeningAnotherStoryClosesTheFirst) {
    writeStory("ONE", "FI\nFO\n");
    writeStory("TWO", "CLS\n");
    open("ONE");
    EXPECT_EQ(next(), "FI" + END);
    open("TWO");
    EXPECT_EQ(next(), "CLS" + END);
    open("ONE");
    // FI again and not FO: opening starts at the first record, wherever the earlier reading
    // stopped.
    EXPECT_EQ(next(), "FI" + END);
}
