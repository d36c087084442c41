// The script interpreter: command words, their handlers, jumps, menus and
// the Esc menu between lines.
#include <cstring>
#include <string>

#include "hangul/hangul.h"
#include "midi/midi.h"
#include "midi/midiplay.h"
#include "screenutil/fade.h"
#include "screenutil/screenutil.h"
#include "story/story.h"
#include "story/storyformat.h"
#include "story/talkani.h"
#include "storyfixture.h"
#include "tools/storywriter/storywriter.h"

using namespace storytest;

namespace {

class Loop : public ScreenStoryTest {};

// What a story line left behind, for the table of command words.
enum Effect { NOTHING, CLEARED, MUSIC_STOPPED, MUSIC_STARTED, FADED_IN, FADED_OUT, ENDED, VARIABLE };

const char* effectName(Effect e) {
    const char* names[] = {"nothing", "cleared", "music stopped", "music started", "faded in", "faded out", "ended", "variable"};
    return names[e];
}

}  // namespace

TEST_F(Loop, CommandWordsMatchWholeOrByTheirBeginningInEitherCase) {
    struct Case { const char* line; Effect effect; } cases[] = {
        {"CLS", CLEARED}, {"cls", CLEARED}, {"Clsx", CLEARED}, {"CLS 1 2", CLEARED},
        {"CL", NOTHING}, {"CLEAR", NOTHING}, {" CLS", NOTHING},
        {"SM", MUSIC_STOPPED}, {"smile", MUSIC_STOPPED}, {"S", NOTHING},
        {"FI", FADED_IN}, {"Fight", FADED_IN}, {"fo", FADED_OUT}, {"Forest", FADED_OUT}, {"F", NOTHING},
        {"END", ENDED}, {"end", ENDED}, {"Ending", ENDED}, {"EN", NOTHING},
        {"PM NEW.MID", MUSIC_STARTED}, {"pm new.mid", MUSIC_STARTED},
        {"PM", NOTHING},            // alone on its line the word carries the line-end byte
        {"PMX NEW.MID", NOTHING},
        {"VW 7 1", VARIABLE}, {"vW 7 1", VARIABLE}, {"VWX 7 1", NOTHING}, {"VW7 1", NOTHING},
        {"MN 0 1\nVW 7 1", VARIABLE},   // MENUCOUNT is 0: nothing skipped
        {"mn 5 1\nVW 7 1", NOTHING},    // skipped
        {"M5 1\nVW 7 1", VARIABLE},     // no such word: passed over
        {"TOP:", NOTHING}, {"", NOTHING}, {"; a remark", NOTHING},
    };
    writeFile("BG.MID", tune(60));
    writeFile("NEW.MID", tune(300));  // a longer file than BG.MID
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reboot([](pc::Config&) {});
        startScreen();
        hsolidbarpxy(0, 0, 639, 479, 5);
        for (int i = 0; i < 256; i++) red[i] = green[i] = blue[i] = 21;
        char bg[] = "BG.MID";
        PlayMusic(bg);
        ASSERT_EQ(flagMidiPlay, 1);
        writeStory("S", std::string(c.line) + "\nVW 9 1\n");

        EXPECT_EQ(playStory("S"), STORY_ENDED);

        const uint8_t* white = pc::vga().dac(pc::vga().attribute(15));
        Effect seen = NOTHING;
        int seenCount = 0;
        auto saw = [&](bool yes, Effect e) {
            if (yes) seen = e, seenCount++;
        };
        saw(pc::vga().pixel(320, 240) != 5, CLEARED);
        saw(flagMidiPlay == 0, MUSIC_STOPPED);
        saw(flagMidiPlay == 1 && midiFileSize == tune(300).size(), MUSIC_STARTED);
        saw(white[0] == 21, FADED_IN);   // the fade in ends on the saved colours
        saw(white[0] == 0, FADED_OUT);
        saw(variable(7) == 1, VARIABLE);
        // END also stops the music; that is part of ending.
        if (variable(9) != 1) seen = ENDED, seenCount = flagMidiPlay == 0 ? 1 : 2;
        EXPECT_EQ(seenCount, c.effect == NOTHING ? 0 : 1);
        EXPECT_EQ(effectName(seen), std::string(effectName(c.effect)));
        StopMusic();
    }
}

