// The MPU-401 port protocol, driven the way a UART-mode driver drives it.
#include "machine_test.h"

#include <vector>

namespace {

// Plays the driver's side of the MPU-401 handshake against the emulated ports and checks the
// answers and the MIDI bytes that reach the host. The helpers share this data port, with status
// and command one above it. It keeps its value from test to test, so a test sets it, directly or
// through init, before it relies on a helper.
uint16_t base = 0x330;

// Status bits are active low: 40h clear means the interface takes a byte, 80h clear means an
// answer waits. The loop is bounded because an absent port reads FFh and would never clear either
// bit.
bool waitClear(uint8_t bit) {
    for (int i = 0; i < 8192; ++i)
        if (!(pc::inp(uint16_t(base + 1)) & bit)) return true;
    return false;
}

// Returns -1 when the interface never gets ready, so nothing was written, and -2 when the command
// went out but no FEh came back. Reading the data port also consumes the answer, which sets bit
// 80h again.
int command(uint8_t cmd) {
    if (!waitClear(0x40)) return -1;
    pc::outp(uint16_t(base + 1), cmd);
    bool answered = waitClear(0x80);
    uint8_t data = pc::inp(base);
    return answered && data == 0xFE ? 0 : -2;
}

int sendData(uint8_t data) {
    if (!waitClear(0x40)) return -1;
    pc::outp(base, data);
    return 0;
}

int init(uint16_t port) {
    base = port;
    // A reset in UART mode leaves that mode without an acknowledge, so the first try gives -2 and
    // the second gets FEh. From the normal state the first succeeds and the second is not sent.
    if (command(0xFF) != 0 && command(0xFF) != 0) return -1;
    return command(0x3F) == 0 ? 0 : -1;
}

class MidiHost : public pc::Host {
public:
    std::vector<pc::MidiOut> got;
    void midiByte(uint8_t byte, uint64_t time) override { got.push_back({byte, time}); }
};

class Mpu : public Machine {
protected:
    MidiHost midi;
    void SetUp() override {
        Machine::SetUp();
        pc::setHost(&midi);
    }
    // The machine holds a pointer to a member of this fixture, so it is detached before the
    // fixture is destroyed.
    void TearDown() override { pc::setHost(nullptr); }
    void bootWith(uint16_t port, bool stuck = false, bool inUart = false) {
        pc::Config c;
        c.mpuPort = port;
        c.mpuStuck = stuck;
        c.mpuInUart = inUart;
        boot(c);
        pc::setHost(&midi);
    }
};

TEST_F(Mpu, ResetAndUartAreAcknowledged) {
    EXPECT_EQ(pc::inp(0x331) & 0xC0, 0x80);   // ready, nothing to read
    base = 0x330;
    EXPECT_EQ(command(0xFF), 0);
    EXPECT_EQ(pc::inp(0x331) & 0x80, 0x80);   // the answer was read
    EXPECT_EQ(command(0x3F), 0);
    EXPECT_TRUE(pc::mpu401().uart());
}

TEST_F(Mpu, UartModeSendsEveryDataByteWithItsTime) {
    ASSERT_EQ(init(0x330), 0);
    pc::mpu401().record(true);
    uint64_t before = pc::now();
    for (uint8_t b : {0x90, 0x3C, 0x64, 0xF0, 0x7E, 0xF7}) EXPECT_EQ(sendData(b), 0);
    ASSERT_EQ(midi.got.size(), 6u);
    EXPECT_EQ(midi.got[0].byte, 0x90);
    EXPECT_EQ(midi.got[5].byte, 0xF7);
    EXPECT_GE(midi.got[0].time, before);
    // Only port accesses happen between the sends, so they alone must move machine time on.
    EXPECT_GT(midi.got[5].time, midi.got[0].time);
    EXPECT_EQ(pc::mpu401().bytes().size(), 6u);
    // 3Fh is ignored in UART mode and answers nothing.
    EXPECT_EQ(command(0x3F), -2);
    EXPECT_TRUE(pc::mpu401().uart());
}

TEST_F(Mpu, ResetInUartModeIsNotAcknowledged) {
    ASSERT_EQ(init(0x330), 0);
    EXPECT_EQ(command(0xFF), -2);
    EXPECT_FALSE(pc::mpu401().uart());
    EXPECT_EQ(command(0xFF), 0);
}

TEST_F(Mpu, InterfaceLeftInUartModeNeedsTheSecondReset) {
    bootWith(0x330, false, true);
    base = 0x330;
    EXPECT_EQ(command(0xFF), -2);
    EXPECT_EQ(command(0xFF), 0);
    EXPECT_EQ(init(0x330), 0);
    EXPECT_TRUE(midi.got.empty());
}

TEST_F(Mpu, DetectionTriesThePortsInTurn) {
    struct Case {
        uint16_t port;
        int at320, at330;
    };
    for (Case c : {Case{0x330, -1, 0}, Case{0x320, 0, -1}, Case{0, -1, -1}}) {
        bootWith(c.port);
        EXPECT_EQ(init(0x320), c.at320) << std::hex << c.port;
        // The first probe may have left the interface in UART mode; a new boot keeps the second
        // independent of it.
        bootWith(c.port);
        EXPECT_EQ(init(0x330), c.at330) << std::hex << c.port;
    }
}

TEST_F(Mpu, AbsentPortsReadFFAndEveryWaitRunsOut) {
    bootWith(0);
    EXPECT_EQ(pc::inp(0x330), 0xFF);
    EXPECT_EQ(pc::inp(0x331), 0xFF);
    base = 0x330;
    EXPECT_EQ(sendData(0x90), -1);
    EXPECT_TRUE(midi.got.empty());
}

TEST_F(Mpu, StuckInterfaceTakesNothing) {
    bootWith(0x330, true);
    EXPECT_EQ(init(0x330), -1);
    pc::mpu401().setStuck(false);
    ASSERT_EQ(init(0x330), 0);
    // Stuck only after a good init, so the -1 comes from the ready wait in sendData, before any
    // byte is written.
    pc::mpu401().setStuck(true);
    EXPECT_EQ(sendData(0x90), -1);
    EXPECT_TRUE(midi.got.empty());
}

}  // namespace
