// Every machine profile answers the video BIOS, the video ROM and the
// Hercules status port the way adapter detection and the mode checks read
// them.
#include "machine_test.h"

namespace {

// Runs one BIOS video call, using the same register block for input and output. Registers the
// caller leaves out go in as zero. AH is the function and AL its argument, so video(0x12) sets
// mode 12h and video(0x0F00) asks for the current mode, returned in AL.
pc::REGS video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    pc::REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    pc::int86(0x10, &r, &r);
    return r;
}

// Compares up to 32768 readings of bit 7 with the first one and answers true at the eleventh that
// differs. A port stuck at one value, such as FFh, gives no differing reading and ends as false.
bool hercules() {
    uint8_t first = pc::inp(0x3BA) & 0x80;
    int differ = 0;
    for (int i = 0; i < 32768; ++i)
        if ((pc::inp(0x3BA) & 0x80) != first && ++differ > 10) return true;
    return false;
}

// Adapter detection as the screen library performs it.
int detect() {
    int result = -1;
    bool mode7 = video(0x0F00).h.al == 7;
    // BH, BL and CL go in preset to FFh, 10h and 0Fh. A BIOS without this service hands them back
    // untouched, which the next line recognises.
    pc::REGS r = video(0x1200, 0xFF10, 0x000F);
    // The casts are signed, so a preset BH of FFh is -1 and passes its test. It is CL (15, not
    // below 12) and BL (16, not at most 3) that reject the untouched presets.
    bool ega = int8_t(r.h.cl) < 0x0C && int8_t(r.h.bh) <= 1 && int8_t(r.h.bl) <= 3;
    if (!ega) {
        if (mode7 && hercules()) result = 7;
        return result;
    }
    // Monochrome is settled before the switches are looked at, so the profile with switches 0Bh
    // gives 5.
    if (r.h.bh == 1) return 5;
    result = 4;
    uint8_t sw = r.h.cl;
    // BL 0 is the 64 KB board. It stays at 4 even with switch setting 9, while BL 1 with the same
    // switches goes on to 3.
    if (sw == 0 || sw == 1 || sw == 6 || sw == 7 || r.h.bl == 0) return result;
    result = 3;
    pc::REGS d = video(0x1A00);
    if (d.h.al == 0x1A && (d.h.bl == 0x07 || d.h.bl == 0x08 || d.h.bl == 0x0B || d.h.bl == 0x0C)) return 9;
    // The fallback for a VGA whose BIOS does not answer 1A00h: the profile with display code 0
    // reaches 9 through these four ROM bytes or else stays at 3.
    if (pc::peekb(0xC000, 0x39) == 'Z' && pc::peekb(0xC000, 0x3A) == '4' && pc::peekb(0xC000, 0x3B) == '4' &&
        pc::peekb(0xC000, 0x3C) == '9')
        return 9;
    return result;
}

// The adapter field is the number detect() must return for the machine, with -1 for none
// recognised.
struct Profile {
    const char* name;
    pc::Config config;
    int adapter;
};

// Monochrome profiles must pass mode 7 here, because detect() polls the Hercules port only when
// the BIOS reports that mode.
pc::Config make(pc::Adapter a, uint8_t mode = 0x03) {
    pc::Config c;
    c.adapter = a;
    c.biosMode = mode;
    return c;
}