TEST_F(Loop, StoryEndsAtTheEndOfItsFileWithItsMusicPlaying) {
    writeFile("BG.MID", tune(60));
    writeStory("S", "PM BG.MID\nVW 1 1\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(flagMidiPlay, 1);
}

TEST_F(Loop, EndClosesTheStoryAndStopsTheMusic) {
    writeFile("BG.MID", tune(60));
    writeStory("S", "PM BG.MID\nEND\nVW 1 1\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(variable(1), 0);
    EXPECT_EQ(flagMidiPlay, 0);
    uint8_t buf[STORY_LINE_BUFFER];
    EXPECT_EQ(GetString(buf), -1);
}

TEST_F(Loop, VariablesStartClearedEveryStory) {
    writeFile("GAME.SAV", std::string(1000, '\x07'));
    writeStory("S", "VW 2 1\n");
    playStory("S");
    std::string vars = readFile("GAME.SAV");
    ASSERT_EQ(vars.size(), 1000u);
    EXPECT_EQ(vars, std::string(2, '\0') + '\x01' + std::string(997, '\0'));
}

TEST_F(Loop, MissingStoryEndsAtOnce) {
    EXPECT_EQ(playStory("NOSUCH"), STORY_ENDED);
    EXPECT_EQ(playStory(""), STORY_ENDED);
    EXPECT_EQ(readFile("GAME.SAV").size(), 1000u);
}

TEST_F(Loop, LinesThatDrawNothingAreNoWaitForAKey) {
    // Labels and variables only: the story file is read all the time, so
    // the Esc poll before every line is no wait, and no line stands still
    // until the next timer tick.
    std::string script;
    for (int i = 0; i < 2000; i++) script += i % 2 ? "VW 1 1\n" : "LABEL" + std::to_string(i) + "\n";
    writeStory("S", script + "END\n");
    uint64_t start = pc::now();
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(variable(1), 1);
    EXPECT_LT(pc::now() - start, uint64_t(pc::PIT_HZ) / 2);
}

// ---------------------------------------------------------------- pictures

TEST_F(Loop, PictureArgumentsAreNarrowedAsTheHandlerNeedsThem) {
    writeFile("PIC.DAT", pictureRecord(8, 4, 9) + pictureRecord(16, 2, 12));
    std::string pal(96, '\0');
    pal[48 + 3 * 12] = char(200), pal[48 + 3 * 12 + 1] = char(100), pal[48 + 3 * 12 + 2] = char(40);
    writeFile("PIC.PAL", pal);
    // x 65546 and y 65556 are 10 and 20 as 16-bit numbers, records 257 are 1.
    writeStory("S", "PI 65546 65556 pic.dat 257 PIC.PAL 257\n");
    playStory("S");
    EXPECT_EQ(pc::vga().pixel(10, 20), 12);
    EXPECT_EQ(pc::vga().pixel(25, 21), 12);
    EXPECT_NE(pc::vga().pixel(26, 21), 12);
    EXPECT_NE(pc::vga().pixel(10, 22), 12);
    const uint8_t* dac = pc::vga().dac(pc::vga().attribute(12));
    EXPECT_EQ(dac[0], 50);
    EXPECT_EQ(dac[1], 25);
    EXPECT_EQ(dac[2], 10);
}

TEST_F(Loop, PictureNamesThatDoNotFitOpenNothing) {
    writeFile("PIC.DAT", pictureRecord(8, 4, 9));
    writeFile("LONGNAME1.DAT", pictureRecord(8, 4, 9));
    std::string pal(48, '\0');
    pal[3 * 9] = char(252);
    writeFile("PIC.PAL", pal);
    writeFile("VERYLONGNAME.PAL", pal);
    const uint8_t before = pc::vga().dac(pc::vga().attribute(9))[0];
    // 14 bytes with its blank: too long for the name buffer.
    writeStory("S", "PI 0 0 LONGNAME1.DAT 0 PIC.PAL 0\nPI 0 100 PIC.DAT 0 VERYLONGNAME.PAL 0\n");
    playStory("S");
    EXPECT_NE(pc::vga().pixel(0, 0), 9);
    EXPECT_EQ(pc::vga().dac(pc::vga().attribute(9))[0], 63);   // the first line's palette
    EXPECT_EQ(pc::vga().pixel(0, 100), 9);                      // the second line's picture
    (void)before;
}

TEST_F(Loop, ScreenPictureComesInFourBands) {
    std::string bands;
    for (int i = 0; i < 4; i++) bands += pictureRecord(640, 120, 10 + i);
    writeFile("SCENE.DAT", bands);
    std::string pal(96, '\0');
    pal[48 + 3 * 13] = char(4 * 33);
    writeFile("SCENE.PAL", pal);
    writeStory("S", "SPI scene.dat SCENE.PAL\n");
    playStory("S");
    EXPECT_EQ(pc::vga().pixel(5, 10), 10);
    EXPECT_EQ(pc::vga().pixel(600, 130), 11);
    EXPECT_EQ(pc::vga().pixel(300, 300), 12);
    EXPECT_EQ(pc::vga().pixel(639, 470), 13);
    EXPECT_EQ(pc::vga().dac(pc::vga().attribute(13))[0], 33);
}

// ---------------------------------------------------------------- other handlers

TEST_F(Loop, TextAnimationAndVariableWordsReachTheirHandlers) {
    writeFile("FACE.DAT", pictureRecord(8, 8, 1) + pictureRecord(8, 8, 2) + pictureRecord(8, 8, 3));
    writeStory("S",
               "TAS 65537\n"                      // slot 1
               "F 5 6 FACE.DAT 0\nF 5 6 FACE.DAT 1\nF 5 6 FACE.DAT 2\n"
               "VW 1 1\n"
               "PS 2\nVW 2 1\nVW 3 1\n"           // two text lines, not run
               "TS 1\nVW 4 1\n"
               "VW 5 300\nVR 5\nVN 44 1\nVW 6 1\n"
               "VN 45 1\nVW 7 1\n"
               "VW 8 1\n");
    playStory("S");
    EXPECT_NE(TALKANIMATE[1].buffer[0], nullptr);
    EXPECT_NE(TALKANIMATE[1].buffer[2], nullptr);
    EXPECT_EQ(TALKANIMATE[1].x, 5);
    EXPECT_EQ(TALKANIMATE[1].y, 6);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(2), 0);
    EXPECT_EQ(variable(3), 0);
    EXPECT_EQ(variable(4), 0);
    EXPECT_EQ(host.waits, 2);   // one page mark each for PS and TS
    EXPECT_EQ(VARCOUNT, 44);
    EXPECT_EQ(variable(6), 1);
    EXPECT_EQ(variable(7), 0);
    EXPECT_EQ(variable(8), 1);

    writeStory("E", "TAE 1\n");
    playStory("E");
    EXPECT_EQ(TALKANIMATE[1].buffer[0], nullptr);
}

// ---------------------------------------------------------------- GT

TEST_F(Loop, GotoGoesOnAfterTheLabelLine) {
    // Target records, one a line; "<empty>" is a record of no bytes at all.
    struct Case { const char* gt; const char* target; const char* vars; } cases[] = {
        // label as the last word: its last character is left out of the comparison
        {"GT B start", "VW 2 1\nSTART\nVW 3 1", "0001"},
        {"GT B START", "VW 2 1\nStarling\nVW 3 1", "0001"},
        // another word behind it: the label carries its blank and is compared whole
        {"GT B START X", "VW 2 1\nSTARLING\nSTART here\nVW 3 1", "0001"},
        {"GT B START X", "VW 2 1\nSTAR\nVW 3 1", "0000"},
        // a one-character label finds the first record, whatever it is
        {"GT B Q", "VW 2 1\nVW 3 1", "0001"},
        // an empty label finds only an empty record
        {"GT B ", "VW 2 1\n\nVW 3 1", "0000"},
        {"GT B ", "VW 2 1\n<empty>\nVW 3 1", "0001"},
        {"GT B", "VW 2 1\n<empty>\nVW 3 1", "0001"},   // no label word: empty too
        {"GT b LABEL", "label\nVW 3 1", "0001"},
        // a missing label or story ends the story
        {"GT B NOWHERE", "VW 2 1\nVW 3 1", "0000"},
        {"GT NOSUCH LABEL", "LABEL\nVW 3 1", "0000"},
        {"GT TOOLONGNAME LABEL", "LABEL\nVW 3 1", "0000"},
    };
    const std::string end(1, char(STORY_LINE_END));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gt) + " / " + c.target);
        writeStory("A", std::string(c.gt) + "\nVW 1 1\n");
        std::string b = storywriter::storyHeader(), target = c.target;
        for (size_t pos = 0; pos <= target.size();) {
            size_t nl = std::min(target.find('\n', pos), target.size());
            std::string line = target.substr(pos, nl - pos);
            b += storywriter::storyRecord(line == "<empty>" ? "" : line + end);
            pos = nl + 1;
        }
        writeFile("B.KIB", b);
        writeFile("TOOLONGNAME.KIB", b);
        EXPECT_EQ(playStory("A"), STORY_ENDED);
        std::string vars;
        for (int k = 0; k < 4; k++) vars += char('0' + variable(k));
        EXPECT_EQ(vars, c.vars);
    }
}

