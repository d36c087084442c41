// The message area: PS and TS pages, the page mark, the typewriter timing,
// keys during typing and the Esc menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyscreen.h"

namespace {

constexpr int MARK_X = 609, MARK_Y = 449;
const std::string GA = "\x88\x61";   // a Hangul syllable in Johab

class MessageArea : public StoryScreen {
protected:
    // The page mark: glyph 0x7A of the graphic-symbol font, drawn in OR mode
    // in the window's foreground colour over what was there.
    static void expectMark(const gfx::Planes& shot, const gfx::Planes& bg) {
        const uint8_t* glyph = _ISPC_font[0x7A];
        int set = 0;
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 16; c++) {
                bool on = glyph[2 * r + c / 8] & (0x80 >> (c % 8));
                int x = MARK_X + c, y = MARK_Y + r;
                if (on) {
                    set++;
                    EXPECT_EQ(shot.pixel(x, y), 15) << x << "," << y;
                } else {
                    EXPECT_EQ(shot.pixel(x, y), bg.pixel(x, y)) << x << "," << y;
                }
            }
        EXPECT_GT(set, 0);
    }

    static std::vector<std::string> letters(int lines) {
        std::vector<std::string> out;
        for (int i = 0; i < lines; i++) out.push_back(std::string(6, char('A' + i)));
        return out;
    }
};

TEST_F(MessageArea, FourLinesAPageOnRows26To29) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(PrintsMenu, 4, letters(4));
    ASSERT_EQ(host.shots.size(), 1u);
    const gfx::Planes& page = host.shots[0];
    for (int row = 26; row <= 29; row++) EXPECT_TRUE(rowChanged(page, bg, row)) << row;
    EXPECT_TRUE(sameOutside(page, bg, 0, 400, 639, 464));
    EXPECT_FALSE(rowChanged(page, bg, 25));
    expectMark(page, bg);
    // After the page the strip shows what it showed before.
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(next(), "AFTER");
}

TEST_F(MessageArea, FifthLineForcesAPageBreak) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER, KEY_ENTER};
    runText(PrintsMenu, 5, letters(5));
    ASSERT_EQ(host.shots.size(), 2u);
    for (int row = 26; row <= 29; row++) EXPECT_TRUE(rowChanged(host.shots[0], bg, row)) << row;
    expectMark(host.shots[0], bg);
    // The second page starts from the clean strip with line 5 at the top.
    EXPECT_TRUE(rowChanged(host.shots[1], bg, 26));
    for (int row = 27; row <= 29; row++) EXPECT_FALSE(rowChanged(host.shots[1], bg, row)) << row;
    expectMark(host.shots[1], bg);
    EXPECT_EQ(gfx::planes(), bg);
}

TEST_F(MessageArea, LinePlacedAtColumnTwo) {
    // One "A" on the first page line: its pixels lie in cell (2, 26).
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(PrintsMenu, 1, {"A"});
    ASSERT_EQ(host.shots.size(), 1u);
    gfx::Planes withoutMark = host.shots[0];
    for (int y = MARK_Y; y < MARK_Y + 16; y++)
        for (int x = MARK_X; x < MARK_X + 16; x++) withoutMark.set(x, y, bg.pixel(x, y));
    EXPECT_NE(withoutMark, bg);
    EXPECT_TRUE(sameOutside(withoutMark, bg, 8, 400, 15, 415));
}

TEST_F(MessageArea, CountOfZeroOrLessShowsOnlyTheMark) {
    for (const char* cmd : {"PS 0", "TS -2"}) {
        gfx::Planes bg = background();
        ReaderHost host;
        host.waitKeys = {KEY_ENTER};
        runText(std::string(cmd)[0] == 'P' ? PrintsMenu : TalksMenu, 0, {"NOT SHOWN"}, cmd);
        ASSERT_EQ(host.shots.size(), 1u) << cmd;
        EXPECT_TRUE(sameOutside(host.shots[0], bg, MARK_X, MARK_Y, MARK_X + 15, MARK_Y + 15)) << cmd;
        expectMark(host.shots[0], bg);
        EXPECT_EQ(gfx::planes(), bg);
        // The lines after the command are the interpreter's again.
        EXPECT_EQ(next(), "NOT SHOWN") << cmd;
        StoryFileClose();
    }
}

TEST_F(MessageArea, BackgroundColourBecomesLogicalSeven) {
    _colormap[7] = 5;
    _CW->backcolor = 0;
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(PrintsMenu, 1, {"A"});
    EXPECT_EQ(_CW->backcolor, 5);
}

