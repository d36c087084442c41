// The devices of the stand-in PC, as hosts and tests see them. The player's
// own code never includes this: it reaches them through ports and services.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// One recorded access of the watch record.
struct Access {
    enum Kind : uint8_t { PortWrite, PortRead, MemWrite, MemRead } kind;
    uint16_t where;    // port, or offset in the video segment
    uint16_t value;    // byte (or word for an outpw, recorded as one PortWrite of 16 bits)
    bool wide;         // PortWrite from outpw
    bool interrupts;   // interrupt flag at the time of the access
};

class Vga {
public:
    // Colour index 0-15 at a pixel of the shown page, from the four planes.
    uint8_t pixel(int x, int y) const;
    // The pixel through the attribute palette and the DAC, as 0xRRGGBB.
    uint32_t rgb(int x, int y) const;
    // Whole screen through the palettes: width*height 0xRRGGBB values.
    void frame(uint32_t* out) const;
    int width() const;   // 640
    int height() const;  // 480 or 350
    bool graphics() const;   // a graphics mode is set
    uint8_t* plane(int p);   // 64 KB each
    uint8_t latch(int p) const;
    uint8_t gc(int index) const;       // graphics controller register
    uint8_t mapMask() const;
    uint8_t attribute(int index) const;  // attribute palette register 0-15
    const uint8_t* dac(int index) const; // 3 values, 6 bits each
    // A change counter for hosts: bumps whenever video memory or colours change.
    uint64_t generation() const;

    // Watch record of port writes and video memory accesses; the accesses
    // of a timer interrupt handler are left out.
    void watch(bool on);
    const std::vector<Access>& record() const;
    void clearRecord();
};
Vga& vga();

class Keyboard {
public:
    // Puts a BIOS key word (scan << 8 | character) into the 15-key buffer;
    // false when the buffer is full and the key is dropped.
    bool push(uint16_t word);
    int count() const;
    void setShiftState(uint16_t state);  // what the shift-state calls report
};
Keyboard& keyboard();

class Pic {
public:
    uint64_t eoiCount() const;
    bool inService() const;
    // Timer ticks that fell due while one was still waiting to be delivered
    // (interrupts disabled or IRQ 0 in service for a whole period): lost.
    uint64_t lostTicks() const;
};
Pic& pic();

class Pit {
public:
    uint32_t divisor() const;  // 65536 for a count of 0
};
Pit& pit();

// One byte the MPU-401 sent on its MIDI line, with the machine time in PIT
// counts.
struct MidiOut {
    uint8_t byte;
    uint64_t time;
};

class Mpu401 {
public:
    uint16_t port() const;       // 0 when there is none
    bool uart() const;           // in UART mode
    // A stuck interface never takes a byte and never answers.
    void setStuck(bool stuck);
    // Keeps every byte sent on the MIDI line (besides handing it to the host).
    void record(bool on);
    const std::vector<MidiOut>& bytes() const;
    void clearBytes();
};
Mpu401& mpu401();

}  // namespace pc