TEST_F(Loop, GotoIntoTheSameStoryJumpsBackwards) {
    writeStory("SELF",
               "VW 1 1\n"
               "TOP\n"
               "VR 5\n"
               "VN 1 2\n"
               "VW 7 1\n"     // only on the second pass
               "END\n"
               "VW 5 1\n"
               "GT SELF TOP\n"
               "VW 8 1\n");   // never: the jump went back
    EXPECT_EQ(playStory("SELF"), STORY_ENDED);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(5), 1);
    EXPECT_EQ(variable(7), 1);
    EXPECT_EQ(variable(8), 0);
}

TEST_F(Loop, MenuChoiceAndVariablesCarryOverAJump) {
    host.keys = {NO_KEY, KEY_DOWN, KEY_ENTER};
    writeStory("A", "M 2\n one\n two\nVW 3 9\nGT B GO\n");
    writeStory("B", "GO\nMN 1 1\nVW 1 1\nVR 3\nVN 9 1\nVW 2 1\n");
    playStory("A");
    EXPECT_EQ(MENUCOUNT, 1);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(2), 1);
}

// ---------------------------------------------------------------- M and MN

TEST_F(Loop, MenuChoiceSteersTheStory) {
    struct Case { std::vector<uint16_t> keys; int chosen; } cases[] = {
        {{KEY_ENTER}, 0},
        {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, 2},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_ENTER}, 1},
        {{KEY_UP, KEY_A, KEY_ENTER}, 0},
        {{KEY_DOWN, KEY_ESC}, -1},
    };
    writeStory("S",
               "M 3\n 첫째\n 둘째\n 셋째\n"
               "MN 0 1\nVW 1 1\n"
               "MN 1 1\nVW 2 1\n"
               "MN 2 1\nVW 3 1\n"
               "MN -1 1\nVW 4 1\n"
               "MN 65535 1\nVW 5 1\n");   // 65535 is -1 as a 16-bit number
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        host.keys.assign(c.keys.begin(), c.keys.end());
        host.keys.push_front(NO_KEY);   // the poll before the M line
        playStory("S");
        EXPECT_EQ(MENUCOUNT, c.chosen);
        for (int k = 0; k < 3; k++) EXPECT_EQ(variable(k + 1), k == c.chosen ? 1 : 0) << k;
        EXPECT_EQ(variable(4), c.chosen == -1 ? 1 : 0);
        EXPECT_EQ(variable(5), c.chosen == -1 ? 1 : 0);
        EXPECT_TRUE(host.keys.empty());
    }
}