TEST_F(MessageArea, TypewriterWaitsTwoTicksAByte) {
    // A, B, a two-byte syllable and C, then the line-end byte: every byte is
    // delayed, the syllable's two bytes twice, and it shows at its second.
    background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(TalksMenu, 1, {"AB" + GA + "C"});
    std::vector<long> draws = host.drawClocks();
    ASSERT_EQ(draws.size(), 5u);   // four glyphs and the page mark
    EXPECT_EQ(draws[1] - draws[0], 2);
    EXPECT_EQ(draws[2] - draws[1], 4);
    EXPECT_EQ(draws[3] - draws[2], 2);
    EXPECT_EQ(draws[4] - draws[3], 2);   // the line-end byte is delayed too
}

TEST_F(MessageArea, PrintsShowsAtOnceAndReadsNoKeyWhileWriting) {
    background();
    pc::keyboard().push(KEY_A);
    pc::keyboard().push(KEY_A);
    ReaderHost host;
    long before = pc::clock();
    runText(PrintsMenu, 3, {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH"});
    // The first typed-ahead key turns the page, the other is still there.
    EXPECT_EQ(pc::keyboard().count(), 1);
    EXPECT_LE(pc::clock() - before, 1);
}

TEST_F(MessageArea, TalksTakesItsTimeAndAHeldKeyCutsItShort) {
    std::vector<std::string> text = {"ABCDEFGHIJ"};   // 11 bytes with the line-end byte
    long slow, fast;
    {
        background();
        ReaderHost host;
        host.waitKeys = {KEY_ENTER};
        long t0 = pc::clock();
        runText(TalksMenu, 1, text);
        ASSERT_EQ(host.waitClocks.size(), 1u);
        slow = host.drawClocks().back() - t0;   // when the page mark was drawn
        StoryFileClose();
    }
    {
        background();
        ReaderHost host;
        host.heldKey = KEY_A;
        host.waitKeys = {KEY_ENTER};
        long t0 = pc::clock();
        runText(TalksMenu, 1, text);
        ASSERT_FALSE(host.polls.empty());
        fast = host.polls.back().clock - t0;
    }
    EXPECT_GE(slow, 21);   // 11 delays of 2 ticks, the first perhaps 1
    EXPECT_LE(slow, 23);
    EXPECT_LE(fast, 1);
}

TEST_F(MessageArea, EscMenuDuringTypingResumesAtTheNextByte) {
    std::vector<std::string> text = {"ABCDEF", "GHIJKL"};
    gfx::Planes reference;
    {
        background();
        ReaderHost host;
        host.waitKeys = {KEY_ENTER};
        runText(TalksMenu, 2, text);
        ASSERT_EQ(host.shots.size(), 1u);
        reference = host.shots[0];
        StoryFileClose();
    }
    struct Case { const char* what; std::deque<uint16_t> menuKeys; };
    const Case cases[] = {
        {"save", {KEY_ENTER}},
        {"load", {KEY_DOWN, KEY_ENTER}},
        {"leave", {KEY_ESC}},
    };
    for (const Case& c : cases) {
        gfx::Planes bg = background();
        ReaderHost host;
        host.typingKeys = {KEY_ESC};
        host.waitKeys = c.menuKeys;
        host.waitKeys.push_back(KEY_ENTER);   // the page
        runText(TalksMenu, 2, text);
        ASSERT_EQ(host.shots.size(), c.menuKeys.size() + 1) << c.what;
        // The menu was up at the top left while typing stood still.
        EXPECT_FALSE(sameOutside(host.shots[0], bg, 0, 380, 639, 479)) << c.what;
        EXPECT_EQ(host.shots.back(), reference) << c.what;
        EXPECT_EQ(gfx::planes(), bg) << c.what;
        EXPECT_EQ(next(), "AFTER") << c.what;
        StoryFileClose();
    }
}

TEST_F(MessageArea, QuitFromEscMenuDuringTypingEndsTheProgram) {
    background();
    ReaderHost host;
    host.typingKeys = {KEY_ESC};
    host.waitKeys = {KEY_DOWN, KEY_DOWN, KEY_ENTER};
    int code = -1;
    try {
        runText(TalksMenu, 1, {"ABCDEF"});
    } catch (const pc::ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(host.waitKeys.empty());
}

TEST_F(MessageArea, StoppedClockDoesNotHoldTheTypewriter) {
    // A timer handler that no longer counts the ticks: the clock stands still.
    pc::setvect(8, [] { pc::outp(0x20, 0x20); });
    solid(0);
    ReaderHost host;
    // Long delays look like waits for a key; only the page wait gets one.
    host.waitGate = [] {
        for (int y = MARK_Y; y < MARK_Y + 16; y++)
            for (int x = MARK_X; x < MARK_X + 16; x++)
                if (pc::vga().pixel(x, y) == 15) return true;
        return false;
    };
    host.waitKeys = {KEY_ENTER};
    uint64_t t0 = pc::now();
    runText(TalksMenu, 1, {"ABC"});
    EXPECT_EQ(host.shots.size(), 1u);
    double seconds = double(pc::now() - t0) / pc::PIT_HZ;
    EXPECT_GE(seconds, 4.0);    // four bytes, each given up on after a second
    EXPECT_LT(seconds, 6.0);
}

TEST_F(MessageArea, EscAtAPageWaitOnlyTurnsThePage) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ESC, KEY_ESC};
    runText(PrintsMenu, 5, letters(5));
    EXPECT_EQ(host.shots.size(), 2u);
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(next(), "AFTER");
}

class MessageMemory : public MessageArea {
protected:
    pc::Config machine() override {
        pc::Config c;
        c.farHeap = farHeap;
        c.nearHeap = nearHeap;
        return c;
    }
    uint32_t farHeap = 16u << 20;
    uint32_t nearHeap = 256u << 10;
};

class StripMemory : public MessageMemory {
protected:
    // Enough for a notice box (8,828 bytes), too little for the strip (29,492).
    void SetUp() override {
        farHeap = 10000;
        MessageMemory::SetUp();
    }
};

TEST_F(StripMemory, NoticeThenExitCodeOne) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    int code = -1;
    try {
        runText(TalksMenu, 1, {"ABC"});
    } catch (const pc::ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    ASSERT_EQ(host.shots.size(), 1u);
    // The notice box was up at the wait, and no text had been written.
    EXPECT_NE(host.shots[0], bg);
    EXPECT_TRUE(sameOutside(host.shots[0], bg, 144, 160, 496, 208));
}

class LineMemory : public MessageMemory {
protected:
    void SetUp() override {
        nearHeap = 40;   // the array of three pointers (24 bytes), then one line of 11
        MessageMemory::SetUp();
    }
};

TEST_F(LineMemory, CommandAbandonedAndTheRestReadByTheInterpreter) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(PrintsMenu, 3, {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "THIRD"});
    // One notice, no page: the second line's copy did not fit.
    ASSERT_EQ(host.shots.size(), 1u);
    EXPECT_TRUE(sameOutside(host.shots[0], bg, 144, 160, 496, 208));
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(next(), "THIRD");
    // Everything was given back.
    void* all = pc::malloc(40);
    EXPECT_NE(all, nullptr);
    pc::free(all);
}

