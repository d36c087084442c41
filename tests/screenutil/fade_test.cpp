// Palette fades on the stand-in VGA: colours through the DAC ports, speed
// from the vertical retrace.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pc/devices.h"
#include "pc/pc.h"
#include "screenutil/fade.h"
#include "screenutil/screenutil.h"

namespace {

using Palette = std::array<std::array<uint8_t, 3>, 256>;

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::Config config;
        config.exitThrows = true;
        pc::boot(config);
        pc::REGS r{};
        r.x.ax = 0x0012;   // 640 x 480 in 16 colours
        pc::int86(0x10, &r, &r);
        // The module's state as at program start.
        for (int j = 0; j < 256; j++) red[j] = green[j] = blue[j] = 0;
        in_rate = out_rate = 100;
        pass = 30;
    }

    // A palette with every value 0-63 in every component somewhere.
    static Palette pattern() {
        Palette p;
        for (int j = 0; j < 256; j++) p[j] = {uint8_t(j % 64), uint8_t((j * 7 + 3) % 64), uint8_t(63 - j % 64)};
        return p;
    }

    static void setDac(const Palette& p) {
        uint8_t r[256], g[256], b[256];
        for (int j = 0; j < 256; j++) r[j] = p[j][0], g[j] = p[j][1], b[j] = p[j][2];
        SetRGB(r, g, b);
    }

    static Palette dac() {
        Palette p;
        for (int j = 0; j < 256; j++) {
            const uint8_t* e = pc::vga().dac(j);
            p[j] = {e[0], e[1], e[2]};
        }
        return p;
    }

    static Palette map(const Palette& p, uint8_t (*f)(uint8_t)) {
        Palette q;
        for (int j = 0; j < 256; j++)
            for (int c = 0; c < 3; c++) q[j][c] = f(p[j][c]);
        return q;
    }

    static double frame() { return pc::PIT_HZ / 60.0; }
};

TEST_F(FadeTest, OutThenInGivesTheSavedColoursBack) {
    for (int16_t rate : {int16_t(100), int16_t(1), int16_t(2), int16_t(3), int16_t(64), int16_t(520)}) {
        Palette saved = pattern();
        setDac(saved);
        SetOutRate(rate);
        SetInRate(rate);
        Fade_Out();
        if (rate > 63) {  // below that the last step, v x 1 / rate, is not yet black
            EXPECT_EQ(dac(), map(saved, [](uint8_t) { return uint8_t(0); })) << "rate " << rate;
        }
        Fade_In();
        EXPECT_EQ(dac(), saved) << "rate " << rate;
    }
}

TEST_F(FadeTest, TenFadesLeaveWhiteWhite) {
    Palette saved = pattern();
    saved[15] = {63, 63, 63};
    saved[7] = {1, 1, 1};
    setDac(saved);
    for (int n = 0; n < 10; n++) {
        Fade_Out();
        Fade_In();
    }
    EXPECT_EQ(dac(), saved);
}

// What a fade writes and waits for, in order: one entry per DAC port write,
// and one per wait for a retrace (however many status reads it took).
struct PortEvent {
    enum Kind { Write, Wait } kind;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortEvent&) const = default;
};

std::vector<PortEvent> portEvents(const std::vector<pc::Access>& record) {
    std::vector<PortEvent> out;
    bool inWait = false;
    for (const pc::Access& a : record) {
        if (a.kind == pc::Access::PortRead && a.where == 0x3DA) {
            if (!inWait) out.push_back({PortEvent::Wait, 0, 0});
            inWait = true;
            continue;
        }
        inWait = false;
        if (a.kind == pc::Access::PortWrite) out.push_back({PortEvent::Write, a.where, uint8_t(a.value)});
    }
    return out;
}