TEST_F(Loop, MenuWithoutEntriesIsNoMenu) {
    for (const char* count : {"0", "-3", "65536", "99999999999999999999999"}) {
        SCOPED_TRACE(count);
        MENUCOUNT = 5;
        writeStory("S", std::string("M ") + count + "\nVW 1 1\n");
        playStory("S");
        EXPECT_EQ(MENUCOUNT, 5);
        EXPECT_EQ(variable(1), 1);   // the next line runs as a script line
    }
}

TEST_F(Loop, MenuCountIsNarrowedTo16Bits) {
    host.keys = {NO_KEY, KEY_DOWN, KEY_DOWN, KEY_ENTER};
    writeStory("S", "M 65538\n a\n b\nVW 1 1\n");   // two entries
    playStory("S");
    EXPECT_EQ(MENUCOUNT, 1);
    EXPECT_EQ(variable(1), 1);
}

TEST_F(Loop, MenuEntriesMissingAtTheEndOfTheFileAreEmpty) {
    host.keys = {NO_KEY, KEY_DOWN, KEY_DOWN, KEY_ENTER};
    writeStory("S", "M 3\n only\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(MENUCOUNT, 2);
}

TEST_F(Loop, HugeMenuShowsWhatFitsAndKeepsItsLines) {
    std::string script = "M 1000\n";
    for (int i = 0; i < 1000; i++) script += " entry " + std::to_string(i) + "\n";
    script += "VW 1 1\n";
    writeStory("S", script);
    host.keys.assign(40, KEY_DOWN);
    host.keys.push_front(NO_KEY);
    host.keys.push_back(KEY_ENTER);
    playStory("S");
    EXPECT_EQ(MENUCOUNT, 26);   // 27 entries fit on the 480-line screen
    EXPECT_EQ(variable(1), 1);  // the other entry lines were not run

    // A count far past the end of the file.
    host.keys = {NO_KEY, KEY_ENTER};
    writeStory("S", "M 32767\n a\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(MENUCOUNT, 0);
}

TEST_F(Loop, MenuEntriesTooWideForTheScreenAreCut) {
    std::string wide;
    for (int i = 0; i < 39; i++) wide += "한";   // 78 bytes and the line-end byte
    host.keys = {NO_KEY, KEY_DOWN, KEY_ENTER};
    writeStory("S", "M 2\n" + wide + "\n" + wide + "x\nVW 1 1\n");
    playStory("S");
    EXPECT_EQ(MENUCOUNT, 1);
    EXPECT_EQ(variable(1), 1);
}

TEST_F(Loop, MenuWithoutMemoryIsAbandonedAfterANotice) {
    reboot([](pc::Config& c) { c.nearHeap = 8; });
    startScreen();
    MENUCOUNT = 4;
    writeStory("S", "M 2\nVW 1 1\nVW 2 1\n");
    playStory("S");
    EXPECT_EQ(MENUCOUNT, 4);
    EXPECT_EQ(host.waits, 1);     // the notice waited for its key
    EXPECT_EQ(variable(1), 1);    // the entry lines ran as script lines
    EXPECT_EQ(variable(2), 1);
}

TEST_F(Loop, MenuNumberSkipsRecordsOfAnyKind) {
    struct Case { const char* mn; const char* vars; } cases[] = {
        {"MN 3 4", "0001"},        // a PS line and its text line are two records
        {"MN 0 4", "1101"},
        {"MN 3 0", "1101"},
        {"MN 3 -2", "1101"},
        {"MN 3 65537", "0101"},    // 1 as a 16-bit count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mn);
        writeStory("S", std::string(c.mn) + "\nVW 1 1\nPS 1\nVW 2 1\nVW 2 1\nVW 4 1\n");
        // the text line "VW 2 1" is never run; the one after it only when not skipped
        playStory("S");
        std::string vars;
        for (int k = 1; k <= 4; k++) vars += char('0' + variable(k));
        EXPECT_EQ(vars, c.vars);
    }
    writeStory("S", "MN 3 100\nVW 1 1\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(variable(1), 0);
}

// ---------------------------------------------------------------- Esc between lines

TEST_F(Loop, EscBetweenLinesOpensTheUserMenu) {
    struct Case { std::vector<uint16_t> menuKeys; const char* vars; } cases[] = {
        {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, "1100"},   // quit: the story ends before line 3
        {{KEY_ENTER}, "1111"},                       // save: nothing happens
        {{KEY_DOWN, KEY_ENTER}, "1111"},             // load: nothing happens
        {{KEY_ESC}, "1111"},                         // left with Esc
    };
    writeFile("BG.MID", tune(60));
    writeStory("S", "PM BG.MID\nVW 1 1\nVW 2 1\nVW 3 1\nVW 4 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vars);
        // Keys typed ahead are taken one a record: Esc is seen at VW 3.
        pc::keyboard().push(KEY_A);
        pc::keyboard().push(KEY_A);
        pc::keyboard().push(KEY_A);
        pc::keyboard().push(KEY_ESC);
        host.keys.assign(c.menuKeys.begin(), c.menuKeys.end());
        EXPECT_EQ(playStory("S"), STORY_ENDED);
        std::string vars;
        for (int k = 1; k <= 4; k++) vars += char('0' + variable(k));
        EXPECT_EQ(vars, c.vars);
        bool quit = std::string(c.vars) == "1100";
        EXPECT_EQ(flagMidiPlay, quit ? 0 : 1);
        uint8_t buf[STORY_LINE_BUFFER];
        if (quit) {
            EXPECT_EQ(GetString(buf), -1);
        }
        EXPECT_TRUE(host.keys.empty());
        StopMusic();
    }
}

TEST_F(Loop, QuitBeforeTheFirstLineRunsNothing) {
    pc::keyboard().push(KEY_ESC);
    host.keys = {KEY_UP, KEY_DOWN, KEY_DOWN, KEY_ENTER};
    writeStory("S", "VW 1 1\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(variable(1), 0);
}

TEST_F(Loop, UserMenuShowsItsThreeEntries) {
    host.keys = {KEY_DOWN, KEY_DOWN, KEY_ENTER};
    EXPECT_EQ(UserMenu(), -1);
    host.keys = {KEY_DOWN, KEY_ENTER};
    EXPECT_EQ(UserMenu(), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(LISTMENU[2]), "\x20\x89\x41\xB7\xB1\x20\x20\xA0\x61\xC3\xA1\x8B\xA1");
}

// ---------------------------------------------------------------- damaged story files

TEST_F(Loop, TruncatedStoryEndsWithoutHarm) {
    storywriter::Written w = storywriter::writeScript("VW 1 1\nPS 3\nfirst line\nsecond line\nVW 2 1\n");
    ASSERT_TRUE(w.problems.empty());
    // Cut inside the second text line.
    size_t cut = w.story.size() - 8 - 14 + 5;
    writeFile("S.KIB", w.story.substr(0, cut));
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(2), 0);
    EXPECT_EQ(host.waits, 1);
}

TEST_F(Loop, OverlongRecordKeepsTheStoryInStep) {
    std::string end(1, char(STORY_LINE_END));
    std::string records = storywriter::storyRecord("VW 1 1 " + std::string(190, 'x') + end) +
                          storywriter::storyRecord("VW 2 1" + end);
    writeFile("S.KIB", storywriter::storyHeader() + records);
    playStory("S");
    EXPECT_EQ(variable(1), 1);
    EXPECT_EQ(variable(2), 1);
}
