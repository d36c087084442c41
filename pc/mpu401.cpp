// An MPU-401 compatible MIDI interface: data port at its base, status and
// command port at base + 1. Status bit 6 set: it cannot take a byte; bit 7
// set: it has no byte to be read. In its intelligent mode it acknowledges
// commands with FEh; in UART mode every data byte goes out on the MIDI line.
#include "pc/machine.h"

namespace pc::detail {

namespace {

struct MpuState {
    uint16_t base = 0;
    bool uart = false;
    bool stuck = false;
    bool ackPending = false;
    std::vector<MidiOut> record;
    bool recording = false;
} mpu;

}  // namespace

void resetMpu(const Config& config) {
    mpu = MpuState{};
    mpu.base = config.mpuPort;
    mpu.uart = config.mpuInUart;
    mpu.stuck = config.mpuStuck;
}

bool mpuPortWrite(uint16_t port, uint8_t value) {
    if (mpu.base == 0 || (port != mpu.base && port != mpu.base + 1)) return false;
    if (mpu.stuck) return true;
    if (port == mpu.base + 1) {
        if (mpu.uart) {
            // UART mode knows one command: reset, which leaves UART mode
            // without an acknowledgement.
            if (value == 0xFF) mpu.uart = false;
            return true;
        }
        if (value == 0x3F) mpu.uart = true;
        mpu.ackPending = true;
        return true;
    }
    if (mpu.uart) {
        uint64_t t = current();
        if (mpu.recording) mpu.record.push_back(MidiOut{value, t});
        host().midiByte(value, t);
    }
    return true;
}

bool mpuPortRead(uint16_t port, uint8_t& value) {
    if (mpu.base == 0 || (port != mpu.base && port != mpu.base + 1)) return false;
    if (mpu.stuck) {
        value = 0xFF;
        if (port == mpu.base + 1) value = 0xC0;
        return true;
    }
    if (port == mpu.base + 1) {
        value = mpu.ackPending ? 0x00 : 0x80;
        return true;
    }
    value = mpu.ackPending ? 0xFE : 0x00;
    mpu.ackPending = false;
    return true;
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

uint16_t Mpu401::port() const { return mpu.base; }
bool Mpu401::uart() const { return mpu.uart; }
void Mpu401::setStuck(bool stuck) { mpu.stuck = stuck; }
void Mpu401::record(bool on) { mpu.recording = on; }
const std::vector<MidiOut>& Mpu401::bytes() const { return mpu.record; }
void Mpu401::clearBytes() { mpu.record.clear(); }

Mpu401& mpu401() {
    static Mpu401 m;
    return m;
}

}  // namespace pc