TEST_F(FadeTest, FadeInDiffersFromTheStepFormulaOnlyInItsLastStep) {
    // Every step but the last writes v x i / rate, with a retrace waited for
    // before one entry in 31 wherever the count stands; the last step writes
    // the saved colours themselves.
    struct Case { int16_t rate; int16_t pass; };
    for (Case c : {Case{100, 30}, Case{100, 7}, Case{2, 0}, Case{1, 30}, Case{1, 12}, Case{600, 30}}) {
        Palette saved = pattern();
        for (int j = 0; j < 256; j++) red[j] = saved[j][0], green[j] = saved[j][1], blue[j] = saved[j][2];
        SetInRate(c.rate);
        pass = c.pass;
        std::vector<PortEvent> want{{PortEvent::Write, 0x3C8, 0}};
        int16_t count = c.pass;
        for (int32_t i = 0; i < c.rate; i++)
            for (int j = 0; j < 256; j++) {
                if (count == 30) want.push_back({PortEvent::Wait, 0, 0}), count = 0;
                else count++;
                for (int k = 0; k < 3; k++) {
                    uint8_t v = saved[j][k];
                    want.push_back({PortEvent::Write, 0x3C9, i == c.rate - 1 ? v : uint8_t(int32_t(v) * i / c.rate)});
                }
            }
        pc::vga().watch(true);
        pc::vga().clearRecord();
        Fade_In();
        std::vector<PortEvent> seen = portEvents(pc::vga().record());
        pc::vga().watch(false);
        pc::vga().clearRecord();
        ASSERT_EQ(seen.size(), want.size()) << "rate " << c.rate << " from pass " << c.pass;
        EXPECT_TRUE(seen == want) << "rate " << c.rate << " from pass " << c.pass;
        EXPECT_EQ(pass, count);
        EXPECT_EQ(dac(), saved);
    }
}

TEST_F(FadeTest, InBeforeAnyOutEndsBlack) {
    setDac(pattern());
    Fade_In();
    EXPECT_EQ(dac(), map(pattern(), [](uint8_t) { return uint8_t(0); }));
}

TEST_F(FadeTest, WhiteOutReachesWhiteAndWhiteInComesBackExactly) {
    Palette saved = pattern();
    setDac(saved);
    Fade_Out();
    White_Out();
    EXPECT_EQ(dac(), map(saved, [](uint8_t) { return uint8_t(63); }));
    hite_In();
    EXPECT_EQ(dac(), saved);
}

TEST_F(FadeTest, OtherModesWriteOnlyTheIndex) {
    setDac(pattern());
    for (char mode : {char(2), char(-1), char(5)}) {
        pc::vga().watch(true);
        pc::vga().clearRecord();
        Fade(red, green, blue, mode);
        White(red, green, blue, mode);
        std::vector<pc::Access> writes;
        for (const pc::Access& a : pc::vga().record())
            if (a.kind == pc::Access::PortWrite) writes.push_back(a);
        pc::vga().watch(false);
        ASSERT_EQ(writes.size(), 2u) << "mode " << int(mode);
        for (const pc::Access& a : writes) {
            EXPECT_EQ(a.where, 0x3C8);
            EXPECT_EQ(a.value, 0);
        }
        EXPECT_EQ(dac(), pattern());
    }
}

TEST_F(FadeTest, SingleStepRates) {
    Palette saved = pattern();
    setDac(saved);
    SetOutRate(1);
    Fade_Out();   // its one step writes v * 1 / 1
    EXPECT_EQ(dac(), saved);
    SetInRate(1);
    Fade_In();    // its one step is also its last: the saved colours
    EXPECT_EQ(dac(), saved);
}

TEST_F(FadeTest, RatesBelowOneRunNoStep) {
    Palette saved = pattern();
    setDac(saved);
    for (int16_t rate : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        SetOutRate(rate);
        SetInRate(rate);
        Fade_Out();
        Fade_In();
        White_Out();
        hite_In();
        EXPECT_EQ(dac(), saved) << "rate " << rate;
    }
}

