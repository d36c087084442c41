// The keyboard BIOS on both kinds of BIOS and the DOS console over it.
#include "machine_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* name;
    uint16_t pushed, enhancedRead, standardRead;
};

const KeyCase keyCases[] = {
    {"a", 0x1E61, 0x1E61, 0x1E61},
    {"Enter", 0x1C0D, 0x1C0D, 0x1C0D},
    {"Esc", 0x011B, 0x011B, 0x011B},
    {"F1", 0x3B00, 0x3B00, 0x3B00},
    {"keypad Up", 0x4800, 0x4800, 0x4800},
    {"cursor-block Up", 0x48E0, 0x48E0, 0x4800},
    {"cursor-block Down", 0x50E0, 0x50E0, 0x5000},
    {"keypad Enter", 0xE00D, 0xE00D, 0x1C0D},
    {"a key word of 0", 0x0000, 0x0000, 0x0000},
};

class Keys : public Machine, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ReadAndCheckOnBothServiceSets) {
    const KeyCase& k = GetParam();
    for (bool enhancedService : {true, false}) {
        ASSERT_TRUE(pc::keyboard().push(k.pushed));
        uint16_t want = enhancedService ? k.enhancedRead : k.standardRead;
        uint8_t check = enhancedService ? 0x11 : 0x01, read = enhancedService ? 0x10 : 0x00;
        pc::REGS r = call(0x16, uint16_t(check << 8), 0, 0, 0, 0);
        EXPECT_FALSE(r.x.flags & pc::FLAG_ZERO) << k.name;
        EXPECT_EQ(r.x.ax, want) << k.name;
        EXPECT_EQ(pc::keyboard().count(), 1) << "a check consumes nothing";
        r = call(0x16, uint16_t(read << 8), 0, 0, 0, pc::FLAG_ZERO);
        EXPECT_EQ(r.x.ax, want) << k.name;
        EXPECT_TRUE(r.x.flags & pc::FLAG_ZERO) << "a read returns with the caller's flags";
        EXPECT_EQ(pc::keyboard().count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Keyboard, Keys, ::testing::ValuesIn(keyCases));

TEST_F(Machine, EnhancedProbeAndShiftState) {
    pc::keyboard().setShiftState(0x0104);
    EXPECT_NE(call(0x16, 0x1200).x.ax, 0x1200);
    EXPECT_EQ(call(0x16, 0x1200).x.ax, 0x0104);
    EXPECT_EQ(call(0x16, 0x0200).h.al, 0x04);

    pc::Config c;
    c.enhancedKeyboard = false;
    boot(c);
    EXPECT_EQ(call(0x16, 0x1200).x.ax, 0x1200);
    pc::keyboard().push(0x48E0);
    // The enhanced services are not there: nothing changes, nothing is read.
    EXPECT_EQ(call(0x16, 0x1000).x.ax, 0x1000);
    pc::REGS r = call(0x16, 0x1100, 0, 0, 0, pc::FLAG_ZERO);
    EXPECT_EQ(r.x.ax, 0x1100);
    EXPECT_EQ(pc::keyboard().count(), 1);
    EXPECT_EQ(call(0x16, 0x0000).x.ax, 0x4800);
}

TEST_F(Machine, EmptyCheckSetsTheZeroFlag) {
    pc::REGS r = call(0x16, 0x1100, 0, 0, 0, 0);
    EXPECT_TRUE(r.x.flags & pc::FLAG_ZERO);
    r = call(0x16, 0x0100, 0, 0, 0, 0);
    EXPECT_TRUE(r.x.flags & pc::FLAG_ZERO);
}

TEST_F(Machine, BufferHoldsFifteenKeysInOrder) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc::keyboard().push(uint16_t(0x1E61 + i)));
    EXPECT_FALSE(pc::keyboard().push(0x011B));
    EXPECT_EQ(pc::keyboard().count(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(call(0x16, 0x1000).x.ax, 0x1E61 + i);
}

TEST_F(Machine, GetchGivesZeroThenTheScanCode) {
    pc::keyboard().push(0x48E0);
    pc::keyboard().push(0x3B00);
    pc::keyboard().push(0x1E61);
    pc::keyboard().push(0xE00D);
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_NE(pc::kbhit(), 0);   // the scan code still waits
    EXPECT_EQ(pc::getch(), 0x48);
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_EQ(pc::getch(), 0x3B);
    EXPECT_EQ(pc::getch(), 'a');
    EXPECT_EQ(pc::getch(), 13);
    EXPECT_EQ(pc::kbhit(), 0);
}

// A host that types a key at the first wait and records how it was asked.
class TypingHost : public pc::Host {
public:
    std::vector<uint16_t> keys;
    int polls = 0, waits = 0;
    uint64_t firstWait = 0;
    bool keyboardIdle(bool waiting) override {
        ++polls;
        if (!waiting) return true;
        if (waits++ == 0) firstWait = pc::now();
        if (keys.empty()) return false;
        pc::keyboard().push(keys.front());
        keys.erase(keys.begin());
        return true;
    }
};

TEST_F(Machine, AWaitIsSeenAfterHalfASecondOfEmptyPolls) {
    TypingHost h;
    h.keys = {0x1C0D};
    pc::setHost(&h);
    uint64_t start = pc::now();
    EXPECT_EQ(call(0x16, 0x1000).x.ax, 0x1C0D);
    EXPECT_GE(h.firstWait - start, pc::PIT_HZ / 2);
    EXPECT_LT(h.firstWait - start, pc::PIT_HZ);
    EXPECT_GT(h.polls, 1);
    // Busy polling loops do not spin: the clock went on tick by tick.
    EXPECT_GE(pc::clock(), 9);
    pc::setHost(nullptr);
}

TEST_F(Machine, PollingLoopLikeGetxchIsAWaitToo) {
    TypingHost h;
    h.keys = {0x011B};
    pc::setHost(&h);
    int loops = 0;
    for (;;) {
        ++loops;
        pc::REGS r = call(0x16, 0x1100, 0, 0, 0, pc::FLAG_ZERO);
        if (!(r.x.flags & pc::FLAG_ZERO)) break;
    }
    EXPECT_EQ(h.waits, 1);
    EXPECT_LT(loops, 2000);   // it spun a little, then went from tick to tick
    EXPECT_EQ(call(0x16, 0x1000).x.ax, 0x011B);
    pc::setHost(nullptr);
}

TEST_F(Machine, OccasionalPollsDoNotStopTheClock) {
    TypingHost h;
    pc::setHost(&h);
    uint64_t start = pc::now();
    for (int i = 0; i < 300; ++i) {
        call(0x16, 0x1100);
        pc::advance(20);   // the work of one script line
    }
    EXPECT_LT(pc::now() - start, uint64_t(pc::PIT_HZ / 100));
    EXPECT_EQ(h.polls, 300);
    pc::setHost(nullptr);
}

TEST_F(Machine, DrawingBetweenPollsIsNoWait) {
    TypingHost h;
    pc::setHost(&h);
    call(0x10, 0x12);
    for (int i = 0; i < 2000; ++i) {
        call(0x16, 0x1100);
        pc::pokeb(0xA000, uint16_t(i), 0xFF);
        pc::advance(1000);
    }
    EXPECT_EQ(h.waits, 0);
    pc::setHost(nullptr);
}

// What the program does between two looks at an empty keyboard decides
// whether it waits: reading the clock, ports and memory is waiting, writing
// ports or memory and reading files is work.
struct Between {
    const char* what;
    void (*run)(FILE* f);
    bool wait;
    pc::Adapter adapter = pc::Adapter::VGA;
};

void musicTick() {
    pc::outp(0x330, 0xF8);   // what a timer handler playing music does
    pc::outp(0x20, 0x20);
}

const Between betweenPolls[] = {
    {"nothing", [](FILE*) {}, true},
    {"a clock read", [](FILE*) { pc::clock(); }, true},
    {"a retrace read", [](FILE*) { pc::inp(0x3DA); }, true},
    {"a memory read", [](FILE*) { pc::peekb(0x40, 0x6C); }, true},
    {"music on the timer", [](FILE*) {}, true},
    {"a port write", [](FILE*) { pc::outp(0x3C4, 0x02); }, false},
    {"a memory write", [](FILE*) { pc::pokeb(0x40, 0xF0, 1); }, false},
    {"a word port write", [](FILE*) { pc::outpw(0x3C4, 0x0F02); }, false},
    {"a driver's video read", [](FILE*) { pc::peekVideo(0x100); }, true},
    // No card holds memory at A000h, so nothing is drawn: it is work all
    // the same, as any write is.
    {"a video write to no memory", [](FILE*) { pc::pokeb(0xA000, 0x100, 1); }, false, pc::Adapter::Hercules},
    {"a driver's video write to no memory", [](FILE*) { pc::pokeVideo(0x100, 1); }, false, pc::Adapter::Hercules},
    {"a file read", [](FILE* f) { pc::fgetc(f); }, false},
    {"a block read", [](FILE* f) { char b[2]; pc::fread(b, 1, 2, f); }, false},
    {"a file opened", [](FILE*) { std::FILE* g = pc::fopen("WORK.TXT", "rb"); if (g) std::fclose(g); }, false},
};

TEST_F(Machine, OnlyPollingAndReadingIsWaiting) {
    std::string dir = ::testing::TempDir();
    {
        std::FILE* f = std::fopen((dir + "/WORK.TXT").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(std::string(8000, 'x').c_str(), f);
        std::fclose(f);
    }
    for (const Between& b : betweenPolls) {
        SCOPED_TRACE(b.what);
        pc::Config c;
        c.dir = dir;
        c.adapter = b.adapter;
        boot(c);
        if (std::string(b.what) == "music on the timer") {
            pc::setvect(8, musicTick);
            pc::outp(0x331, 0x3F);   // UART mode
        }
        std::FILE* f = pc::fopen("WORK.TXT", "rb");
        ASSERT_NE(f, nullptr);
        TypingHost h;
        h.keys = {0x1C0D};
        pc::setHost(&h);
        uint64_t start = pc::now();
        for (int i = 0; i < 2000; ++i) {
            call(0x16, 0x1100);
            b.run(f);
            pc::advance(1000);   // 1.7 s of polling in all
        }
        EXPECT_EQ(h.waits > 0, b.wait);
        // Work between the polls keeps the clock from jumping ahead.
        if (!b.wait) {
            EXPECT_LT(pc::now() - start, uint64_t(pc::PIT_HZ) * 2);
        }
        pc::setHost(nullptr);
        std::fclose(f);
    }
    std::remove((dir + "/WORK.TXT").c_str());
}

TEST_F(Machine, WaitingWithNoMoreKeysEndsTheProgram) {
    TypingHost h;
    pc::setHost(&h);
    try {
        pc::getch();
        FAIL() << "getch returned without a key";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, pc::EXIT_NO_MORE_KEYS);
    }
    pc::setHost(nullptr);
}

TEST_F(Machine, NoHostEndsAWaitInsteadOfHanging) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(call(0x16, 0x0000), pc::ExitCalled);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("waits for a key"), std::string::npos);
}

