// Start-up in a video mode, the mode checks, the page rule and closing.
#include "hangul/core_fixture.h"

#include <cstring>
#include <vector>

namespace {

pc::Config ega() { return core::machine(pc::Adapter::EGA); }
pc::Config vga() { return core::machine(pc::Adapter::VGA); }

TEST(Startup, Mode3OnVgaSetsBiosMode12hAndTheEquipmentBits) {
    core::fresh(vga());
    // Set before start-up, because initstdhan must save this word as well as change it.
    pc::poke(0x40, 0x10, 0x4431);   // bits 5-4 = 11b (monochrome) beforehand
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_hanmode, 3);
    EXPECT_EQ(_bpsl, 80);
    EXPECT_EQ(_pxwidth, 640);
    EXPECT_EQ(_pyheight, 480);
    EXPECT_EQ(_pxmax, 639);
    EXPECT_EQ(_pymax, 479);
    EXPECT_EQ(_hmaxcolor, 15);
    EXPECT_EQ(_hmaxcolor24, 15);
    EXPECT_EQ(_dispseg, 0xA000);
    EXPECT_EQ(_page, 0);
    EXPECT_EQ(_isega, 0);
    EXPECT_EQ(_isgraphmode, 1);
    EXPECT_EQ(core::biosMode(), 0x12);
    EXPECT_TRUE(pc::vga().graphics());
    // Only bits 5-4 change, from 11b to 10b: 0x4431 less 0x10 is 0x4421. The old word is kept in
    // _lastSCW and the old video mode in _crtmode, for closing to put back.
    EXPECT_EQ(core::equipment(), 0x4421);
    EXPECT_EQ(_crtmode, 3);
    EXPECT_EQ(_lastSCW, 0x4431);
    EXPECT_EQ(hsetgraphmode, _stdhsetgraphmode);
    EXPECT_EQ(hrestorecrtmode, _stdhrestorecrtmode);
}

TEST(Startup, DefaultWindowCoversTheScreen) {
    core::fresh(vga());
    // No glyph is drawn here, so the font tables can be dummies. The test only follows the
    // pointers into the window and the default-font variables.
    hanfontinfo_t han = {nullptr, nullptr, nullptr, 8, 4, 4};
    static uint8_t body[1];
    han.body = body;
    static uint8_t eng[128][16];
    inithan(initstdhan, 3, &han, eng);
    EXPECT_EQ(_CW, &_defwin);
    EXPECT_EQ(_defwin.left, 0);
    EXPECT_EQ(_defwin.top, 0);
    EXPECT_EQ(_defwin.right, 639);
    EXPECT_EQ(_defwin.bottom, 479);
    EXPECT_EQ(_defwin.width, 640);
    EXPECT_EQ(_defwin.height, 480);
    EXPECT_EQ(_defwin.forecolor, 15);
    EXPECT_EQ(_defwin.backcolor, 0);
    EXPECT_EQ(_defwin.charspace, 8);
    EXPECT_EQ(_defwin.linespace, 16);
    EXPECT_EQ(_defwin.HAN, &han);
    EXPECT_EQ(_defwin.ENG, eng);
    EXPECT_EQ(_defwin.hputfont, &_hputfont16x16);
    EXPECT_EQ(_defwin.eputfont, &_hputfont8x16);
    EXPECT_EQ(_defhanfont, &han);
    EXPECT_EQ(_defengfont, eng);
    // Compares raw bytes, so the full-screen window must also match in the fields that are not
    // checked above.
    EXPECT_EQ(std::memcmp(&_fullscrwin, &_defwin, sizeof(window_t)), 0);
}

// The window runs from the home position to the edge of the screen, so its width is 639 - 100 + 1
// = 540. The cursor starts at its corner, in absolute pixels.
TEST(Startup, HomePositionPlacesTheDefaultWindow) {
    core::fresh(vga());
    _homepx = 100;
    _homepy = 40;
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_defwin.left, 100);
    EXPECT_EQ(_defwin.top, 40);
    EXPECT_EQ(_defwin.right, 639);
    EXPECT_EQ(_defwin.width, 540);
    EXPECT_EQ(_defwin.apx, 100);
    EXPECT_EQ(_defwin.apy, 40);
}

// Here x lies past 639 and y is negative. The window then gets the full size as well, not just a
// corrected corner.
TEST(Startup, HomePositionOffTheScreenFallsBackToTheWholeScreen) {
    core::fresh(vga());
    _homepx = 700;
    _homepy = -3;
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_defwin.left, 0);
    EXPECT_EQ(_defwin.top, 0);
    EXPECT_EQ(_defwin.width, 640);
    EXPECT_EQ(_defwin.height, 480);
    EXPECT_EQ(_defwin.charspace, 8);
    EXPECT_EQ(_defwin.linespace, 16);
}