TEST_F(FadeTest, RatesBeyondSixteenBitProductsStayExact) {
    // 63 x 600 does not fit in 16 bits; the colours must still come out right.
    Palette saved = pattern();
    setDac(saved);
    Fade_Out();
    SetOutRate(600);
    SetInRate(600);
    White_Out();
    EXPECT_EQ(dac(), map(saved, [](uint8_t) { return uint8_t(63); }));
    hite_In();
    EXPECT_EQ(dac(), saved);
    // Fade in: the last step writes v itself.
    Fade_In();
    EXPECT_EQ(dac(), saved);
    // Fade out: the first step writes v * 600 / 600, exactly v.
    setDac(saved);
    pc::vga().watch(true);
    pc::vga().clearRecord();
    Fade_Out();
    std::vector<uint8_t> first;
    for (const pc::Access& a : pc::vga().record())
        if (a.kind == pc::Access::PortWrite && a.where == 0x3C9 && first.size() < 768) first.push_back(uint8_t(a.value));
    pc::vga().watch(false);
    ASSERT_EQ(first.size(), 768u);
    for (int j = 0; j < 256; j++)
        for (int c = 0; c < 3; c++) EXPECT_EQ(first[size_t(3 * j + c)], saved[j][c]);
    EXPECT_EQ(dac(), map(saved, [](uint8_t) { return uint8_t(0); }));
}

TEST_F(FadeTest, LoadRGBReadsExactly256EntriesInOrder) {
    Palette saved = pattern();
    setDac(saved);
    uint8_t r[258], g[258], b[258];
    for (int j = 0; j < 258; j++) r[j] = g[j] = b[j] = 0xAA;
    LoadRGB(r + 1, g + 1, b + 1);
    for (uint8_t* a : {r, g, b}) {
        EXPECT_EQ(a[0], 0xAA);
        EXPECT_EQ(a[257], 0xAA);
    }
    for (int j = 0; j < 256; j++) {
        EXPECT_EQ(r[j + 1], saved[j][0]);
        EXPECT_EQ(g[j + 1], saved[j][1]);
        EXPECT_EQ(b[j + 1], saved[j][2]);
    }
}

TEST_F(FadeTest, RetraceWaitedOnOneCallIn31) {
    // Lined up on the start of a retrace, each wait then takes exactly one
    // frame, so the frames elapsed count the waits.
    struct Case { int16_t pass; int calls; int waits; int16_t after; };
    for (Case c : {Case{30, 1, 1, 0}, Case{29, 2, 1, 0}, Case{0, 30, 0, 30}, Case{30, 62, 2, 30}}) {
        pass = 30;
        WaitVerticalRetrace();   // line up on the start of a retrace
        ASSERT_EQ(pass, 0);
        pass = c.pass;
        uint64_t t0 = pc::now();
        for (int i = 0; i < c.calls; i++) WaitVerticalRetrace();
        double frames = double(pc::now() - t0) / frame();
        EXPECT_NEAR(frames, c.waits, 0.05) << "from pass " << c.pass;
        EXPECT_EQ(pass, c.after);
    }
}

TEST_F(FadeTest, HundredStepFadeTakesItsRetraceWaits) {
    // 25,600 calls of the retrace wait: 826 waits when the count stands at 30,
    // 825 when it stands at 0, each a frame of the 640 x 480 mode.
    struct Case { int16_t pass; int waits; int16_t after; };
    for (Case c : {Case{30, 826, 24}, Case{0, 825, 25}}) {
        setDac(pattern());
        pass = 30;
        WaitVerticalRetrace();   // line up on the start of a retrace
        pass = c.pass;
        uint64_t t0 = pc::now();
        Fade_Out();
        double frames = double(pc::now() - t0) / frame();
        EXPECT_GE(frames, c.waits - 0.05) << "from pass " << c.pass;
        EXPECT_LT(frames, c.waits + 0.5) << "from pass " << c.pass;
        EXPECT_EQ(pass, c.after);
    }
}

}  // namespace
