// Story variables in GAME.SAV: VW, VR and VN.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "story/story.h"
#include "story/storyformat.h"
#include "storydir.h"
#include "testfiles.h"

namespace {

// Checks the script handlers for story variables, which live one byte each in GAME.SAV: VW stores
// a byte at an offset, VR loads one into VARCOUNT, and VN skips story records when VARCOUNT
// differs from its number. StartVar has to run first, since it lays down the 1000 zero bytes that
// the other calls work on. Most tests hand a single line straight to a handler and then look at
// VARCOUNT and at the bytes of the file. Others play short scripts through MainLoop, which starts
// the variables itself. When the file cannot take a write, the values are kept in memory for the
// run and this one line goes to standard error.
const char CANNOT_WRITE[] = "game: GAME.SAV cannot be written: story variables are kept for this run only\n";

// Starts a test with a fresh GAME.SAV in the story folder and VARCOUNT at 0. Tests that need
// StartVar to meet a different file or disk change that first and call it again.
class Vars : public StoryDir {
protected:
    void SetUp() override {
        // The folder has to exist before StartVar creates GAME.SAV in it.
        StoryDir::SetUp();
        VARCOUNT = 0;
        StartVar();
    }
    void TearDown() override {
        // Some tests leave their story file open, so it is closed here before the base class tears
        // down.
        StoryFileClose();
        StoryDir::TearDown();
    }

    // A script line as a handler receives it: its line-end byte included.
    static std::string line(const std::string& text) { return text + char(STORY_LINE_END); }

    // Calls a handler directly, without a story file. The buffer is zeroed first, so the copied
    // line is followed by zeros. The copy has no length check: text and line-end byte together
    // must fit in STORY_LINE_BUFFER.
    static void run(void (*handler)(uint8_t*), const std::string& text) {
        uint8_t buf[STORY_LINE_BUFFER] = {};
        std::string l = line(text);
        std::memcpy(buf, l.data(), l.size());
        handler(buf);
    }

    std::string save() { return readFile("GAME.SAV"); }