// Keys only the enhanced keyboard has: the enhanced services give them, the
// standard services and the DOS console throw them away.
const uint16_t enhancedOnlyKeys[] = {0x8500 /* F11 */, 0x8600 /* F12 */, 0x8C00 /* Alt+F12 */,
                                     0x8D00 /* Ctrl+Up */, 0xA600 /* Alt+keypad Enter */,
                                     0x1AF0 /* fill-in */};

TEST_F(Machine, EnhancedServicesGiveEnhancedOnlyKeys) {
    for (uint16_t w : enhancedOnlyKeys) {
        uint16_t want = (w & 0xFF) == 0xF0 ? uint16_t(w & 0xFF00) : w;
        pc::keyboard().push(w);
        pc::REGS r = call(0x16, 0x1100);
        EXPECT_FALSE(r.x.flags & pc::FLAG_ZERO) << std::hex << w;
        EXPECT_EQ(r.x.ax, want) << std::hex << w;
        EXPECT_EQ(call(0x16, 0x1000).x.ax, want) << std::hex << w;
    }
}

TEST_F(Machine, StandardReadSkipsEnhancedOnlyKeys) {
    for (uint16_t w : enhancedOnlyKeys) {
        pc::keyboard().push(w);
        pc::keyboard().push(0x48E0);
        EXPECT_EQ(call(0x16, 0x0000).x.ax, 0x4800) << std::hex << w;
        EXPECT_EQ(pc::keyboard().count(), 0);
    }
}

