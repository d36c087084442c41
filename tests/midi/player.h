// The test bench of the MIDI player: a fresh stand-in PC with an MPU-401, a
// folder for the MIDI files a test writes, a host that records every MIDI
// byte with its time, and the player's globals as at program start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "midi/midi.h"
#include "midi/midiplay.h"
#include "pc/devices.h"
#include "pc/pc.h"
#include "smf.h"

namespace miditest {

struct Sent {
    uint8_t byte;
    uint64_t time;
    bool interrupts;   // the interrupt flag as the byte went out
};

class Recorder : public pc::Host {
public:
    std::vector<Sent> sent;
    // Keys typed at a machine time, when the program next looks for one.
    std::vector<std::pair<uint64_t, uint16_t>> keys;

    void midiByte(uint8_t byte, uint64_t time) override { sent.push_back({byte, time, pc::interruptsEnabled()}); }
    bool keyboardIdle(bool) override
    {
        while (!keys.empty() && keys.front().first <= pc::now()) {
            pc::keyboard().push(keys.front().second);
            keys.erase(keys.begin());
        }
        return true;
    }
    smf::Bytes bytes() const
    {
        smf::Bytes b;
        for (const Sent& s : sent) b.push_back(s.byte);
        return b;
    }
};

// The player's globals as the program starts with them.
inline void resetPlayer()
{
    for (auto& block : _tmpMidiPtr) block = nullptr;
    midiFileSize = 0;
    MP = _MIDIPLAY_{};
    for (auto& t : MT) t = _MIDITRACK_{};
    flagMidiPlay = 0;
    playMidiLoopCounter = 1;
    currentPlayMidiLoop = 0;
    speedMidiPlay = 100;
    oldTimerTick = 0;
    uSec = 0;
    oldTimerINT8 = nullptr;
    _currentDivisor = 0;
    timer0Counts = 65536;
    midiExitRegistered = false;
    MPU401BaseIO = 0x320;
    midiMainVolume = 100;
    for (int& v : currentMidiChannelVolume) v = 127;
}

class Bench : public ::testing::Test {
protected:
    std::filesystem::path dir;
    pc::Config config;
    Recorder midi;
    pc::isr_t biosTimer = nullptr;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("midi-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        config.dir = dir.string();
        config.exitThrows = true;
        boot();
    }

    // Boots the machine of `config` afresh (after a test changed it).
    void boot()
    {
        pc::boot(config);
        pc::setHost(&midi);
        resetPlayer();
        midi.sent.clear();
        midi.keys.clear();
        biosTimer = pc::vector(8);
    }

    void TearDown() override
    {
        endMidiPlay();
        pc::setHost(nullptr);
        std::filesystem::remove_all(dir);
    }

    void write(const std::string& name, const smf::Bytes& bytes)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Writes the file and starts it with the pass count given.
    int play(const smf::File& file, int passes = 1, const std::string& name = "SONG.MID")
    {
        write(name, file.bytes());
        playMidiLoopCounter = passes;
        std::string fn = name;
        return playMidiData(fn.data());
    }

    // Lets machine time go by (the timer interrupts run).
    static void runFor(uint64_t counts) { pc::advance(counts); }

    // Runs until the song has ended by itself, at most `limit` counts.
    static bool runToEnd(uint64_t limit = uint64_t(pc::PIT_HZ) * 600)
    {
        uint64_t until = pc::now() + limit;
        while (flagMidiPlay == 1 && pc::now() < until) pc::advance(4096);
        return flagMidiPlay == 0;
    }

    // Runs until `n` bytes have gone out in all (false when they did not
    // within `limit` counts).
    bool runUntilSent(size_t n, uint64_t limit = uint64_t(pc::PIT_HZ) * 10)
    {
        uint64_t until = pc::now() + limit;
        while (midi.sent.size() < n && pc::now() < until) pc::advance(16);
        return midi.sent.size() >= n;
    }

    // The bytes sent from `from` on, without their times.
    smf::Bytes sentFrom(size_t from) const
    {
        smf::Bytes b;
        for (size_t i = from; i < midi.sent.size(); i++) b.push_back(midi.sent[i].byte);
        return b;
    }

    // The song is stopped and the machine has its timer back.
    void expectStopped()
    {
        EXPECT_EQ(flagMidiPlay, 0);
        EXPECT_EQ(pc::vector(8), biosTimer);
        EXPECT_EQ(pc::pit().divisor(), 65536u);
        EXPECT_EQ(oldTimerINT8, nullptr);
    }
};

// The 48 bytes of All Sound Off on every channel.
inline smf::Bytes allSoundOff()
{
    smf::Bytes b;
    for (int c = 0; c < 16; c++) b.insert(b.end(), {uint8_t(0xB0 + c), 0x78, 0x00});
    return b;
}

// Channel Volume `v` on every channel.
inline smf::Bytes allVolumes(uint8_t v)
{
    smf::Bytes b;
    for (int c = 0; c < 16; c++) b.insert(b.end(), {uint8_t(0xB0 + c), 0x07, v});
    return b;
}

inline smf::Bytes operator+(smf::Bytes a, const smf::Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace miditest