// A refusal has to come before anything is changed: the text mode stays, and no exit handler is
// installed. Only _isega is already set, since the adapter has been identified by then.
TEST(Startup, Mode3OnAnEgaIsRefused) {
    core::fresh(ega());
    EXPECT_EQ(initstdhan(3), -11);
    EXPECT_EQ(_errorcode, -11);
    EXPECT_EQ(_isega, 1);
    EXPECT_EQ(_hanmode, 0);
    EXPECT_EQ(_isgraphmode, 0);
    EXPECT_EQ(_atexitinstalled, 0);
    EXPECT_EQ(core::biosMode(), 0x03);
}

struct ModeCase {
    const char* name;
    pc::Adapter adapter;
    // The mode the machine is in before start-up: 7 for the monochrome adapters and 3 for the
    // others.
    uint8_t biosMode;
    int16_t mode;
    // In these cases -21 is the answer to a mode number that is not accepted on any adapter tried,
    // and -11 the answer when the adapter cannot provide the mode.
    int16_t result;
    int16_t hanmode;   // the mode used when result is 0
};

class ModeCheck : public ::testing::TestWithParam<ModeCase> {};

// After a refusal the code must also be in _errorcode, and the library must still count as not
// started.
TEST_P(ModeCheck, Result) {
    const ModeCase& c = GetParam();
    core::fresh(core::machine(c.adapter, c.biosMode));
    EXPECT_EQ(initstdhan(c.mode), c.result);
    if (c.result == 0) {
        EXPECT_EQ(_hanmode, c.hanmode);
    } else {
        EXPECT_EQ(_errorcode, c.result);
        EXPECT_EQ(_hanmode, 0);
        EXPECT_EQ(_isgraphmode, 0);
    }
}

using pc::Adapter;
// Mode 0 lets the library choose: 3 on VGA, 2 on EGA, 1 on Hercules, and a refusal on CGA and MDA.
// Modes 2 and 6 work on EGA and VGA alike, mode 4 on VGA only. GoogleTest accepts only letters,
// digits and underscores in a case name, hence ModeMinus1Vga.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeCheck,
    ::testing::Values(ModeCase{"Mode5Vga", Adapter::VGA, 3, 5, -21, 0},
                      ModeCase{"Mode5Ega", Adapter::EGA, 3, 5, -21, 0},
                      ModeCase{"Mode5Cga", Adapter::CGA, 3, 5, -21, 0},
                      ModeCase{"Mode7Vga", Adapter::VGA, 3, 7, -21, 0},
                      ModeCase{"ModeMinus1Vga", Adapter::VGA, 3, -1, -21, 0},
                      ModeCase{"Mode0Ega", Adapter::EGA, 3, 0, 0, 2},
                      ModeCase{"Mode0Vga", Adapter::VGA, 3, 0, 0, 3},
                      ModeCase{"Mode0Hercules", Adapter::Hercules, 7, 0, 0, 1},
                      ModeCase{"Mode0Cga", Adapter::CGA, 3, 0, -11, 0},
                      ModeCase{"Mode0Mda", Adapter::MDA, 7, 0, -11, 0},
                      ModeCase{"Mode1Hercules", Adapter::Hercules, 7, 1, 0, 1},
                      ModeCase{"Mode1Vga", Adapter::VGA, 3, 1, -11, 0},
                      ModeCase{"Mode2Ega", Adapter::EGA, 3, 2, 0, 2},
                      ModeCase{"Mode2Vga", Adapter::VGA, 3, 2, 0, 2},
                      ModeCase{"Mode2Cga", Adapter::CGA, 3, 2, -11, 0},
                      ModeCase{"Mode4Vga", Adapter::VGA, 3, 4, 0, 4},
                      ModeCase{"Mode4Ega", Adapter::EGA, 3, 4, -11, 0},
                      ModeCase{"Mode6Ega", Adapter::EGA, 3, 6, 0, 6},
                      ModeCase{"Mode6Vga", Adapter::VGA, 3, 6, 0, 6},
                      ModeCase{"Mode6Hercules", Adapter::Hercules, 7, 6, -11, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, Mode0OnEgaWith64KIsRefused) {
    pc::Config c = ega();
    c.egaMemory = 0;
    core::fresh(c);
    EXPECT_EQ(initstdhan(0), -11);
    // The memory is raised again before the monochrome flag is set, so each of the two conditions
    // is shown to cause the refusal alone.
    c.egaMemory = 3;
    c.egaMono = true;
    core::fresh(c);
    EXPECT_EQ(initstdhan(0), -11);
}

TEST(Startup, Mode2OnEgaSetsBiosMode10h) {
    core::fresh(ega());
    ASSERT_EQ(initstdhan(2), 0);
    EXPECT_EQ(core::biosMode(), 0x10);
    EXPECT_EQ(_pymax, 349);
    EXPECT_EQ(_dispseg, 0xA000);
    EXPECT_EQ(_isega, 1);
}

TEST(Startup, PageOutOfRangeCountsAsPage0) {
    core::fresh(ega());
    _page = 5;
    ASSERT_EQ(initstdhan(2), 0);
    EXPECT_EQ(_page, 0);
    EXPECT_EQ(_dispseg, 0xA000);
}

// Page 1 starts 0x800 paragraphs, or 32768 bytes, after page 0. A picture of mode 2 takes 80 * 350
// = 28000 bytes and fits below it.
TEST(Startup, Page1OfMode2) {
    core::fresh(ega());
    _page = 1;
    ASSERT_EQ(initstdhan(2), 0);
    EXPECT_EQ(_page, 1);
    EXPECT_EQ(_dispseg, 0xA800);
}

// A picture of mode 3 takes 80 * 480 = 38400 bytes, more than the 32768 between the two pages, so
// a request for page 1 is turned into page 0.
TEST(Startup, Mode3AlwaysUsesPage0) {
    core::fresh(vga());
    _page = 1;
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_page, 0);
    EXPECT_EQ(_dispseg, 0xA000);
}

