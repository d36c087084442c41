// Software interrupts and the DOS console calls of the C library: int86,
// int86x, clock, kbhit, getch and the DOS write to a handle.
#include "pc/machine.h"

#include <unistd.h>

namespace pc::detail {

namespace {

struct ConsoleState {
    uint32_t lastTicks = 0;
    uint64_t days = 0;       // midnights seen by clock()
    uint32_t bootTicks = 0;
} console;

// The caller passes `out` already holding a copy of the input registers, so a case sets only what
// it returns and an unhandled AH leaves them as they were.
void dosService(const REGS& in, REGS& out, SREGS& segs) {
    switch (in.h.ah) {
    case 0x07:
    case 0x08:
        out.h.al = uint8_t(consoleGetch());
        break;
    case 0x0B:
        out.h.al = consoleKbhit() ? 0xFF : 0x00;
        break;
    case 0x25:     // set vector AL to DS:DX
        irq.table[in.h.al] = handlerAt(segs.ds, in.x.dx);
        break;
    case 0x2C: {   // time of day from the tick count
        uint64_t centis = uint64_t(bdaLong(0x6C)) * 100000 / 1820651;
        out.h.ch = uint8_t(centis / 360000);
        out.h.cl = uint8_t(centis / 6000 % 60);
        out.h.dh = uint8_t(centis / 100 % 60);
        out.h.dl = uint8_t(centis % 100);
        break;
    }
    case 0x35: {   // get vector AL into ES:BX
        uint32_t address = handlerAddress(irq.table[in.h.al]);
        segs.es = uint16_t(address >> 16);
        out.x.bx = uint16_t(address);
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Has to run after the tick count at 0040:006C is set, since that count becomes the zero point of
// clock().
void resetClockTicks() {
    console = ConsoleState{};
    console.bootTicks = bdaLong(0x6C);
    console.lastTicks = console.bootTicks;
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

// The segment registers live only in this call: the ES that AH=35h returns is lost here and only
// BX reaches the caller.
int int86(int intno, const REGS* in, REGS* out) {
    SREGS segs{HANDLER_SEG, HANDLER_SEG, HANDLER_SEG, HANDLER_SEG};
    return int86x(intno, in, out, &segs);
}

int int86x(int intno, const REGS* in, REGS* out, SREGS* segs) {
    SREGS none{};
    if (!segs) segs = &none;
    // Working on a copy lets `in` and `out` be the same object, as `*in` stays intact until the
    // service is done.
    REGS r = *in;
    switch (intno) {
    case 0x10:
        cost(COST_SERVICE);
        videoService(*in, r);
        break;
    case 0x16:
        cost(COST_KEYBOARD);
        keyboardService(*in, r);
        break;
    case 0x21:
        cost(COST_DOS);
        dosService(*in, r, *segs);
        break;
    default:
        cost(COST_SERVICE);
        break;
    }
    // Mirrors bit 0 of the flags: 0203h gives 1, 0202h gives 0.
    r.x.cflag = r.x.flags & FLAG_CARRY;
    *out = r;
    return out->x.ax;
}

long clock() {
    cost(COST_CLOCK);
    if (clk.real) current();
    uint32_t ticks = bdaLong(0x6C);
    // A count below the last one seen is taken as a midnight. Started at 1573000 and now at 10,
    // the result is 1573040 + 10 - 1573000 = 50.
    if (ticks < console.lastTicks) ++console.days;
    console.lastTicks = ticks;
    return long(console.days * 0x1800B0 + ticks - console.bootTicks);
}

int kbhit() {
    cost(COST_KEYBOARD);
    return consoleKbhit();
}

int getch() {
    cost(COST_KEYBOARD);
    return consoleGetch();
}

unsigned detail::writeAll(int handle, const char* p, unsigned n) {
    // Text still buffered in stdio must go out first, or these bytes would overtake it.
    std::fflush(handle == 1 ? stdout : stderr);
    unsigned done = 0;
    while (done < n) {
        // write may accept only part, so the loop goes on from there; an error or zero ends it
        // with a short count.
        ssize_t w = ::write(handle, p + done, n - done);
        if (w <= 0) break;
        done += unsigned(w);
    }
    return done;
}

int dos_write(int handle, const void* buf, unsigned n) {
    cost(COST_DOS);
    if (handle != 1 && handle != 2) return -1;
    return int(writeAll(handle, static_cast<const char*>(buf), n));
}

}  // namespace pc
