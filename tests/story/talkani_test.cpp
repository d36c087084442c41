// Talk animations: TAS and TAE, the frames' ownership, and their steps
// while the message area writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyscreen.h"

namespace {

class TalkAni : public StoryScreen {
protected:
    // Runs one TAS (or TAE) line from the story with its frame lines.
    void tas(const std::vector<std::string>& lines) {
        std::vector<std::string> all(lines);
        all.push_back("NEXT");
        writeStory("ANI", all);
        StoryFileOpen(reinterpret_cast<uint8_t*>(const_cast<char*>("ANI")));
        uint8_t buf[STORY_LINE_BUFFER] = {};
        ASSERT_EQ(GetString(buf), 1);
        uint8_t command[STORY_LINE_BUFFER] = {};
        GetCommand(buf, command);
        std::string word(reinterpret_cast<char*>(command));
        if (word == "TAS") TalkAniMenu(buf);
        else TalkAniEndMenu(buf);
        EXPECT_EQ(next(), "NEXT");
        StoryFileClose();
    }

    // The colour of a loaded frame's first pixel, or -1 for an empty frame.
    static int frameColour(int slot, int frame) {
        const uint8_t* img = TALKANIMATE[slot].buffer[frame];
        if (img == nullptr) return -1;
        uint32_t bpr = uint32_t(img[6] | img[7] << 8), h = uint32_t(img[2] | img[3] << 8);
        int c = 0;
        for (int plane = 3; plane >= 0; plane--)
            if (img[8 + size_t(3 - plane) * bpr * h] & 0x80) c |= 1 << plane;
        return c;
    }