TEST(Startup, Mode4And6) {
    core::fresh(vga());
    ASSERT_EQ(initstdhan(4), 0);
    EXPECT_EQ(core::biosMode(), 0x13);
    EXPECT_EQ(_bpsl, 320);
    EXPECT_EQ(_hmaxcolor, 255);
    EXPECT_EQ(_dispseg, 0xA000);
    // A new machine is needed for the second start, since setting the graphics mode does nothing
    // while graphics are already on.
    core::fresh(vga());
    _page = 1;
    ASSERT_EQ(initstdhan(6), 0);
    EXPECT_EQ(core::biosMode(), 0x06);
    EXPECT_EQ(_hmaxcolor, 1);
    EXPECT_EQ(_pymax, 199);
    EXPECT_EQ(_dispseg, 0xB800);
    EXPECT_EQ(_page, 0);
}

TEST(Startup, HerculesPagesAreFilledAndPlaced) {
    for (int16_t page : {0, 1}) {
        core::fresh(core::machine(pc::Adapter::Hercules, 7));
        uint16_t seg = page == 0 ? 0xB000 : 0xB800;
        // Fills samples of the 32 KB page with a value other than 0, so the zeros found later
        // prove that start-up cleared it. The odd step of 997 reaches even and odd offsets in
        // turn.
        for (uint32_t off = 0; off < 0x8000; off += 997) pc::pokeb(seg, uint16_t(off), 0x5A);
        _page = page;
        ASSERT_EQ(initstdhan(1), 0);
        EXPECT_EQ(_dispseg, seg);
        EXPECT_EQ(_pxmax, 639);
        EXPECT_EQ(_pymax, 399);
        EXPECT_EQ(_hmaxcolor, 1);
        for (uint32_t off = 0; off < 0x8000; off += 997) EXPECT_EQ(pc::peekb(seg, uint16_t(off)), 0);
        // Interrupts must be on again when start-up returns.
        EXPECT_TRUE(pc::interruptsEnabled());
    }
}

// Waiting on this card would never see the status change, so the wait needs a limit of its own.
// The fill must still be complete, up to the last byte of the 32 KB page at 0x7FFF.
TEST(Startup, HerculesWaitEndsOnACardWhoseStatusNeverChanges) {
    core::fresh(core::machine(pc::Adapter::MDA, 7));
    _sethgcgraphmode(0, 0xFF);
    EXPECT_TRUE(pc::interruptsEnabled());
    EXPECT_EQ(pc::peekb(0xB000, 0x7FFF), 0xFF);
}

TEST(Startup, HerculesPageOtherThan0Or1DoesNothing) {
    core::fresh(core::machine(pc::Adapter::Hercules, 7));
    pc::pokeb(0xB000, 0, 0x33);
    _sethgcgraphmode(2, 0);
    EXPECT_EQ(pc::peekb(0xB000, 0), 0x33);
}

// With mode setting off, start-up works out the segment and the page and marks graphics as on, but
// leaves the BIOS mode at 3. Closing then only clears the mark.
TEST(Startup, WithoutModeSettingOnlyRecordsTheVideoMemory) {
    struct Case {
        int16_t mode, page;
        uint16_t seg;
        int16_t pageAfter;
    };
    // Page 7 of mode 2 and page 1 of modes 3 and 6 fall back to 0. Mode 4 keeps the number 1, yet
    // its segment stays 0xA000.
    for (Case c : {Case{2, 0, 0xA000, 0}, Case{2, 1, 0xA800, 1}, Case{2, 7, 0xA000, 0},
                   Case{3, 1, 0xA000, 0}, Case{4, 1, 0xA000, 1}, Case{6, 1, 0xB800, 0}}) {
        core::fresh(vga());
        _allowmodesetting = 0;
        _page = c.page;
        ASSERT_EQ(initstdhan(c.mode), 0);
        EXPECT_EQ(_dispseg, c.seg) << c.mode << "/" << c.page;
        EXPECT_EQ(_page, c.pageAfter) << c.mode << "/" << c.page;
        EXPECT_EQ(_isgraphmode, 1);
        EXPECT_EQ(core::biosMode(), 0x03);
        closehan();
        EXPECT_EQ(_isgraphmode, 0);
        EXPECT_EQ(core::biosMode(), 0x03);
    }
}