    // The text of the next story record, without its line-end byte; "EOF" at
    // the end of the story file.
    static std::string next() {
        uint8_t buf[STORY_LINE_BUFFER] = {};
        if (GetString(buf) == -1) return "EOF";
        std::string s(reinterpret_cast<char*>(buf));
        // pop_back on an empty string is undefined, hence the test.
        if (!s.empty()) s.pop_back();
        return s;
    }
};

TEST_F(Vars, StartWritesThousandZeroBytesOverAnyOldFile) {
    // Longer than 1000 bytes and not zero, so the old file must be both cut short and overwritten
    // to pass.
    writeFile("GAME.SAV", std::string(3000, '\xFF'));
    StartVar();
    EXPECT_EQ(save(), std::string(1000, '\0'));
}

TEST_F(Vars, WrittenValueIsReadBack) {
    // A row writes with vw, expects value at file offset at, then reads it back with vr. 300 is
    // 256 + 44, so 44 is stored; -1 becomes 255 and 256 becomes 0.
    struct Case { const char* vw; const char* vr; uint8_t value; size_t at; };
    const Case cases[] = {
        {"VW 5 300", "VR 5", 44, 5},      // the low 8 bits of the value
        {"VW 0 255", "VR 0", 255, 0},
        {"VW 999 1", "VR 999", 1, 999},
        {"VW 7 -1", "VR 7", 255, 7},
        {"VW 12 256", "VR 12", 0, 12},
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a VR that leaves VARCOUNT alone is noticed.
        VARCOUNT = 123;
        run(WriteVarMenu, c.vw);
        std::string s = save();
        ASSERT_EQ(s.size(), 1000u) << c.vw;
        // Plain char may be signed, and a stored 255 would then compare as -1.
        EXPECT_EQ(uint8_t(s[c.at]), c.value) << c.vw;
        run(ReadVarMenu, c.vr);
        EXPECT_EQ(VARCOUNT, c.value) << c.vr;
    }
}

TEST_F(Vars, WriteTouchesOnlyItsByte) {
    run(WriteVarMenu, "VW 500 9");
    std::string expect(1000, '\0');
    expect[500] = 9;
    EXPECT_EQ(save(), expect);
}

TEST_F(Vars, NeverWrittenReadsZero) {
    VARCOUNT = 77;
    run(ReadVarMenu, "VR 42");
    EXPECT_EQ(VARCOUNT, 0);
}

TEST_F(Vars, ReadPastTheEndReadsZero) {
    for (const char* vr : {"VR 1000", "VR 5000", "VR -1"}) {
        VARCOUNT = 77;
        run(ReadVarMenu, vr);
        EXPECT_EQ(VARCOUNT, 0) << vr;
    }
    // Reading past the end must not lengthen the file.
    EXPECT_EQ(save().size(), 1000u);
}

TEST_F(Vars, WritePastTheEndExtendsWithZeros) {
    run(WriteVarMenu, "VW 2000 3");
    std::string s = save();
    // Offset 2000 is the 2001st byte. The gap from 1000 to 1999 is filled with zeros, which is why
    // VR 1500 below gives 0.
    ASSERT_EQ(s.size(), 2001u);
    std::string expect(2001, '\0');
    expect[2000] = 3;
    EXPECT_EQ(s, expect);
    run(ReadVarMenu, "VR 2000");
    EXPECT_EQ(VARCOUNT, 3);
    run(ReadVarMenu, "VR 1500");
    EXPECT_EQ(VARCOUNT, 0);
    // A negative number is an offset of 65535 and more.
    run(WriteVarMenu, "VW -1 8");
    // -1 lands on offset 65535, so the file grows to 65535 + 1 bytes.
    EXPECT_EQ(save().size(), 65536u);
    run(ReadVarMenu, "VR -1");
    EXPECT_EQ(VARCOUNT, 8);
}

// Two writes fail but the line is said once, and the writes do not create the file again. Variable
// 5, never written, still reads 0.
TEST_F(Vars, SaveFileGoneKeepsWhatWasWrittenForTheRun) {
    std::filesystem::remove(dir / "GAME.SAV");
    testing::internal::CaptureStderr();
    run(WriteVarMenu, "VW 3 9");
    run(WriteVarMenu, "VW 4 300");
    EXPECT_FALSE(exists("GAME.SAV"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    struct Case { const char* vr; uint8_t value; };
    for (const Case& c : {Case{"VR 3", 9}, Case{"VR 4", 44}, Case{"VR 5", 0}}) {
        VARCOUNT = 77;
        run(ReadVarMenu, c.vr);
        EXPECT_EQ(VARCOUNT, c.value) << c.vr;
    }
}

// The line is said outside the machine: the write that says it takes the
// machine time of one that does not.
TEST_F(Vars, SayingTheLostFileTakesNoMachineTime) {
    std::filesystem::remove(dir / "GAME.SAV");
    testing::internal::CaptureStderr();
    // Both writes find the file gone and differ just in the message, so equal differences of the
    // clock show that the message costs nothing.
    uint64_t t0 = pc::now();
    run(WriteVarMenu, "VW 3 9");
    uint64_t t1 = pc::now();
    run(WriteVarMenu, "VW 4 9");
    uint64_t t2 = pc::now();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    EXPECT_EQ(t1 - t0, t2 - t1);
}

TEST_F(Vars, UncreatableSaveFileKeepsVariablesForTheRun) {
    // A folder in the way: the file can be neither created nor opened.
    std::filesystem::remove(dir / "GAME.SAV");
    // The file from SetUp had to go first, as a directory cannot be made over it.
    std::filesystem::create_directory(dir / "GAME.SAV");
    testing::internal::CaptureStderr();
    StartVar();
    run(WriteVarMenu, "VW 3 9");
    // Offset 65535 again, read back below as VR 65535: the values kept in memory use the same
    // offsets as the file.
    run(WriteVarMenu, "VW -1 8");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    struct Case { const char* vr; uint8_t value; };
    for (const Case& c : {Case{"VR 3", 9}, Case{"VR 65535", 8}, Case{"VR 2", 0}, Case{"VR 5000", 0}}) {
        VARCOUNT = 77;
        run(ReadVarMenu, c.vr);
        EXPECT_EQ(VARCOUNT, c.value) << c.vr;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "GAME.SAV"));
}

TEST_F(Vars, WorkingSaveFileSaysNothing) {
    testing::internal::CaptureStderr();
    StartVar();
    run(WriteVarMenu, "VW 3 9");
    // Growing the file past its 1000 bytes is an ordinary write and gives no message.
    run(WriteVarMenu, "VW 3000 1");
    run(ReadVarMenu, "VR 3");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(VARCOUNT, 9);
}

// A variable file that an outside hand changes is read as it stands.
TEST_F(Vars, WorkingSaveFileIsWhatReadsSee) {
    run(WriteVarMenu, "VW 3 9");
    std::string s = save();
    // Changes the stored 9 to 4 behind the program's back. Reading 4 shows that VR goes to the
    // file while it works, not to a remembered value.
    s[3] = 4;
    writeFile("GAME.SAV", s);
    run(ReadVarMenu, "VR 3");
    EXPECT_EQ(VARCOUNT, 4);
}

// The same fixture on a machine whose disk refuses writes. The tests put the old GAME.SAV there
// with writeFile, outside that machine.
class WriteProtected : public Vars {
protected:
    pc::Config machine() override {
        pc::Config c;
        c.writeProtected = true;
        return c;
    }
};

// GAME.SAV of an earlier run on a disk that cannot be written.
TEST_F(WriteProtected, OldSaveFileIsNotReadAsThisRunsVariables) {
    std::string old(1000, '\0');
    old[1] = 9;
    old[2] = 5;
    writeFile("GAME.SAV", old);
    testing::internal::CaptureStderr();
    StartVar();
    VARCOUNT = 77;
    run(ReadVarMenu, "VR 1");
    // The old file has 9 here. StartVar could not clear it, so the variable must count as 0 for
    // this run.
    EXPECT_EQ(VARCOUNT, 0);
    run(WriteVarMenu, "VW 2 7");
    run(ReadVarMenu, "VR 2");
    EXPECT_EQ(VARCOUNT, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    EXPECT_EQ(save(), old);
}

TEST_F(WriteProtected, StoryTakesTheBranchOfThisRun) {
    std::string old(1000, '\0');
    old[1] = 9;
    writeFile("GAME.SAV", old);
    // With variable 1 read as 0, VN 0 2 matches and the next two records run, leaving VARCOUNT at
    // 4. Had the old 9 been read, VW 3 4 and VR 3 would be skipped and VARCOUNT would stay 9.
    writeStory("S", {"VR 1", "VN 0 2", "VW 3 4", "VR 3", "END"});
    testing::internal::CaptureStderr();
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("S")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    EXPECT_EQ(VARCOUNT, 4);   // variable 1 read 0, so nothing was skipped
    EXPECT_EQ(save(), old);
}

// A machine on which a file can grow to LIMIT bytes. The aliases below are needed because TEST_F
// builds class names from the fixture name, which a name with angle brackets does not allow.
template <long LIMIT>
class FullDisk : public Vars {
protected:
    pc::Config machine() override {
        pc::Config c;
        c.fileSizeLimit = LIMIT;
        return c;
    }
};
using RoomForThousand = FullDisk<1000>;
using RoomForFiveHundred = FullDisk<500>;

// The 1000 bytes of StartVar just fit, so the start and VW 1 are silent. VW 5000 brings the
// message, VW 6000 does not repeat it, and VW 2, which has room, still reaches the file.
TEST_F(RoomForThousand, VariablesPastTheRoomAreKeptForTheRun) {
    testing::internal::CaptureStderr();
    StartVar();
    run(WriteVarMenu, "VW 1 7");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    run(WriteVarMenu, "VW 5000 3");
    run(WriteVarMenu, "VW 6000 4");
    run(WriteVarMenu, "VW 2 8");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    struct Case { const char* vr; uint8_t value; };
    for (const Case& c : {Case{"VR 1", 7}, Case{"VR 5000", 3}, Case{"VR 6000", 4}, Case{"VR 2", 8}, Case{"VR 3", 0}}) {
        VARCOUNT = 77;
        run(ReadVarMenu, c.vr);
        EXPECT_EQ(VARCOUNT, c.value) << c.vr;
    }
    // The file holds what fitted.
    std::string s = save();
    ASSERT_EQ(s.size(), 1000u);
    EXPECT_EQ(s[1], 7);
    EXPECT_EQ(s[2], 8);
}

// Here not even the 1000 zero bytes of StartVar fit. Variable 1 lies inside the limit and 800
// beyond it; both must read back, with one message for the whole run.
TEST_F(RoomForFiveHundred, SaveFileThatCannotBeMadeWhole) {
    testing::internal::CaptureStderr();
    StartVar();
    run(WriteVarMenu, "VW 1 7");
    run(WriteVarMenu, "VW 800 6");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    run(ReadVarMenu, "VR 1");
    EXPECT_EQ(VARCOUNT, 7);
    run(ReadVarMenu, "VR 800");
    EXPECT_EQ(VARCOUNT, 6);
}

// Every run says it once, and a run whose file works again reads the file.
TEST_F(RoomForThousand, EveryStartBeginsAfresh) {
    writeStory("S", {"VW 1 7", "VW 5000 3", "VR 5000", "END"});
    testing::internal::CaptureStderr();
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("S")));
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("S")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(CANNOT_WRITE) + CANNOT_WRITE);
    EXPECT_EQ(VARCOUNT, 3);
    testing::internal::CaptureStderr();
    // A new start forgets both the values kept in memory and that the message was said: VR 5000
    // drops from 3 to 0.
    StartVar();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    run(ReadVarMenu, "VR 5000");
    EXPECT_EQ(VARCOUNT, 0);
    run(ReadVarMenu, "VR 1");
    EXPECT_EQ(VARCOUNT, 0);
    EXPECT_EQ(save(), std::string(1000, '\0'));
}

