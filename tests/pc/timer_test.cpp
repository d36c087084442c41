// The timer, the interrupt controller, vector 8 and the time of day.
#include "machine_test.h"

#include <chrono>

namespace {

// What the handlers record. An interrupt handler is a plain function without arguments, so results
// have to pass through globals, which Timer::SetUp clears.
int calls = 0;
bool flagInside = true;
int depth = 0, deepest = 0;

// Notes the interrupt flag as it was on entry, then acknowledges, enables interrupts and lets 10
// counts pass. That opens the gap in which a second entry could come, and deepest would then rise
// above 1.
void countingHandler() {
    ++calls;
    flagInside = pc::interruptsEnabled();
    ++depth;
    if (depth > deepest) deepest = depth;
    pc::outp(0x20, 0x20);
    pc::enable();   // as a handler does just before it returns
    pc::advance(10);
    --depth;
}

// Sends no end of interrupt, so the controller keeps the timer request in service after it
// returns.
void forgetfulHandler() { ++calls; }

pc::isr_t previous = nullptr;
// Leaves the acknowledgement to the handler it calls. The previous pointer must be filled before
// this one is installed, otherwise there is nothing to chain to.
void chainingHandler() {
    ++calls;
    pc::callInterrupt(previous);
}

// Command 34h announces a low byte and then a high byte for counter 0, so the order of the two
// writes matters. A divisor of 0 counts as 65536.
void setDivisor(uint32_t d) {
    pc::outp(0x43, 0x34);
    pc::outp(0x40, uint8_t(d));
    pc::outp(0x40, uint8_t(d >> 8));
}

class Timer : public Machine {
protected:
    // The machine is set up first and the counters cleared after it. Tests also call this directly
    // to start over inside a loop.
    void SetUp() override {
        Machine::SetUp();
        calls = 0;
        flagInside = true;
        depth = deepest = 0;
    }
};

TEST_F(Timer, BiosHandlerCountsTicksAndClockFollows) {
    EXPECT_EQ(pc::clock(), 0);
    pc::advance(pc::PIT_HZ);
    // At the start-up divisor a second holds about 18.2 periods of 65536 counts, so 18 ticks are
    // complete here and 182 after ten seconds.
    EXPECT_EQ(pc::peek(0x40, 0x6C), 18);
    EXPECT_EQ(pc::clock(), 18);
    pc::advance(9 * uint64_t(pc::PIT_HZ));
    EXPECT_EQ(pc::clock(), 182);
    EXPECT_EQ(pc::pic().eoiCount(), 182u);
    EXPECT_FALSE(pc::pic().inService());
}

TEST_F(Timer, InterruptsAtTheProgrammedRate) {
    struct Rate {
        uint32_t divisor;
        int perSecond;
    };
    for (Rate r : {Rate{5966, 200}, Rate{1193, 1000}, Rate{0, 18}, Rate{65535, 18}}) {
        // Each rate gets a fresh machine and cleared counters, otherwise calls would add up from
        // one rate to the next.
        SetUp();
        pc::setvect(8, countingHandler);
        setDivisor(r.divisor);
        EXPECT_EQ(pc::pit().divisor(), r.divisor ? r.divisor : 65536u);
        pc::advance(pc::PIT_HZ);
        EXPECT_NEAR(calls, r.perSecond, 1) << "divisor " << r.divisor;
        EXPECT_FALSE(flagInside);
        EXPECT_EQ(deepest, 1);   // never entered again from inside itself
    }
}

TEST_F(Timer, NewCountRestartsThePeriod) {
    pc::setvect(8, countingHandler);
    setDivisor(10000);
    pc::advance(9000);
    setDivisor(10000);
    // 18000 counts have passed since the first write without an interrupt, because the second
    // write began a new period of 10000. The last 1000 counts complete it.
    pc::advance(9000);
    EXPECT_EQ(calls, 0);
    pc::advance(1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(Timer, NothingWhileInServiceUntilTheEoi) {
    pc::setvect(8, forgetfulHandler);
    pc::advance(10 * 65536);
    // Ten periods have ended, but the first call is still in service. The later requests collapse
    // into a single held one.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pc::pic().inService());
    EXPECT_EQ(pc::pic().eoiCount(), 0u);
    pc::outp(0x20, 0x20);   // the acknowledgement lets the held request in
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pc::pic().eoiCount(), 1u);
}

TEST_F(Timer, NothingWhileTheFlagIsClear) {
    pc::setvect(8, countingHandler);
    pc::disable();
    pc::advance(5 * 65536);
    EXPECT_EQ(calls, 0);
    // Of five ticks that came due, the controller can hold one; the other four are lost.
    EXPECT_EQ(pc::pic().lostTicks(), 4u);
    pc::enable();   // the one request the controller held
    EXPECT_EQ(calls, 1);
    pc::advance(65536);
    EXPECT_EQ(calls, 2);
}

TEST_F(Timer, MaskedIrqWaitsForTheMask) {
    pc::setvect(8, countingHandler);
    // Bit 0 of port 21h masks the timer's request line.
    pc::outp(0x21, 0x01);
    pc::advance(3 * 65536);
    EXPECT_EQ(calls, 0);
    pc::outp(0x21, 0x00);
    pc::advance(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Timer, ChainingToTheBiosKeepsTheTimeOfDay) {
    // Read before the new handler goes in. Taken afterwards, previous would be chainingHandler
    // itself and the chain would not end.
    previous = pc::getvect(8);
    pc::setvect(8, chainingHandler);
    pc::advance(pc::PIT_HZ);
    EXPECT_EQ(calls, 18);
    EXPECT_EQ(pc::clock(), 18);
    EXPECT_EQ(pc::pic().eoiCount(), 18u);
}

TEST_F(Timer, DirectWriteOfTheVectorIsTheSameEntry) {
    // vector(8) gives a reference to the table entry, so setvect shows through this pointer and a
    // store through it is what getvect returns.
    pc::isr_t* entry = &pc::vector(8);
    pc::isr_t bios = *entry;
    pc::setvect(8, countingHandler);
    EXPECT_EQ(*entry, countingHandler);
    *entry = bios;
    EXPECT_EQ(pc::getvect(8), bios);
    pc::advance(65536);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pc::clock(), 1);
    // The table's bytes change with it.
    uint32_t entryBios = uint32_t(pc::peek(0, 0x22)) << 16 | pc::peek(0, 0x20);
    pc::setvect(8, countingHandler);
    EXPECT_NE(uint32_t(pc::peek(0, 0x22)) << 16 | pc::peek(0, 0x20), entryBios);
}

// ---------------------------------------------------------------- DOS vector services

pc::REGS dosVector(uint8_t ah, uint8_t vector, uint16_t dx = 0) {
    pc::REGS r{};
    r.h.ah = ah;
    r.h.al = vector;
    r.x.dx = dx;
    pc::int86(0x21, &r, &r);
    return r;
}

void otherHandler() {}

TEST_F(Timer, DosSetVectorThroughInt86IsSetvect) {
    for (int n : {8, 0x1C, 0x60, 0xFF})
        for (pc::isr_t h : {countingHandler, otherHandler}) {
            uint32_t address = pc::handlerAddress(h);
            ASSERT_EQ(address >> 16, pc::HANDLER_SEG);
            dosVector(0x25, uint8_t(n), uint16_t(address));
            EXPECT_EQ(pc::getvect(n), h) << n;
            // Vector n occupies four bytes at 0000:4n, offset word first and segment word after
            // it. For 1Ch these are the words at 70h and 72h.
            EXPECT_EQ(uint32_t(pc::peek(0, uint16_t(4 * n + 2))) << 16 | pc::peek(0, uint16_t(4 * n)), address);
        }
}

TEST_F(Timer, DosGetVectorThroughInt86IsGetvect) {
    for (int n : {8, 0x1C, 0x60, 0xFF}) {
        pc::setvect(n, otherHandler);
        EXPECT_EQ(dosVector(0x35, uint8_t(n)).x.bx, uint16_t(pc::handlerAddress(otherHandler))) << n;
        pc::REGS r{};
        r.h.ah = 0x35;
        r.h.al = uint8_t(n);
        pc::SREGS segs{};
        // int86x also returns ES, so here the full address can be turned back into the handler.
        pc::int86x(0x21, &r, &r, &segs);
        EXPECT_EQ(pc::handlerAt(segs.es, r.x.bx), otherHandler) << n;
    }
    // A vector that holds no handler reads as 0000:0000.
    pc::setvect(0x61, nullptr);
    EXPECT_EQ(dosVector(0x35, 0x61).x.bx, 0);
    EXPECT_EQ(pc::handlerAddress(nullptr), 0u);
}

TEST_F(Timer, HandlerInstalledThroughDosRunsOnTheTicksAndGivesBackTheOldOne) {
    uint16_t old = dosVector(0x35, 8).x.bx;
    EXPECT_EQ(pc::handlerAt(pc::HANDLER_SEG, old), pc::getvect(8));
    dosVector(0x25, 8, uint16_t(pc::handlerAddress(countingHandler)));
    pc::advance(65536 * 3);
    EXPECT_EQ(calls, 3);
    // The installed handler does not chain, so the BIOS tick count stands still until the old
    // vector is back. The two later ticks then give a clock of 2.
    EXPECT_EQ(pc::clock(), 0);
    dosVector(0x25, 8, old);
    pc::advance(65536 * 2);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(pc::clock(), 2);
}

TEST_F(Timer, DosSetVectorWithAnAddressOfNoHandlerInstallsNone) {
    pc::REGS r{};
    r.x.ax = 0x2560;
    r.x.dx = 0x5678;
    pc::SREGS segs{};
    segs.ds = 0x1234;
    pc::int86x(0x21, &r, &r, &segs);
    EXPECT_EQ(pc::getvect(0x60), nullptr);
    // The same place written another way names the same handler.
    uint32_t address = pc::handlerAddress(otherHandler);
    // One segment higher and 16 bytes lower is the same linear address, so the lookup has to
    // compare places and not segment:offset pairs.
    segs.ds = uint16_t((address >> 16) + 1);
    // AX is loaded again because r is the output block of the call before.
    r.x.ax = 0x2560;
    r.x.dx = uint16_t(address - 16);
    pc::int86x(0x21, &r, &r, &segs);
    EXPECT_EQ(pc::getvect(0x60), otherHandler);
}

// A timer faster than its handler: the ticks that fall due while the handler
// runs are lost, and the program still gets on between handler calls.
void slowHandler() {
    ++calls;
    for (int i = 0; i < 50; ++i) pc::inp(0x61);
    pc::outp(0x20, 0x20);
}

TEST_F(Timer, ATimerFasterThanItsHandlerLosesTicksAndTheProgramGoesOn) {
    // A null handler leaves the BIOS one in place. Its progress is then read from the tick count
    // at 0040:006C, since calls does not move.
    for (auto [divisor, handler] : {std::pair<uint32_t, pc::isr_t>{1, nullptr}, {20, slowHandler}}) {
        boot(testConfig());
        calls = 0;
        if (handler) pc::setvect(8, handler);
        setDivisor(divisor);
        uint64_t start = pc::now();
        for (int i = 0; i < 100; ++i) pc::inp(0x61);
        pc::advance(5000);
        EXPECT_GE(pc::now() - start, 5000u) << divisor;
        EXPECT_GT(pc::pic().lostTicks(), 0u) << divisor;
        EXPECT_GT(handler ? calls : pc::peek(0x40, 0x6C), 100) << divisor;
    }
}

TEST_F(Timer, MidnightRollsOver) {
    pc::Config c;
    // A day has 1800B0h ticks. Starting two short, the second tick takes the count to 0 and sets
    // the midnight byte, and the third makes it 1, while pc::clock() still counts 3 from the
    // start.
    c.ticksAtStart = 0x1800B0 - 2;
    boot(c);
    pc::advance(3 * 65536);
    EXPECT_EQ(pc::peek(0x40, 0x6C), 1);
    EXPECT_EQ(pc::peekb(0x40, 0x70), 1);
    EXPECT_EQ(pc::clock(), 3);
}

TEST_F(Timer, VirtualTimeMovesOnlyByCalls) {
    uint64_t t = pc::now();
    EXPECT_EQ(pc::now(), t);
    // A port access costs virtual time while reading the time does not. Loops that poll a port
    // rely on this to come to an end.
    pc::inp(0x21);
    EXPECT_GT(pc::now(), t);
    // A fresh machine starts again from zero.
    boot(pc::Config{});
    EXPECT_EQ(pc::now(), 0u);
}

TEST_F(Timer, CountReadsBackThroughTheLatch) {
    setDivisor(1000);
    pc::advance(300);
    // The latch command freezes the count, so the low and high bytes read next belong to the same
    // moment.
    pc::outp(0x43, 0x00);
    uint16_t lo = pc::inp(0x40), hi = pc::inp(0x40);
    uint16_t count = uint16_t(lo | hi << 8);
    // 1000 - 300 leaves 700. The port calls use up a few counts more, which the lower bound of 690
    // allows for.
    EXPECT_LE(count, 700);
    EXPECT_GE(count, 690);
}

}  // namespace

namespace {

struct ServiceCounter : pc::Host {
    int services = 0;
    void service() override { ++services; }
};

TEST_F(Timer, HostServiceSixtyTimesASecond) {
    ServiceCounter h;
    pc::setHost(&h);
    pc::advance(pc::PIT_HZ);
    EXPECT_NEAR(h.services, 60, 1);
    // The counter is a local object, so it has to be unhooked before it goes out of scope.
    pc::setHost(nullptr);
}

TEST_F(Timer, RealClockFollowsTheWallClock) {
    pc::Config c;
    c.clock = pc::ClockKind::Real;
    boot(c);
    auto start = std::chrono::steady_clock::now();
    pc::advance(pc::PIT_HZ / 4);   // waits a quarter of a second
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.24);
    EXPECT_LT(waited, 2.0);
    // A quarter of a second holds about 4.5 ticks, so at least 4 must have come. The upper bound
    // of 40 leaves room for a wait stretched to two seconds.
    EXPECT_GE(pc::clock(), 4);
    EXPECT_LE(pc::clock(), 40);
    // Calls cost no machine time of their own on the real clock.
    uint64_t t = pc::now();
    for (int i = 0; i < 1000; ++i) pc::inp(0x21);
    EXPECT_LT(pc::now() - t, uint64_t(pc::PIT_HZ / 10));
}

}  // namespace