Profile profiles[] = {
    {"VGA, code 08h", make(pc::Adapter::VGA), 9},
    {"VGA, code 07h", [] { auto c = make(pc::Adapter::VGA); c.vgaDisplayCode = 0x07; return c; }(), 9},
    {"VGA, code 0Bh", [] { auto c = make(pc::Adapter::VGA); c.vgaDisplayCode = 0x0B; return c; }(), 9},
    {"VGA, code 0Ch", [] { auto c = make(pc::Adapter::VGA); c.vgaDisplayCode = 0x0C; return c; }(), 9},
    {"VGA without 1A00h, with Z449", [] { auto c = make(pc::Adapter::VGA); c.vgaDisplayCode = 0; c.z449 = true; return c; }(), 9},
    {"VGA without 1A00h or Z449", [] { auto c = make(pc::Adapter::VGA); c.vgaDisplayCode = 0; return c; }(), 3},
    {"EGA 256 KB, switch 9", make(pc::Adapter::EGA), 3},
    {"EGA 128 KB, switch 9", [] { auto c = make(pc::Adapter::EGA); c.egaMemory = 1; return c; }(), 3},
    {"EGA 64 KB", [] { auto c = make(pc::Adapter::EGA); c.egaMemory = 0; return c; }(), 4},
    {"EGA switch 6", [] { auto c = make(pc::Adapter::EGA); c.egaSwitches = 6; return c; }(), 4},
    {"EGA switch 0", [] { auto c = make(pc::Adapter::EGA); c.egaSwitches = 0; return c; }(), 4},
    {"EGA monochrome", [] { auto c = make(pc::Adapter::EGA, 0x07); c.egaMono = true; c.egaSwitches = 0x0B; return c; }(), 5},
    {"Hercules in mode 7", make(pc::Adapter::Hercules, 0x07), 7},
    {"MDA in mode 7", make(pc::Adapter::MDA, 0x07), -1},
    {"CGA", make(pc::Adapter::CGA), -1},
};

class Profiles : public Machine, public ::testing::WithParamInterface<Profile> {};

TEST_P(Profiles, DetectAsTheyShould) {
    const Profile& p = GetParam();
    boot(p.config);
    EXPECT_EQ(detect(), p.adapter) << p.name;
}

INSTANTIATE_TEST_SUITE_P(Machines, Profiles, ::testing::ValuesIn(profiles));

TEST_F(Machine, NoEgaBiosLeavesThePresets) {
    for (pc::Adapter a : {pc::Adapter::CGA, pc::Adapter::MDA, pc::Adapter::Hercules}) {
        boot(make(a, a == pc::Adapter::CGA ? 0x03 : 0x07));
        // The same presets as in detect(): without an EGA BIOS they must come back unchanged, or
        // detection would take the machine for an EGA.
        pc::REGS r = video(0x1200, 0xFF10, 0x000F);
        EXPECT_EQ(r.h.bh, 0xFF);
        EXPECT_EQ(r.h.bl, 0x10);
        EXPECT_EQ(r.h.cl, 0x0F);
        EXPECT_EQ(video(0x1A00).h.al, 0x00);
    }
}

TEST_F(Machine, StartModeAndEquipmentWord) {
    struct Case {
        pc::Adapter adapter;
        uint8_t mode;
        // videoBits are bits 4 and 5 of the equipment word: 10h is 40-column colour, 20h 80-column
        // colour and 30h monochrome.
        uint16_t crtBase, videoBits;
    };
    for (Case c : {Case{pc::Adapter::VGA, 0x03, 0x3D4, 0x20}, Case{pc::Adapter::VGA, 0x00, 0x3D4, 0x10},
                   Case{pc::Adapter::VGA, 0x07, 0x3B4, 0x30}, Case{pc::Adapter::Hercules, 0x07, 0x3B4, 0x30},
                   Case{pc::Adapter::CGA, 0x03, 0x3D4, 0x20}}) {
        boot(make(c.adapter, c.mode));
        EXPECT_EQ(video(0x0F00).h.al, c.mode);
        EXPECT_EQ(pc::peek(0x40, 0x63), c.crtBase);
        EXPECT_EQ(pc::peek(0x40, 0x10) & 0x30, c.videoBits);
    }
}