TEST_F(Machine, StandardCheckRemovesEnhancedOnlyKeys) {
    for (uint16_t w : enhancedOnlyKeys) {
        pc::keyboard().push(w);
        pc::keyboard().push(0x8600);
        pc::keyboard().push(0x1E61);
        pc::REGS r = call(0x16, 0x0100, 0, 0, 0, pc::FLAG_ZERO);
        EXPECT_FALSE(r.x.flags & pc::FLAG_ZERO) << std::hex << w;
        EXPECT_EQ(r.x.ax, 0x1E61);
        EXPECT_EQ(pc::keyboard().count(), 1) << "the next key stays";

        // Nothing else waits: no key, and the buffer is empty.
        call(0x16, 0x0000);
        pc::keyboard().push(w);
        r = call(0x16, 0x0100, 0, 0, 0, 0);
        EXPECT_TRUE(r.x.flags & pc::FLAG_ZERO) << std::hex << w;
        EXPECT_EQ(pc::keyboard().count(), 0);
    }
}

TEST_F(Machine, ConsoleSkipsEnhancedOnlyKeys) {
    pc::keyboard().push(0x8500);
    EXPECT_EQ(pc::kbhit(), 0);
    EXPECT_EQ(pc::keyboard().count(), 0);
    pc::keyboard().push(0x8600);
    pc::keyboard().push(0x3B00);
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_EQ(pc::getch(), 0x3B);
}

// Records when the machine first goes to sleep on the real clock.
class SleepWatchHost : public pc::Host {
public:
    bool slept = false;
    std::chrono::steady_clock::time_point firstSleep;
    bool keyboardIdle(bool) override { return true; }
    void idleUntil(uint64_t) override {
        if (!slept) firstSleep = std::chrono::steady_clock::now();
        slept = true;
    }
};

TEST_F(Machine, RealClockPollingLoopSleeps) {
    pc::Config c;
    c.clock = pc::ClockKind::Real;
    boot(c);
    SleepWatchHost h;
    pc::setHost(&h);
    // A poll loop that waits for a key (or for the time to draw the next
    // character) hands the time to the host instead of spinning; how soon
    // is measured by the benchmark of the idle poll.
    pc::keyboard().push(0x1E61);
    call(0x16, 0x1000);   // a key ends the stretch of empty polls
    auto start = std::chrono::steady_clock::now();
    while (!h.slept && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        pc::REGS r = call(0x16, 0x1100);
        ASSERT_TRUE(r.x.flags & pc::FLAG_ZERO);
    }
    EXPECT_TRUE(h.slept);
    pc::setHost(nullptr);
}

}  // namespace
