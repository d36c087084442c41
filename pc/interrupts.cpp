// The interrupt flag, the vector table and the delivery of IRQ 0 through
// vector 8, and the stand-in BIOS timer handler that vector 8 starts with.
#include "pc/machine.h"

namespace pc::detail {

Interrupts irq;
uint64_t workStep = 1;

namespace {

void biosUserTick() {}   // INT 1Ch: the BIOS's empty hook

constexpr int BACK_TO_BACK_TICKS = 16;

struct FlagSaver {
    bool saved = irq.flag;
    ~FlagSaver() { irq.flag = saved; }
};

struct HandlerDepth {
    HandlerDepth() {
        ++irq.inHandler;
        workStep = 0;
    }
    ~HandlerDepth() {
        if (--irq.inHandler == 0) workStep = 1;
    }
};

}  // namespace

void biosTimerHandler() {
    uint32_t ticks = bdaLong(0x6C) + 1;
    if (ticks >= 0x1800B0) {
        ticks = 0;
        bda()[0x70] = 1;
    }
    setBdaLong(0x6C, ticks);
    callInterrupt(irq.table[0x1C]);
    outp(0x20, 0x20);
}

void deliverPending() {
    // A handler that enables interrupts before it returns is not entered
    // again from inside itself: the next tick waits until it has returned.
    // Ticks that fell due while the handler ran follow at once, but only a
    // few in a row: a timer faster than its handler then lets the program
    // make its next call and loses ticks instead of never letting it go on.
    for (int run = 0; run < BACK_TO_BACK_TICKS && picState.request && irq.flag && !picState.inService &&
                      !(picState.mask & 1) && irq.inHandler == 0;
         ++run) {
        picState.request = false;
        isr_t handler = irq.table[8];
        if (!handler) continue;
        picState.inService = true;
        HandlerDepth depth;
        callInterrupt(handler);
    }
}

void resetInterrupts() {
    irq = Interrupts{};
    workStep = 1;
    irq.table[8] = biosTimerHandler;
    irq.table[0x1C] = biosUserTick;
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

void disable() { irq.flag = false; }

void enable() {
    irq.flag = true;
    cost(0);
    deliverPending();
}

bool interruptsEnabled() { return irq.flag; }

isr_t& vector(int n) { return irq.table[n & 0xFF]; }

isr_t getvect(int n) {
    cost(COST_DOS);
    return irq.table[n & 0xFF];
}

void setvect(int n, isr_t handler) {
    cost(COST_DOS);
    irq.table[n & 0xFF] = handler;
}

uint32_t handlerAddress(isr_t handler) {
    if (!handler) return 0;
    int i = 0;
    while (i < irq.knownCount && irq.known[i] != handler) ++i;
    if (i == irq.knownCount) {
        if (i == Interrupts::MAX_HANDLERS) return 0;
        irq.known[irq.knownCount++] = handler;
    }
    return uint32_t(HANDLER_SEG) << 16 | uint32_t(16 * (i + 1));
}

isr_t handlerAt(uint16_t seg, uint16_t off) {
    uint32_t at = (uint32_t(seg) << 4) + off;
    uint32_t base = uint32_t(HANDLER_SEG) << 4;
    if (at <= base || (at - base) % 16 != 0) return nullptr;
    uint32_t i = (at - base) / 16 - 1;
    return i < uint32_t(irq.knownCount) ? irq.known[i] : nullptr;
}

void callInterrupt(isr_t handler) {
    if (!handler) return;
    FlagSaver saver;
    irq.flag = false;
    handler();
}

}  // namespace pc