TEST_F(Machine, ModesEachAdapterServes) {
    struct Case {
        pc::Adapter adapter;
        uint8_t mode;
        bool served;
    };
    for (Case c : {Case{pc::Adapter::VGA, 0x12, true}, Case{pc::Adapter::VGA, 0x10, true},
                   Case{pc::Adapter::VGA, 0x13, true}, Case{pc::Adapter::EGA, 0x10, true},
                   Case{pc::Adapter::EGA, 0x12, false}, Case{pc::Adapter::CGA, 0x06, true},
                   Case{pc::Adapter::CGA, 0x10, false}, Case{pc::Adapter::MDA, 0x03, false}}) {
        // The start mode must differ from the mode asked for, or a refused request would look like
        // a served one. The MDA therefore starts in 7 and is asked for 3.
        boot(make(c.adapter, c.adapter == pc::Adapter::MDA ? 0x07 : 0x03));
        uint8_t before = video(0x0F00).h.al;
        video(c.mode);
        EXPECT_EQ(video(0x0F00).h.al, c.served ? c.mode : before) << int(c.adapter) << " mode " << int(c.mode);
    }
}

TEST_F(Machine, ModeSetKeepsMemoryWhenAsked) {
    video(0x12);
    pc::vga().plane(2)[100] = 0x77;
    // Bit 7 of the mode number asks the BIOS to keep video memory: 12h + 80h = 92h. The flag also
    // stays in the mode that function 0Fh reports.
    video(0x92);
    EXPECT_EQ(pc::vga().plane(2)[100], 0x77);
    EXPECT_EQ(video(0x0F00).h.al, 0x92);
    video(0x12);
    EXPECT_EQ(pc::vga().plane(2)[100], 0);
}

TEST_F(Machine, NoPlanesWithoutAnEgaOrVga) {
    for (pc::Adapter a : {pc::Adapter::CGA, pc::Adapter::MDA, pc::Adapter::Hercules}) {
        boot(make(a, a == pc::Adapter::CGA ? 0x03 : 0x07));
        pc::pokeb(0xA000, 0, 0x12);
        EXPECT_EQ(pc::peekb(0xA000, 0), 0xFF);
        EXPECT_EQ(pc::vga().plane(0)[0], 0);
        EXPECT_EQ(pc::inp(0x3CF), 0xFF);
    }
}

TEST_F(Machine, HerculesGraphicsThroughItsPorts) {
    boot(make(pc::Adapter::Hercules, 0x07));
    // Port 3BFh has to permit graphics before 3B8h can select it. The 02h written next selects
    // graphics with the display still off, and 0Ah below adds bit 3 to turn it on.
    pc::outp(0x3BF, 0x01);
    pc::outp(0x3B8, 0x02);
    // Register 6 gives 64h = 100 character rows and register 9 gives 3, meaning 4 scan lines a
    // row: 100 x 4 = 400, the height expected below.
    const uint8_t crtc[14] = {0x31, 0x28, 0x29, 0x08, 0x68, 0x02, 0x64, 0x65, 0x02, 0x03, 0x02, 0x01, 0x00, 0x00};
    for (int i = 0; i < 14; ++i) {
        pc::outp(0x3B4, uint8_t(i));
        pc::outp(0x3B5, crtc[i]);
    }
    // Waits for bit 7 to rise and then to fall. Both loops share one counter, so a bit that sticks
    // in either state ends the wait at 100000 and fails the check.
    int reads = 0;
    while (!(pc::inp(0x3BA) & 0x80) && ++reads < 100000) {}
    while ((pc::inp(0x3BA) & 0x80) && ++reads < 100000) {}
    EXPECT_LT(reads, 100000);
    pc::outp(0x3B8, 0x0A);
    pc::pokeb(0xB000, 0x2000, 0x80);   // scan line 1, first pixel
    EXPECT_TRUE(pc::vga().graphics());
    EXPECT_EQ(pc::vga().height(), 400);
    EXPECT_EQ(pc::vga().pixel(0, 1), 15);
    EXPECT_EQ(pc::vga().pixel(0, 0), 0);
}

}  // namespace