    static void on(int slot) { TALKANISTATE[slot] = 1; }
};

TEST_F(TalkAni, LoadsThreeFramesByRecordNumber) {
    writeFrames("ANI.DAT", {4, 5, 6, 7});
    tas({"TAS 2", "F 100 120 ANI.DAT 3", "F 100 120 ANI.DAT 0", "F 100 120 ANI.DAT 2"});
    EXPECT_EQ(frameColour(2, 0), 7);
    EXPECT_EQ(frameColour(2, 1), 4);
    EXPECT_EQ(frameColour(2, 2), 6);
    EXPECT_EQ(TALKANIMATE[2].x, 100);
    EXPECT_EQ(TALKANIMATE[2].y, 120);
    EXPECT_EQ(TALKANISTATE[2], 0);   // loading does not switch it on
    EXPECT_EQ(TALKANINUM[2], 0);
}

TEST_F(TalkAni, FramesThatCannotBeLoadedStayEmpty) {
    std::string good = record(solidImage(16, 16, 3));
    std::string zeroWidth = solidImage(16, 16, 3);
    zeroWidth[0] = zeroWidth[1] = 0;
    std::string cut = good.substr(0, good.size() - 10);
    writeFile("GOOD.DAT", good);
    writeFile("BADHEAD.DAT", record(zeroWidth));
    writeFile("CUT.DAT", good + cut);
    for (const char* line : {"F 5 6 NOFILE.DAT 0", "F 5 6 GOOD.DAT 1", "F 5 6 GOOD.DAT 200", "F 5 6 BADHEAD.DAT 0",
                             "F 5 6 CUT.DAT 1", "F 5 6  0", "F 5 6"}) {
        TALKANIMATE[0].x = 77;
        TALKANIMATE[0].y = 88;
        tas({"TAS 0", line, line, line});
        for (int f = 0; f < 3; f++) EXPECT_EQ(TALKANIMATE[0].buffer[f], nullptr) << line;
        EXPECT_EQ(TALKANIMATE[0].x, 77) << line;
        EXPECT_EQ(TALKANIMATE[0].y, 88) << line;
    }
    // The good record next to them loads.
    tas({"TAS 0", "F 5 6 GOOD.DAT 0", "F 5 6 CUT.DAT 0", "F 5 6 CUT.DAT 1"});
    EXPECT_EQ(frameColour(0, 0), 3);
    EXPECT_EQ(frameColour(0, 1), 3);
    EXPECT_EQ(frameColour(0, 2), -1);
}

TEST_F(TalkAni, EmptyFramesAreSkippedButTheFrameNumberRuns) {
    writeFrames("ANI.DAT", {9});
    tas({"TAS 1", "F 200 40 ANI.DAT 0", "F 200 40 NOFILE.DAT 0", "F 200 40 ANI.DAT 0"});
    gfx::Planes bg = background();
    on(1);
    PlayTalkAnimate();   // frame 0
    EXPECT_EQ(pc::vga().pixel(200, 40), 9);
    EXPECT_EQ(TALKANINUM[1], 1);
    gfx::load(bg);
    PlayTalkAnimate();   // frame 1 is empty: nothing drawn
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(TALKANINUM[1], 2);
    PlayTalkAnimate();   // frame 2
    EXPECT_EQ(pc::vga().pixel(200, 40), 9);
    EXPECT_EQ(TALKANINUM[1], 0);
}

TEST_F(TalkAni, SlotsDrawInSlotOrderAndOnlyWhenOn) {
    writeFrames("A.DAT", {1, 2, 3});
    writeFrames("B.DAT", {4, 5, 6});
    tas({"TAS 0", "F 100 100 A.DAT 0", "F 100 100 A.DAT 1", "F 100 100 A.DAT 2"});
    tas({"TAS 1", "F 108 100 B.DAT 0", "F 108 100 B.DAT 1", "F 108 100 B.DAT 2"});
    background();
    TALKANINUM[3] = 2;   // an empty slot that is off keeps its number
    on(0);
    on(1);
    PlayTalkAnimate();
    EXPECT_EQ(pc::vga().pixel(100, 100), 1);
    EXPECT_EQ(pc::vga().pixel(110, 100), 4);   // the overlap shows the higher slot
    EXPECT_EQ(pc::vga().pixel(120, 100), 4);
    TalkAniOn(1);   // off
    PlayTalkAnimate();
    EXPECT_EQ(pc::vga().pixel(110, 100), 2);
    EXPECT_EQ(pc::vga().pixel(120, 100), 4);   // slot 1 stays where it stopped
    EXPECT_EQ(TALKANINUM[0], 2);
    EXPECT_EQ(TALKANINUM[1], 1);
    EXPECT_EQ(TALKANINUM[3], 2);
}

TEST_F(TalkAni, TasOnALoadedSlotReplacesItsFrames) {
    writeFrames("A.DAT", {1, 2, 3});
    writeFrames("B.DAT", {4, 5, 6});
    uint32_t free0 = pc::farcoreleft();
    tas({"TAS 4", "F 0 0 A.DAT 0", "F 0 0 A.DAT 1", "F 0 0 A.DAT 2"});
    uint32_t free1 = pc::farcoreleft();
    EXPECT_LT(free1, free0);
    on(4);
    PlayTalkAnimate();
    PlayTalkAnimate();
    ASSERT_EQ(TALKANINUM[4], 2);
    tas({"TAS 4", "F 30 40 B.DAT 2", "F 30 40 B.DAT 1", "F 30 40 B.DAT 0"});
    EXPECT_EQ(pc::farcoreleft(), free1);   // the old frames went back first
    EXPECT_EQ(TALKANISTATE[4], 1);         // still on, from frame 0 again
    EXPECT_EQ(TALKANINUM[4], 0);
    EXPECT_EQ(frameColour(4, 0), 6);
    PlayTalkAnimate();
    EXPECT_EQ(pc::vga().pixel(30, 40), 6);
}

TEST_F(TalkAni, TaeGivesTheFramesBackOnce) {
    writeFrames("A.DAT", {1, 2, 3});
    uint32_t free0 = pc::farcoreleft();
    tas({"TAS 3", "F 50 50 A.DAT 0", "F 50 50 A.DAT 1", "F 50 50 A.DAT 2"});
    on(3);
    PlayTalkAnimate();
    tas({"TAE 3"});
    EXPECT_EQ(pc::farcoreleft(), free0);
    for (int f = 0; f < 3; f++) EXPECT_EQ(TALKANIMATE[3].buffer[f], nullptr);
    EXPECT_EQ(TALKANISTATE[3], 1);   // TAE changes neither state nor frame number
    EXPECT_EQ(TALKANINUM[3], 1);
    tas({"TAE 3"});                  // nothing is given back twice
    EXPECT_EQ(pc::farcoreleft(), free0);
    // A slot still on after TAE draws nothing.
    gfx::Planes bg = background();
    PlayTalkAnimate();
    EXPECT_EQ(gfx::planes(), bg);
    EXPECT_EQ(TALKANINUM[3], 2);
}

TEST_F(TalkAni, SlotsOutsideZeroToFourChangeNothing) {
    writeFrames("A.DAT", {1, 2, 3});
    uint32_t free0 = pc::farcoreleft();
    // TAS still reads its three frame lines (tas() checks that NEXT follows).
    tas({"TAS 7", "F 0 0 A.DAT 0", "F 0 0 A.DAT 1", "F 0 0 A.DAT 2"});
    tas({"TAS -1", "F 0 0 A.DAT 0", "F 0 0 A.DAT 1", "F 0 0 A.DAT 2"});
    tas({"TAE 9"});
    EXPECT_EQ(pc::farcoreleft(), free0);
    for (int s = 0; s < TALKANISLOTS; s++) {
        for (int f = 0; f < 3; f++) EXPECT_EQ(TALKANIMATE[s].buffer[f], nullptr);
        EXPECT_EQ(TALKANISTATE[s], 0);
    }
    for (int16_t n : {5, 9, -1, 300}) TalkAniOn(n);
    for (int s = 0; s < TALKANISLOTS; s++) EXPECT_EQ(TALKANISTATE[s], 0);
}

TEST_F(TalkAni, NoFarMemoryForAFrame) {
    writeFrames("A.DAT", {1, 2, 3});
    uint32_t frame = uint32_t(record(solidImage(16, 16, 1)).size() - 4);
    // Room for one frame: the next two stay empty.
    void* hog = pc::farmalloc(pc::farcoreleft() - frame - 1);
    ASSERT_NE(hog, nullptr);
    TALKANIMATE[2].x = 1;
    tas({"TAS 2", "F 9 9 A.DAT 0", "F 8 8 A.DAT 1", "F 7 7 A.DAT 2"});
    EXPECT_EQ(frameColour(2, 0), 1);
    EXPECT_EQ(TALKANIMATE[2].buffer[1], nullptr);
    EXPECT_EQ(TALKANIMATE[2].buffer[2], nullptr);
    EXPECT_EQ(TALKANIMATE[2].x, 9);   // from the frame that loaded
    pc::farfree(hog);
}

class TalkAniInText : public TalkAni {
protected:
    void SetUp() override {
        TalkAni::SetUp();
        writeFrames("ANI.DAT", {1, 2, 3});
        tas({"TAS 0", "F 100 100 ANI.DAT 0", "F 100 100 ANI.DAT 1", "F 100 100 ANI.DAT 2"});
    }