TEST_F(LineMemory, NoRoomForTheArray) {
    gfx::Planes bg = background();
    ReaderHost host;
    host.waitKeys = {KEY_ENTER};
    runText(PrintsMenu, 6, {"ONE", "TWO"});   // 48 bytes of pointers
    ASSERT_EQ(host.shots.size(), 1u);
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(next(), "ONE");
}

}  // namespace

namespace {

class WholeProgram : public StoryDir {
protected:
    void SetUp() override {
        StoryDir::SetUp();
        freshProgram();
    }
    void TearDown() override {
        StoryFileClose();
        StoryDir::TearDown();
    }
};

TEST_F(WholeProgram, QuitDuringTypingEndsWithCodeOneAndNoCredits) {
    writeStory("GAME", {"TS 1", "ABCDEFGHIJ", "VW 1 1", "END"});
    ReaderHost host;
    // Esc once the first letter of the text stands in the message area.
    host.typingGate = [] {
        for (int y = 400; y < 416; y++)
            for (int x = 8; x < 16; x++)
                if (pc::vga().graphics() && pc::vga().pixel(x, y) == 15) return true;
        return false;
    };
    host.typingKeys = {KEY_ESC};
    host.waitKeys = {KEY_DOWN, KEY_DOWN, KEY_ENTER};
    char name[] = "game", story[] = "GAME";
    char* argv[] = {name, story, nullptr};
    int code = -1;
    try {
        game::main(2, argv);
    } catch (const pc::ExitCalled& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(host.waitKeys.empty());
    EXPECT_TRUE(host.typingKeys.empty());
    // The story went no further than its text.
    EXPECT_EQ(readFile("GAME.SAV"), std::string(1000, '\0'));
}

}  // namespace