TEST(Startup, SetGraphModeDoesNothingWhileOn) {
    core::fresh(vga());
    ASSERT_EQ(initstdhan(3), 0);
    // A marker value. If the call ran again, it would overwrite _crtmode with the graphics mode
    // now in force, and closing would have no text mode to return to.
    _crtmode = 0x55;
    _stdhsetgraphmode();
    EXPECT_EQ(_crtmode, 0x55);
}

// ---------------------------------------------------------------- closing

std::vector<int> closeStages;
// Installed as _hookclosehan. One closing calls it twice, with 0 and then 1, so the list shows
// both the order and whether closing ran again.
void recordStage(int16_t stage) { closeStages.push_back(stage); }
int bgiCalls;
void bgiClose() { ++bgiCalls; }
int errWrites;
void countErr() { ++errWrites; }

TEST(Closing, RestoresTextModeAndEquipmentWord) {
    core::fresh(vga());
    pc::poke(0x40, 0x10, 0x4431);
    ASSERT_EQ(initstdhan(3), 0);
    closeStages.clear();
    _hookclosehan = recordStage;
    closehan();
    EXPECT_EQ(core::biosMode(), 0x03);
    EXPECT_EQ(core::equipment(), 0x4431);
    EXPECT_EQ(_isgraphmode, 0);
    EXPECT_EQ(closeStages, (std::vector<int>{0, 1}));
    closehan();   // nothing more once text mode is back
    EXPECT_EQ(closeStages.size(), 2u);
}

// A saved mode of 0 is treated as nothing to go back to, so closehan leaves both the video mode
// and the graphics mark alone.
TEST(Closing, KeptMode0LeavesGraphicsOn) {
    core::fresh(core::machine(pc::Adapter::VGA, 0x00));
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_crtmode, 0);
    closehan();
    EXPECT_EQ(_isgraphmode, 1);
    EXPECT_EQ(core::biosMode(), 0x12);
}

TEST(Closing, BgiCloseReplacesTheRestore) {
    core::fresh(vga());
    ASSERT_EQ(initstdhan(3), 0);
    bgiCalls = 0;
    // Must be set after start-up, which clears it. Its call takes the place of the BIOS mode
    // change, so the mode is still 12h afterwards.
    _BGIclosehan = bgiClose;
    closehan();
    EXPECT_EQ(bgiCalls, 1);
    EXPECT_EQ(core::biosMode(), 0x12);
}

TEST(Closing, StartUpClearsBgiClose) {
    core::fresh(vga());
    _BGIclosehan = bgiClose;
    ASSERT_EQ(initstdhan(3), 0);
    EXPECT_EQ(_BGIclosehan, nullptr);
}

TEST(Closing, RunsOnceAtExitAfterASecondStart) {
    core::fresh(vga());
    ASSERT_EQ(initstdhan(3), 0);
    // The text mode has to come back first; otherwise the second start would find graphics on and
    // skip setting the mode.
    _stdhrestorecrtmode();
    ASSERT_EQ(initstdhan(2), 0);
    EXPECT_EQ(_atexitinstalled, 1);
    closeStages.clear();
    _hookclosehan = recordStage;
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_EQ(closeStages, (std::vector<int>{0, 1}));
    EXPECT_EQ(core::biosMode(), 0x03);
}

TEST(Closing, WritesAKeptMessageLast) {
    core::fresh(vga());
    ASSERT_EQ(initstdhan(3), 0);
    errWrites = 0;
    // In graphics mode puterr leaves its writer in this hook. A counting function stands there
    // instead, to show that closehan calls it exactly once.
    _hookputerr = countErr;
    closehan();
    EXPECT_EQ(errWrites, 1);
}

// Without a start-up closehan returns before it reaches the message hook. The two function
// pointers must be callable even then, so they begin with functions that do nothing rather than
// with null.
TEST(Closing, NothingBeforeStartUp) {
    core::fresh(vga());
    errWrites = 0;
    _hookputerr = countErr;
    closehan();
    EXPECT_EQ(errWrites, 0);
    hrestorecrtmode();   // the load value does nothing
    hsetgraphmode();
    EXPECT_EQ(core::biosMode(), 0x03);
}

}  // namespace
