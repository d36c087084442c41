// The dispatch records: linking, selecting, the mode-to-device table and the
// fatal entries.
#include "hangul/core_fixture.h"

#include <string>
#include <vector>

namespace {

// The index is the mode number and the value is the device slot, with -1 for no device. Mode 3
// gives slot 2, the one the EGA linker fills, and most dispatch tests rely on that pair.
TEST(AutoSelect, EveryModeNumber) {
    const int8_t expected[40] = {-1, 1, 2, 2, 3, 2, 0, 4, 4, 4, 6, 6, 2, 6, 5, 6, 5, 6, 5, 6,
                                 7,  7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    for (int16_t mode = 0; mode < 40; ++mode) EXPECT_EQ(_autoselect(mode), expected[mode]) << mode;
    // Just outside both ends of the table and at the int16_t limits, where a missing bound check
    // would read past the table.
    for (int16_t mode : {-1, -32768, 40, 41, 255, 32767}) EXPECT_EQ(_autoselect(mode), -1) << mode;
}

TEST(AutoSelect, PartEdgeCases) {
    EXPECT_EQ(_autoselect(3), 2);
    EXPECT_EQ(_autoselect(1), 1);
    EXPECT_EQ(_autoselect(6), 0);
    EXPECT_EQ(_autoselect(12), 2);
    EXPECT_EQ(_autoselect(0), -1);
    EXPECT_EQ(_autoselect(40), -1);
}

// True when every current entry is the unselected one / holds slot `device`.
bool allUnselected() {
    bool ok = true;
// Expanded once for each record in CORE_EACH_RECORD, so a record added to that list is checked
// here and reset by the fixture together.
#define CHECK_UNSELECTED(type, name) ok = ok && _##name == fatal_entry<type>::select;
    CORE_EACH_RECORD(CHECK_UNSELECTED)
#undef CHECK_UNSELECTED
    return ok;
}

// Compares pointers only, so it also holds when the slot still has its fatal link entry. The
// device must be a real slot number, as it indexes the arrays directly.
bool allCurrent(int device) {
    bool ok = true;
#define CHECK_CURRENT(type, name) ok = ok && _##name == CN_##name[device];
    CORE_EACH_RECORD(CHECK_CURRENT)
#undef CHECK_CURRENT
    return ok;
}

bool allUnlinked(int device) {
    bool ok = true;
#define CHECK_UNLINKED(type, name) ok = ok && CN_##name[device] == fatal_entry<type>::link;
    CORE_EACH_RECORD(CHECK_UNLINKED)
#undef CHECK_UNLINKED
    return ok;
}

// The records as the program finds them at load, taken before any test (and
// its fixture) writes them.
struct RecordsAtLoad {
    bool unselected;
    bool unlinked[DEVICE_SLOTS];
};
// The lambda runs during static initialisation, before main starts any test. Read later, the live
// records would show what resetRecords() or an earlier test left there.
const RecordsAtLoad kAtLoad = [] {
    RecordsAtLoad r{allUnselected(), {}};
    for (int d = 0; d < DEVICE_SLOTS; ++d) r.unlinked[d] = allUnlinked(d);
    return r;
}();

TEST(Dispatch, AtLoadNothingIsLinkedOrSelected) {
    EXPECT_TRUE(kAtLoad.unselected);
    for (int d = 0; d < DEVICE_SLOTS; ++d) EXPECT_TRUE(kAtLoad.unlinked[d]) << d;
}

// Each slot is checked by name because several operations share a function type. Swapping hhline
// and hvline, for example, both line_fn, would compile and still fill every slot.
TEST(Dispatch, LinkingFillsSlot2Only) {
    core::resetLibrary();
    linkhan(_stdhan_EGA_all_link);
    EXPECT_EQ(CN_hbackscroll[2], EGA_hbackscroll);
    EXPECT_EQ(CN_hclrscr[2], EGA_hclrscr);
    EXPECT_EQ(CN_hgetimage[2], EGA_hgetimage);
    EXPECT_EQ(CN_hgetpixel[2], EGA_hgetpixel);
    EXPECT_EQ(CN_hhline[2], EGA_hhline);
    EXPECT_EQ(CN_hloadregs[2], EGA_hloadregs);
    EXPECT_EQ(CN_hputfont8x16[2], EGA_hputfont8x16);
    EXPECT_EQ(CN_hputfont16x16[2], EGA_hputfont16x16);
    EXPECT_EQ(CN_hputfont12x24[2], EGA_hputfont12x24);
    EXPECT_EQ(CN_hputfont24x24[2], EGA_hputfont24x24);
    EXPECT_EQ(CN_hputfont8nx16m[2], EGA_hputfont8nx16m);
    EXPECT_EQ(CN_hputfont16nx16m[2], EGA_hputfont16nx16m);
    EXPECT_EQ(CN_hputimage[2], EGA_hputimage);
    EXPECT_EQ(CN_hputORfont8x16[2], EGA_hputORfont8x16);
    EXPECT_EQ(CN_hputORfont16x16[2], EGA_hputORfont16x16);
    EXPECT_EQ(CN_hputORfont12x24[2], EGA_hputORfont12x24);
    EXPECT_EQ(CN_hputORfont24x24[2], EGA_hputORfont24x24);
    EXPECT_EQ(CN_hputORfont8nx16m[2], EGA_hputORfont8nx16m);
    EXPECT_EQ(CN_hputORfont16nx16m[2], EGA_hputORfont16nx16m);
    EXPECT_EQ(CN_hputpixel[2], EGA_hputpixel);
    EXPECT_EQ(CN_hputsprite[2], EGA_hputsprite);
    EXPECT_EQ(CN_hsaveregs[2], EGA_hsaveregs);
    EXPECT_EQ(CN_hscroll[2], EGA_hscroll);
    EXPECT_EQ(CN_hvline[2], EGA_hvline);
    for (int d = 0; d < DEVICE_SLOTS; ++d)
        if (d != 2) {
            EXPECT_TRUE(allUnlinked(d)) << d;
        }
    EXPECT_TRUE(allUnselected());   // a linker never writes a current entry
}

TEST(Dispatch, SelectingDevice2AfterLinking) {
    core::resetLibrary();
    linkhan(_stdhan_EGA_all_link);
    // _autoselect(3) is 2, the slot just filled. Linking has to come first, because selecting
    // copies what the slots hold at that moment.
    selecthan(_all_select, _autoselect(3));
    EXPECT_TRUE(allCurrent(2));
    EXPECT_EQ(_hclrscr, EGA_hclrscr);
    EXPECT_EQ(_hputORfont16x16, EGA_hputORfont16x16);
}

// Slots run from 0 to 9, so -1 and 10 are the nearest bad numbers. Such a number is ignored: the
// entries stay unselected, or keep the device chosen before.
TEST(Dispatch, DeviceNumbersOutsideTheSlotsChangeNothing) {
    core::resetLibrary();
    linkhan(_stdhan_EGA_all_link);
    for (int16_t device : {-1, 10, -32768, 32767}) {
        selecthan(_all_select, device);
        EXPECT_TRUE(allUnselected()) << device;
    }
    selecthan(_all_select, 2);
    selecthan(_all_select, -1);
    EXPECT_TRUE(allCurrent(2));
}

// Linking updates the slots but not the current entries, so the fatal link entry copied by the
// early selection stays in use until a new selection is made.
TEST(Dispatch, SelectingBeforeLinkingIsNotRepairedByLinking) {
    core::resetLibrary();
    selecthan(_all_select, 2);
    EXPECT_TRUE(allCurrent(2));
    EXPECT_EQ(_hclrscr, fatal_entry<fill_fn>::link);
    linkhan(_stdhan_EGA_all_link);
    EXPECT_EQ(_hclrscr, fatal_entry<fill_fn>::link);
    EXPECT_EQ(_hvline, fatal_entry<line_fn>::link);
}

// Shared log of the four functions below. Linkers write a capital letter; selectors write a small
// one followed by the device number they were given, such as b7.
std::vector<std::string> calls;
void linkerA() { calls.push_back("A"); }
void linkerB() { calls.push_back("B"); }
void selectorA(int16_t d) { calls.push_back("a" + std::to_string(d)); }
void selectorB(int16_t d) { calls.push_back("b" + std::to_string(d)); }

TEST(Dispatch, ListsRunInOrderUpToTheNullEntry) {
    calls.clear();
    // The entry after nullptr must not run, which shows that the lists end at the null and carry
    // no length.
    const linkerptr_t links[] = {linkerA, linkerB, nullptr, linkerA};
    linkhan(links);
    // B stands before A here, so the expected b7, a7 proves that list order decides.
    const selectorptr_t selects[] = {selectorB, selectorA, nullptr, selectorB};
    selecthan(selects, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "b7", "a7"}));
}

