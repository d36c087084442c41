// A fresh stand-in PC for every test.
#pragma once

#include "pc/devices.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

// Boots a new emulated PC before each test and gives tests short routes to its BIOS interrupts and
// VGA registers. Both boot paths set exitThrows, so a program exit reaches the test as
// pc::ExitCalled.
inline pc::Config testConfig() {
    pc::Config c;
    c.exitThrows = true;
    return c;
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override { pc::boot(testConfig()); }
    void boot(pc::Config c) {
        c.exitThrows = true;
        pc::boot(c);
    }
    static pc::REGS call(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                         uint16_t flags = 0) {
        pc::REGS r{};
        r.x.ax = ax;
        r.x.bx = bx;
        r.x.cx = cx;
        r.x.dx = dx;
        r.x.flags = flags;
        pc::int86(intno, &r, &r);
        return r;
    }
    static void setMode(uint8_t mode) { call(0x10, mode); }
    // The low byte of the word goes to the index port and the high byte to the data port after it:
    // gc(5, 2) writes 0205h.
    static void gc(uint8_t index, uint8_t value) { pc::outpw(0x3CE, uint16_t(value << 8 | index)); }
    static void mapMask(uint8_t value) { pc::outpw(0x3C4, uint16_t(value << 8 | 2)); }
};
