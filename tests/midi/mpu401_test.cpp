// The MPU-401 driver on stand-in interfaces: finding the port, the UART-mode
// start, the bounded waits, and the message senders with the volume memory.
#include <algorithm>
#include <climits>

#include "player.h"

namespace miditest {
namespace {

// One simulated interface and the result expected from it. A port of 0 means that nothing answers
// at any address. The "absent" and "stuck" rows both expect 0x330 in MPU401BaseIO, so a failed
// search still leaves a port number there, and only the return value tells whether a device was
// found.
struct Machine {
    const char* name;
    uint16_t port;
    bool stuck;
    // The interface is in UART mode before the search starts. It does not acknowledge the first
    // reset then, so the search must get past one -2 to return 0.
    bool inUart;
    int detected;      // autoDetectMPU401
    int baseAfter;     // MPU401BaseIO afterwards
};

class Mpu401 : public Bench, public ::testing::WithParamInterface<Machine> {};

TEST_P(Mpu401, DetectsAndSends)
{
    const Machine& m = GetParam();
    config.mpuPort = m.port;
    config.mpuStuck = m.stuck;
    config.mpuInUart = m.inUart;
    boot();

    EXPECT_EQ(initMidiDevice(), m.detected);
    EXPECT_EQ(MPU401BaseIO, m.baseAfter);

    // Drops what the search itself may have left in the record, so that the comparison below sees
    // the bytes of this one message.
    midi.sent.clear();
    int sent = sendMidiData(0x90, 60, 100);
    if (m.detected == 0) {
        EXPECT_EQ(sent, 0);
        EXPECT_EQ(midi.bytes(), (smf::Bytes{0x90, 60, 100}));
    } else {
        // After a failed search the sender reports -1 and puts nothing on the port, so callers may
        // send without a device.
        EXPECT_EQ(sent, -1);
        EXPECT_TRUE(midi.sent.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, Mpu401,
    ::testing::Values(Machine{"at330", 0x330, false, false, 0, 0x330},
                      Machine{"at320", 0x320, false, false, 0, 0x320},
                      Machine{"absent", 0, false, false, -1, 0x330},
                      Machine{"stuck", 0x330, true, false, -1, 0x330},
                      Machine{"stillInUart", 0x330, false, true, 0, 0x330}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bench, UartInterfaceIgnoresFirstResetAndAnswersSecond)
{
    config.mpuInUart = true;
    boot();
    // The search is not run here, so the port the command functions use has to be set by hand.
    MPU401BaseIO = 0x330;
    EXPECT_EQ(sendMPU401Command(MPU_RESET), -2);   // leaves UART mode, no acknowledgement
    EXPECT_EQ(sendMPU401Command(MPU_RESET), 0);
    EXPECT_EQ(sendMPU401Command(MPU_UART), 0);
    EXPECT_EQ(sendMPU401Command(MPU_UART), -2);    // ignored in UART mode
}

TEST_F(Bench, AbsentPortFailsTheFirstWait)
{
    config.mpuPort = 0;
    boot();
    MPU401BaseIO = 0x330;
    // -1 means that the wait before the write ran out; -2, as in the test above, means that the
    // command was written but no acknowledgement came.
    EXPECT_EQ(sendMPU401Command(MPU_RESET), -1);
    EXPECT_EQ(sendMPU401Data(0x90), -1);
    EXPECT_EQ(initMPU401(0x320), -1);
    // initMPU401 stores the port it is given even when the reset there fails.
    EXPECT_EQ(MPU401BaseIO, 0x320);
}

TEST_F(Bench, EveryWaitIsBoundedBy8192StatusReads)
{
    config.mpuStuck = true;
    boot();
    MPU401BaseIO = 0x330;
    // The clock is virtual and moves on with port accesses, so the time spent measures the number
    // of status reads.
    uint64_t before = pc::now();
    EXPECT_EQ(sendMPU401Data(0x90), -1);
    uint64_t spent = pc::now() - before;
    // One status read costs the same as every other port access.
    EXPECT_GE(spent, uint64_t(MPU_WAIT));
    // The upper limit leaves room for the cost of each read, yet fails if the loop runs on well
    // past its bound.
    EXPECT_LT(spent, uint64_t(MPU_WAIT) * 4);
    EXPECT_TRUE(midi.sent.empty());
}

TEST_F(Bench, StuckInterfaceDropsEveryByteOfAMessage)
{
    config.mpuStuck = true;
    boot();
    MPU401BaseIO = 0x330;
    uint64_t before = pc::now();
    send3Midi(0x90, 60, 100);   // the first byte fails, the rest is not tried
    // The same limit as for a single byte above: a message of three bytes may cost no more than
    // one byte may.
    EXPECT_LT(pc::now() - before, uint64_t(MPU_WAIT) * 4);
    EXPECT_TRUE(midi.sent.empty());
}

// ---------------------------------------------------------------- senders

class Senders : public Bench {
protected:
    void SetUp() override
    {
        Bench::SetUp();
        // Without a detected device the senders return -1 and send nothing. A fatal failure in
        // SetUp keeps the test body from running, so no test goes on in that state.
        ASSERT_EQ(initMidiDevice(), 0);
        midi.sent.clear();
    }
};

TEST_F(Senders, MessagesOfOneTwoAndThreeBytes)
{
    send2Midi(0xC5, 12);
    EXPECT_EQ(midi.bytes(), (smf::Bytes{0xC5, 0x0C}));
    midi.sent.clear();
    // A third argument of -1 marks a message of two bytes; it lies outside the range of a data
    // byte, so it cannot be mistaken for one.
    EXPECT_EQ(sendMidiData(0xC5, 12, -1), 0);
    EXPECT_EQ(midi.bytes(), (smf::Bytes{0xC5, 0x0C}));
    midi.sent.clear();
    send1Midi(0xF0);
    send3Midi(0xE2, 0x00, 0x40);
    EXPECT_EQ(midi.bytes(), (smf::Bytes{0xF0, 0xE2, 0x00, 0x40}));
}

// The byte sent is value * mainVolume / 100, held within 0 to 127. A main volume of 150 and a
// value of 60 give 90.
struct VolumeCase {
    int mainVolume;
    uint8_t value;
    uint8_t sent;
};

TEST_F(Senders, ChannelVolumeIsRememberedAndScaled)
{
    // 200 % of 100 is 200 and goes out as 127. 17000000 * 127 is 2159000000, above the 32-bit
    // limit of 2147483647, so a product taken in 32 bits could turn negative and send 0 instead of
    // 127.
    const VolumeCase cases[] = {
        {100, 100, 100}, {50, 100, 50}, {100, 127, 127}, {200, 100, 127}, {201, 127, 127},
        {0, 127, 0}, {150, 60, 90}, {33, 100, 33},
        // Outside 0-201 %: still a data byte, never a status byte.
        {300, 127, 127}, {30000, 127, 127}, {-50, 100, 0}, {-30000, 127, 0},
        // Main volumes whose product with the value leaves 32 bits.
        {17000000, 127, 127}, {9000000, 255, 127}, {INT32_MAX, 1, 127}, {INT32_MAX, 0, 0},
        {-17000000, 127, 0}, {INT32_MIN, 255, 0},
    };
    for (const VolumeCase& c : cases) {
        // Names the failing row. The value is cast to int because a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(testing::Message() << "main volume " << c.mainVolume << ", value " << int(c.value));
        midiMainVolume = c.mainVolume;
        midi.sent.clear();
        send3Midi(0xB3, 7, c.value);
        EXPECT_EQ(midi.bytes(), (smf::Bytes{0xB3, 0x07, c.sent}));
        // The memory keeps the value as it came, not the scaled one, so a later change of the main
        // volume starts from the song's own figure.
        EXPECT_EQ(currentMidiChannelVolume[3], c.value);
    }
}

TEST_F(Senders, ChannelVolumeIsTheScaledValueCappedAtAnyMainVolume)
{
    // Every value a file can hold, at main volumes around the ordinary ones
    // and at the edges where the cap starts: the smaller of 127 and the
    // scaled value, 0 for a scaled value below 0.
    std::vector<int> volumes;
    for (int v = -300; v <= 300; v++) volumes.push_back(v);
    // At 12700 a value of 1 scales to exactly 127, at 12699 to 126. 8421504 * 255 and 16909320 *
    // 127 just fit in 32 bits, while 16909321 * 127 does not.
    for (int v : {12699, 12700, 12701, 25400, 8421504, 16909320, 16909321, 1 << 30})
        volumes.insert(volumes.end(), {v, -v});
    for (int volume : volumes) {
        midiMainVolume = volume;
        midi.sent.clear();
        for (int value = 0; value < 256; value++) setMidiChannelVolume(0xB3, 7, uint8_t(value));
        // Checked before the loop indexes the record: 256 messages of 3 bytes make 768, so the
        // highest index used, 3 * 255 + 2 = 767, exists.
        ASSERT_EQ(midi.sent.size(), 3u * 256);
        for (int value = 0; value < 256; value++) {
            // Widened before the multiplication, so the expected value cannot overflow. The
            // division drops the fraction: 127 at 50 % gives 63.
            int64_t scaled = int64_t(value) * volume / 100;
            int want = int(std::clamp<int64_t>(scaled, 0, 127));
            ASSERT_EQ(midi.sent[size_t(3 * value + 2)].byte, want) << "main volume " << volume << ", value " << value;
        }
    }
}

TEST_F(Senders, OtherControllersGoOutUnchanged)
{
    // At 50 % a wrongly scaled message would show: 64 would go out as 32 and 100 as 50.
    midiMainVolume = 50;
    send3Midi(0xB3, 10, 64);   // pan
    send3Midi(0x93, 7, 100);   // a note, not a controller
    EXPECT_EQ(midi.bytes(), (smf::Bytes{0xB3, 10, 64, 0x93, 7, 100}));
    // The note's first data byte is 7, like the volume controller's number. Had only that byte
    // been checked, channel 3 would now hold 100.
    for (int v : currentMidiChannelVolume) EXPECT_EQ(v, 127);
}

TEST_F(Senders, ChannelSoundOffAndVolumeZero)
{
    ChannelSound(0);
    EXPECT_EQ(midi.bytes(), allSoundOff());
    // One message of 3 bytes for each of the 16 channels.
    EXPECT_EQ(midi.sent.size(), 48u);
    midi.sent.clear();
    ChannelSound(1);
    EXPECT_EQ(midi.bytes(), allVolumes(0));
}

TEST_F(Senders, MainVolumeSendsEveryRememberedVolumeAgain)
{
    send3Midi(0xB0, 7, 100);
    send3Midi(0xB9, 7, 40);
    midi.sent.clear();
    setMidiMainVolume(50);
    smf::Bytes expected;
    for (int c = 0; c < 16; c++) {
        // Channels 0 and 9 got their own volumes above; the others still hold the initial 127. At
        // 50 % these become 50, 20 and 63, which v / 2 gives as well.
        int v = c == 0 ? 100 : c == 9 ? 40 : 127;
        expected.insert(expected.end(), {uint8_t(0xB0 + c), 7, uint8_t(v / 2)});
    }
    EXPECT_EQ(midi.bytes(), expected);
    EXPECT_EQ(currentMidiChannelVolume[0], 100);
    // The messages go out with interrupts disabled, so the call has to enable them again before it
    // returns.
    EXPECT_TRUE(pc::interruptsEnabled());
}

}  // namespace
}  // namespace miditest