    // The colour of the watched pixel at each change, with the clock then.
    static std::vector<std::pair<long, int>> changes(const ReaderHost& host) {
        std::vector<std::pair<long, int>> out;
        int last = -1;
        for (const ReaderHost::Poll& p : host.polls)
            if (p.samples[0] != last) {
                last = p.samples[0];
                out.push_back({p.clock, last});
            }
        return out;
    }
};

TEST_F(TalkAniInText, FramesCycleEveryFourTicksWhileTyping) {
    solid(0);   // a black screen: every frame shows
    ReaderHost host;
    host.watch = {{100, 100}};
    host.waitKeys = {KEY_ENTER};
    runText(TalksMenu, 1, {"$0ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    std::vector<std::pair<long, int>> seen = changes(host);
    ASSERT_GE(seen.size(), 8u);
    EXPECT_EQ(seen[0].second, 0);
    for (size_t i = 1; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].second, int((i - 1) % 3) + 1) << i;
        if (i > 1) {
            EXPECT_EQ(seen[i].first - seen[i - 1].first, 4) << i;
        }
    }
    EXPECT_EQ(TALKANISTATE[0], 1);
    // The slot lies outside the strip: its last frame stays on the screen.
    EXPECT_NE(pc::vga().pixel(100, 100), 0);
}

TEST_F(TalkAniInText, SecondToggleStopsTheSlot) {
    solid(0);
    ReaderHost host;
    host.watch = {{100, 100}};
    host.waitKeys = {KEY_ENTER};
    runText(TalksMenu, 1, {"$0ABCDEFGHIJ$0KLMNOPQRSTUVWXYZ"});
    std::vector<std::pair<long, int>> seen = changes(host);
    EXPECT_EQ(TALKANISTATE[0], 0);
    // Steps only while the first ten letters were typed (about 20 ticks).
    ASSERT_GE(seen.size(), 4u);
    EXPECT_LE(seen.back().first - seen.front().first, 22);
    EXPECT_LE(seen.size(), 7u);
}

TEST_F(TalkAniInText, DollarAndItsByteAreNeverShown) {
    // "$7" toggles nothing (there is no slot 7), "$x" toggles slot 0, and a
    // "$" at the end of the line takes the line-end byte with it.
    struct Case { std::string text; uint8_t state0; };
    const Case cases[] = {{"AB$7CD", 0}, {"AB$xCD", 1}, {"ABCD$", 1}, {"A$0B$0CD", 0}};
    gfx::Planes reference;
    {
        solid(0);
        ReaderHost host;
        host.waitKeys = {KEY_ENTER};
        runText(PrintsMenu, 1, {"ABCD"});
        reference = host.shots.at(0);
        StoryFileClose();
    }
    for (const Case& c : cases) {
        TALKANISTATE[0] = 0;
        solid(0);
        ReaderHost host;
        host.waitKeys = {KEY_ENTER};
        runText(PrintsMenu, 1, {c.text});
        ASSERT_EQ(host.shots.size(), 1u) << c.text;
        EXPECT_EQ(host.shots[0], reference) << c.text;
        EXPECT_EQ(TALKANISTATE[0], c.state0) << c.text;
        for (int s = 1; s < TALKANISLOTS; s++) EXPECT_EQ(TALKANISTATE[s], 0) << c.text;
        StoryFileClose();
    }
}

TEST_F(TalkAniInText, SlotInsideTheStripGoesWithThePage) {
    tas({"TAS 1", "F 300 420 ANI.DAT 0", "F 300 420 ANI.DAT 1", "F 300 420 ANI.DAT 2"});
    gfx::Planes bg = solid(8);
    ReaderHost host;
    host.watch = {{300, 420}};
    host.waitKeys = {KEY_ENTER};
    runText(TalksMenu, 1, {"$1ABCDEFGHIJ"});
    std::vector<std::pair<long, int>> seen = changes(host);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 8);
    EXPECT_EQ(seen[1].second, 1);
    EXPECT_EQ(seen[2].second, 2);
    EXPECT_EQ(gfx::planes(), bg);
}

}  // namespace
