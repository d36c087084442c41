// Channel 0 of the programmable interval timer (ports 40h-43h) and IRQ 0 at
// the interrupt controller (ports 20h-21h).
#include "pc/machine.h"

namespace pc::detail {

// Both structs describe IRQ 0 only: the timer sets the request bit, and port 20h clears the
// in-service bit.
PitState pitState;
PicState picState;

namespace {

// A count of 0 stands for 65536, the longest period, about 18.2 ticks a second. The new period
// starts at the moment of the write, and the slow path must be rescheduled because the next tick
// may now be due sooner.
void loadCount(uint32_t count) {
    pitState.divisor = count == 0 ? 65536 : count;
    uint64_t t = current();
    pitState.periodStart = t;
    pitState.next = t + pitState.divisor;
    rescheduled();
}

// Counts left until the tick, 0 if it is overdue but not yet run. A full 65536 reads as 0 in 16
// bits. While the channel is stopped, the last divisor is given.
uint16_t currentCount() {
    if (pitState.next == NEVER) return uint16_t(pitState.divisor);
    uint64_t t = current();
    uint64_t left = pitState.next > t ? pitState.next - t : 0;
    return uint16_t(left);
}

}  // namespace

// The next tick is set from the due time, not from the current time, so handling a tick late
// causes no drift. The request is a single bit: a second tick before delivery is only counted as
// lost.
void pitEvent() {
    pitState.periodStart = pitState.next;
    pitState.next += pitState.divisor;
    if (picState.request) ++picState.lost;
    picState.request = true;
}

void resetPitPic() {
    pitState = PitState{};
    pitState.next = pitState.divisor;
    picState = PicState{};
}

bool pitPicWrite(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x20:
        // 0Bh selects the in-service bit for later reads of port 20h, 0Ah the request bit.
        if ((value & 0x18) == 0x08) {           // OCW3
            if (value & 0x02) picState.readIsr = value & 0x01;
            return true;
        }
        if ((value & 0x10) == 0) {              // OCW2
            uint8_t cmd = value & 0xE0;
            // 20h and 60h both end IRQ 0. A specific end for another level, such as 61h, is
            // counted but leaves IRQ 0 in service.
            if (cmd == 0x20 || (cmd == 0x60 && (value & 7) == 0)) {
                ++picState.eois;
                picState.inService = false;
                deliverPending();   // a request held back goes in now
            } else if (cmd == 0x60) {
                ++picState.eois;
            }
        }
        return true;                            // ICW1 and the rest: kept as set up
    case 0x21:
        picState.mask = value;
        // Clearing the mask may let a waiting request through.
        deliverPending();
        return true;
    case 0x40:
        if (pitState.access == 1) {
            loadCount(value);
        } else if (pitState.access == 2) {
            loadCount(uint32_t(value) << 8);
        } else if (!pitState.highNext) {
            // The old period runs on until the high byte comes: A9h then 04h loads 04A9h = 1193,
            // about 1000 ticks a second.
            pitState.lowByte = value;
            pitState.highNext = true;
        } else {
            pitState.highNext = false;
            loadCount(pitState.lowByte | uint32_t(value) << 8);
        }
        return true;
    case 0x41:
    case 0x42:
        return true;                            // other channels: not modelled
    case 0x43: {
        int channel = value >> 6;
        if (channel != 0) return true;
        uint8_t access = (value >> 4) & 3;
        if (access == 0) {                      // counter latch
            pitState.latched = currentCount();
            pitState.latchValid = true;
            // The latched value is read from its low byte on.
            pitState.readHigh = false;
            return true;
        }
        pitState.access = access;
        pitState.mode = (value >> 1) & 7;
        pitState.highNext = false;
        pitState.readHigh = false;
        pitState.latchValid = false;
        // A control word stops channel 0 until its new count is written.
        pitState.next = NEVER;
        rescheduled();
        return true;
    }
    default:
        return false;
    }
}

bool pitPicRead(uint16_t port, uint8_t& value) {
    switch (port) {
    case 0x20:
        value = picState.readIsr ? uint8_t(picState.inService) : uint8_t(picState.request);
        return true;
    case 0x21:
        value = picState.mask;
        return true;
    case 0x40: {
        // A latched count holds still until it is fully read; without one, the two bytes come from
        // different moments.
        uint16_t count = pitState.latchValid ? pitState.latched : currentCount();
        if (pitState.access == 1) {
            value = uint8_t(count);
            pitState.latchValid = false;
        } else if (pitState.access == 2) {
            value = uint8_t(count >> 8);
            pitState.latchValid = false;
        } else if (!pitState.readHigh) {
            value = uint8_t(count);
            pitState.readHigh = true;
        } else {
            value = uint8_t(count >> 8);
            pitState.readHigh = false;
            pitState.latchValid = false;
        }
        return true;
    }
    case 0x41:
    case 0x42:
    case 0x43:
        value = 0xFF;
        return true;
    default:
        return false;
    }
}

}  // namespace pc::detail

namespace pc {

uint64_t Pic::eoiCount() const { return detail::picState.eois; }
bool Pic::inService() const { return detail::picState.inService; }
uint64_t Pic::lostTicks() const { return detail::picState.lost; }
Pic& pic() {
    static Pic p;
    return p;
}

uint32_t Pit::divisor() const { return detail::pitState.divisor; }
Pit& pit() {
    static Pit p;
    return p;
}

}  // namespace pc