// A story folder whose GAME.SAV leads out of it.
TEST_F(Vars, LinkedSaveFileLeavesItsTargetAlone) {
    // The target lies beside the story folder, so the link reaches it through .. and the test
    // removes it itself at the end.
    std::filesystem::path victim = dir.string() + "-victim";
    const std::string script = "#!/bin/sh\necho safe\n";
    { std::ofstream(victim, std::ios::binary) << script; }
    std::filesystem::remove(dir / "GAME.SAV");
    std::filesystem::create_symlink("../" + victim.filename().string(), dir / "GAME.SAV");
    writeStory("S", {"VW 0 65", "VW 1 66", "VW 20 10", "VW 65535 1", "VR 1", "END"});
    testing::internal::CaptureStderr();
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("S")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), CANNOT_WRITE);
    EXPECT_EQ(fileText(victim), script);
    EXPECT_EQ(std::filesystem::file_size(victim), script.size());
    // Variable 1 reads back 66 although nothing was written through the link: the run kept it in
    // memory.
    EXPECT_EQ(VARCOUNT, 66);
    std::filesystem::remove(victim);
}

TEST_F(Vars, VarNumSkipsUnlessLastReadValueMatches) {
    // A row sets VARCOUNT, runs vn on a story of the records A, B and C, and names the record that
    // is read next.
    struct Case { uint8_t varcount; const char* vn; const char* next; };
    const Case cases[] = {
        {44, "VN 44 2", "A"},     // equal: nothing skipped
        {0, "VN 44 2", "C"},      // differs: two records skipped
        {44, "VN 300 2", "A"},    // 300 compares as 44
        {0, "VN 256 2", "A"},     // 256 compares as 0
        {44, "VN 256 2", "C"},
        {0, "VN 1 0", "A"},       // a count of 0 or less skips nothing
        {0, "VN 1 -3", "A"},
        {0, "VN 1 1", "B"},
        {0, "VN 1 9", "EOF"},     // past the end is harmless
    };
    for (const Case& c : cases) {
        writeStory("VN", {"A", "B", "C"});
        // Opened anew for each row, because VN and next() move the read position on.
        StoryFileOpen(reinterpret_cast<uint8_t*>(const_cast<char*>("VN")));
        VARCOUNT = c.varcount;
        run(VarNumMenu, c.vn);
        EXPECT_EQ(next(), c.next) << c.vn << " with " << int(c.varcount);
        StoryFileClose();
    }
}