// A null in first place makes the list empty. The entry behind it would show up in calls if the
// loop ran an element before testing it.
TEST(Dispatch, EmptyListsCallNothing) {
    core::resetLibrary();
    calls.clear();
    const linkerptr_t links[] = {nullptr, linkerA};
    linkhan(links);
    const selectorptr_t selects[] = {nullptr, selectorA};
    selecthan(selects, 2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(allUnlinked(2));
}

TEST(Dispatch, EachSelectorCopiesOnlyItsOwnRecord) {
    core::resetLibrary();
    LINK_EGA_all();
    // Just one record is selected, so _hvline must still hold its fatal select entry although its
    // slot has been linked.
    SELECT_hhline(2);
    EXPECT_EQ(_hhline, EGA_hhline);
    EXPECT_EQ(_hvline, fatal_entry<line_fn>::select);
    // A selection copies the pointer: relinking the slot later does not reach it.
    CN_hhline[2] = EGA_hvline;
    EXPECT_EQ(_hhline, EGA_hhline);
}

TEST(Dispatch, UnselectedEntryCallsTheFatalExit) {
    // With the default arguments exit throws pc::ExitCalled, so the fatal path can be observed
    // inside the test process instead of ending it.
    core::fresh();
    try {
        _hclrscr(0, 0, 1, 1, 1);
        // Reached only if the fatal entry comes back to its caller, which it must not do: the
        // drawing call has nothing valid to continue with.
        FAIL() << "returned";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_STREQ(_puterrmsg, "\r\nFatal error: Switch not selected!\r\n");
}

TEST(Dispatch, UnlinkedSlotCallsTheFatalExit) {
    core::fresh();
    // Slot 0 is in range, so the selection takes effect and copies the slot's link entry. That is
    // why the message speaks of the device and not of the switch.
    selecthan(_all_select, 0);
    try {
        (void)_hgetpixel(3, 4);
        FAIL() << "returned";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_STREQ(_puterrmsg, "\r\nFatal error: Device not linked!\r\n");
}

// ---------------------------------------------------------------- fatal paths, as processes

constexpr const char* kNotSelected = "^\r\nFatal error: Switch not selected!\r\n$";
// The anchors demand that the message is the entire error output, so any extra text before or
// after it fails the test.
constexpr const char* kNotLinked = "^\r\nFatal error: Device not linked!\r\n$";

// A machine in text mode whose exit ends the process.
void textMachine() { core::fresh({}, false); }

// Holds a 24x24 glyph, the largest unscaled one: 3 bytes a row for 24 rows make 72.
uint8_t glyph[72];

// Each statement runs in a child process, so its exit and its changes to the records do not reach
// the next one. The comma expression boots the machine first, which resets every record to
// unselected, and then makes the one call under test.
TEST(DispatchDeathTest, EveryUnselectedOperationEndsTheProgram) {
    EXPECT_EXIT((textMachine(), _hbackscroll(0, 0, 8, 8, 1)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hclrscr(0, 0, 8, 8, 1)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hgetimage(0, 0, 8, 8, glyph)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), (void)_hgetpixel(0, 0)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hhline(0, 0, 8, 1)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hloadregs()), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont8x16(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont16x16(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont12x24(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont24x24(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont8nx16m(0, 0, glyph, 15, 0, 2, 2)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputfont16nx16m(0, 0, glyph, 15, 0, 2, 2)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputimage(0, 0, 8, 8, glyph)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont8x16(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont16x16(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont12x24(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont24x24(0, 0, glyph, 15, 0, 1, 1)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont8nx16m(0, 0, glyph, 15, 0, 2, 2)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputORfont16nx16m(0, 0, glyph, 15, 0, 2, 2)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hputpixel(0, 0, 1)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hputsprite(0, 0, 8, 8, glyph, glyph)), ::testing::ExitedWithCode(1),
                kNotSelected);
    EXPECT_EXIT((textMachine(), _hsaveregs()), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hscroll(0, 0, 8, 8, 1)), ::testing::ExitedWithCode(1), kNotSelected);
    EXPECT_EXIT((textMachine(), _hvline(0, 0, 8, 1)), ::testing::ExitedWithCode(1), kNotSelected);
}

// Three ways to select a slot that has no driver: a device never linked, one linked only after it
// was selected, and the last slot, 9. All are valid numbers, so the link message appears and not
// the select one.
TEST(DispatchDeathTest, SelectedDeviceWithoutDriverEndsTheProgram) {
    EXPECT_EXIT((textMachine(), selecthan(_all_select, 0), _hclrscr(0, 0, 8, 8, 1)),
                ::testing::ExitedWithCode(1), kNotLinked);
    EXPECT_EXIT((textMachine(), selecthan(_all_select, 2), linkhan(_stdhan_EGA_all_link), _hvline(0, 0, 8, 1)),
                ::testing::ExitedWithCode(1), kNotLinked);
    EXPECT_EXIT((textMachine(), selecthan(_all_select, 9), _hputORfont16x16(0, 0, glyph, 15, 0, 1, 1)),
                ::testing::ExitedWithCode(1), kNotLinked);
}

// Start-up that finds no adapter for the mode leaves mode number 0, which
// selects nothing: the first drawing call ends the program.
TEST(DispatchDeathTest, NoAdapterForTheModeEndsAtTheFirstDrawing) {
    auto program = [] {
        core::fresh(core::machine(pc::Adapter::EGA), false);
        linkhan(_stdhan_EGA_all_link);
        inithan(initstdhan, 3, nullptr, nullptr);
        // _hanmode is 0 here and _autoselect(0) is -1, so the selection is ignored. The linked
        // slot 2 goes unused, and the message is the one for a switch not selected.
        selecthan(_all_select, _autoselect(_hanmode));
        hclrscr();
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(1), kNotSelected);
}

// In graphics mode the message waits until closing has brought back the
// text mode and the equipment word; the closing hooks report what they see.
void reportState(int16_t stage) {
    // Long enough for any stage value; the usual line, such as [0 mode 12 equipment 0021], has 26
    // characters.
    char line[64];
    pc::REGS r{};
    // BIOS video function 0Fh returns the current mode in AL.
    r.x.ax = 0x0F00;
    pc::int86(0x10, &r, &r);
    int n = std::snprintf(line, sizeof line, "[%d mode %02X equipment %04X]", stage, r.h.al,
                          pc::peek(0x40, 0x10));
    // Handle 2 is standard error, where the fatal message goes as well, so the test can check the
    // order of both in one output.
    pc::dos_write(2, line, unsigned(n));
}

TEST(DispatchDeathTest, InGraphicsModeTheMessageFollowsTheTextMode) {
    auto program = [] {
        core::fresh(core::machine(pc::Adapter::VGA), false);
        // Bits 4 and 5 of the equipment word give the initial video mode. 0x0031 has both set, for
        // monochrome; start-up changes them to colour, 0x0021, so the restored value can be told
        // from the one in graphics mode.
        pc::poke(0x40, 0x10, 0x0031);
        linkhan(_stdhan_EGA_all_link);
        initstdhan(3);
        // Installed after start-up and called twice while closing: stage 0 still sees mode 12h,
        // and stage 1 sees text mode 03h with the old equipment word.
        _hookclosehan = reportState;
        _hhline(0, 0, 10, 4);
    };
    // The brackets are escaped because the expected output is a regular expression. The message
    // comes last, since text written before the mode change would be lost from the screen.
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(1),
                "^\\[0 mode 12 equipment 0021\\]\\[1 mode 03 equipment 0031\\]"
                "\r\nFatal error: Switch not selected!\r\n$");
}

// The length is given by hand and must match the text, 14 characters.
void lateHandler() { pc::dos_write(2, "[exit handler]", 14); }

// With no graphics mode to close, the message is written before exit runs its handlers, so it
// stands ahead of the handler's text.
TEST(DispatchDeathTest, InTextModeTheMessageComesAtOnce) {
    auto program = [] {
        textMachine();
        pc::atexit(lateHandler);
        _hhline(0, 0, 10, 4);
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(1),
                "^\r\nFatal error: Switch not selected!\r\n\\[exit handler\\]$");
}

}  // namespace