// VN counts raw records, not commands: PS 2 with its two text lines makes three, TAS with its
// three frame lines four, together 7. VARCOUNT is 0 from SetUp, so VN 1 differs and skips.
TEST_F(Vars, VarNumSkipsRecordsOfAnyKind) {
    writeStory("VN", {"PS 2", "one", "two", "TAS 0", "F 0 0 A.DAT 0", "F 0 0 A.DAT 1", "F 0 0 A.DAT 2", "LAST"});
    StoryFileOpen(reinterpret_cast<uint8_t*>(const_cast<char*>("VN")));
    run(VarNumMenu, "VN 1 7");
    EXPECT_EQ(next(), "LAST");
}

TEST_F(Vars, StoryRunKeepsVariablesAcrossAJump) {
    writeStory("FIRST", {"VW 3 5", "VW 4 300", "VR 3", "GT SECOND LBL"});
    // VARCOUNT is still 5 from VR 3 in FIRST. VN 5 1 matches, so VW 10 1 runs; VN 6 1 differs, so
    // VW 11 1 is skipped and byte 11 stays 0 in the expected file.
    writeStory("SECOND", {"PM NOTHERE.MID", "LBL", "VN 5 1", "VW 10 1", "VN 6 1", "VW 11 1", "VR 4", "END"});
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("FIRST")));
    std::string expect(1000, '\0');
    expect[3] = 5;
    expect[4] = 44;
    expect[10] = 1;
    EXPECT_EQ(save(), expect);
    EXPECT_EQ(VARCOUNT, 44);
}

TEST_F(Vars, EveryStoryStartClearsTheVariables) {
    writeStory("ONE", {"VW 3 5", "END"});
    writeStory("TWO", {"VR 3", "END"});
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("ONE")));
    EXPECT_EQ(uint8_t(save()[3]), 5);
    // Not 0, so the 0 expected at the end must come from VR 3 in the second story.
    VARCOUNT = 9;
    MainLoop(reinterpret_cast<uint8_t*>(const_cast<char*>("TWO")));
    EXPECT_EQ(save(), std::string(1000, '\0'));
    EXPECT_EQ(VARCOUNT, 0);   // VR read the cleared variable
}

}  // namespace
