// Inner state of the stand-in PC, shared by the files of pc/. Nothing outside
// pc/ includes this.
#pragma once

#include "pc/devices.h"
#include "pc/pc.h"

#include <cstdint>

namespace pc::detail {

constexpr uint64_t NEVER = ~uint64_t(0);

// ---------------------------------------------------------------- machine time
//
// `now` is committed time. `spent` is the cost of the calls since the last
// safe point's slow path: on the virtual clock it is time not yet committed,
// on the real clock it only counts work, so that the wall clock is looked at
// every so often and not on every port access.
struct Clock {
    uint64_t now = 0;
    uint64_t spent = 0;
    uint64_t limit = 0;
    bool real = false;
    uint64_t realOrigin = 0;   // host steady clock (ns) at boot
    uint64_t serviceNext = 0;  // next host service call
};
extern Clock clk;

// Costs of the calls, in PIT counts, on the virtual clock.
constexpr uint32_t COST_PORT = 1;
constexpr uint32_t COST_MEMORY = 1;
constexpr uint32_t COST_SERVICE = 60;
constexpr uint32_t COST_MODESET = 4000;
constexpr uint32_t COST_CLOCK = 6;
constexpr uint32_t COST_KEYBOARD = 12;
constexpr uint32_t COST_DOS = 120;
constexpr uint32_t COST_HEAP = 8;

// A frame of host service (present, collect events) every 1/60 s.
constexpr uint64_t SERVICE_PERIOD = PIT_HZ / 60;

void safePoint();
inline void cost(uint32_t counts) {
    clk.spent += counts;
    if (clk.spent >= clk.limit) safePoint();
}
// Machine time, fresh (the real clock reads the wall clock).
uint64_t current();
// Runs the machine's events (timer, host service) up to `target`.
void runUntil(uint64_t target);
// The program is polling and nothing will change before `until`: jump there
// on the virtual clock, sleep on the real one.
void idleUntil(uint64_t until);
// Recomputes when the next slow path is due (after an event source changed).
void rescheduled();
uint64_t nextEvent();
void resetClock(const Config& config);

// ---------------------------------------------------------------- interrupts

struct Interrupts {
    bool flag = true;       // the processor's interrupt flag
    int inHandler = 0;      // IRQ 0 handler running from the dispatcher
    isr_t table[256] = {};
    // Handlers by far address: handler i is at HANDLER_SEG:(16 * (i + 1)).
    static constexpr int MAX_HANDLERS = 4095;
    isr_t known[MAX_HANDLERS] = {};
    int knownCount = 0;
};
extern Interrupts irq;
// Delivers IRQ 0 when it is requested and may be delivered now.
void deliverPending();
void resetInterrupts();
void biosTimerHandler();

// ---------------------------------------------------------------- PIT / PIC

struct PitState {
    uint32_t divisor = 65536;
    uint64_t next = NEVER;      // next terminal count of channel 0
    uint64_t periodStart = 0;
    uint8_t access = 3;         // 1 low, 2 high, 3 low then high
    bool highNext = false;      // waiting for the high byte
    uint8_t lowByte = 0;
    bool readHigh = false;
    uint16_t latched = 0;
    bool latchValid = false;
    uint8_t mode = 2;
};
extern PitState pitState;

struct PicState {
    bool request = false;       // IRQ 0 request latched
    bool inService = false;
    uint8_t mask = 0;
    uint64_t eois = 0;
    uint64_t lost = 0;          // ticks that fell due while one was pending
    bool readIsr = false;
};
extern PicState picState;

void pitEvent();                // channel 0 reached its terminal count
void resetPitPic();
bool pitPicWrite(uint16_t port, uint8_t value);
bool pitPicRead(uint16_t port, uint8_t& value);

// ---------------------------------------------------------------- memory

uint8_t* bda();                 // 256 bytes at 0040:0000
uint16_t bdaWord(uint16_t off);
void setBdaWord(uint16_t off, uint16_t value);
uint32_t bdaLong(uint16_t off);
void setBdaLong(uint16_t off, uint32_t value);
void resetMemory(const Config& config);
uint8_t* textRam();             // 64 KB at B000:0000

// ---------------------------------------------------------------- VGA / EGA

enum class Display : uint8_t { Text, Planar, Mode13, Cga2, Hercules };

void resetVga(const Config& config);
uint8_t vgaRead(uint16_t off);
void vgaWrite(uint16_t off, uint8_t value);
bool vgaPortWrite(uint16_t port, uint8_t value);
bool vgaPortRead(uint16_t port, uint8_t& value);
void vgaSetMode(uint8_t mode, bool clear);
void vgaSetPage(uint8_t page);
uint8_t vgaPaletteRegister(uint8_t index);
void vgaSetPaletteRegister(uint8_t index, uint8_t value);
void vgaSetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
void vgaTouched();              // colours or memory changed outside the ports
bool vgaIsEga();
void watchPort(Access::Kind kind, uint16_t port, uint16_t value, bool wide);
extern bool watching;

// Retrace and status bits, from machine time.
uint8_t vgaStatus();
uint64_t vgaRetraceEdge();      // next change of the retrace bit

// ---------------------------------------------------------------- other cards

void resetCards(const Config& config);
bool cardPortWrite(uint16_t port, uint8_t value);   // Hercules, MDA, CGA
bool cardPortRead(uint16_t port, uint8_t& value);
uint8_t hercModeControl();      // Hercules mode control register (3B8h)
void hercSetTextMode();         // what the BIOS mode set 07h does to the card

// ---------------------------------------------------------------- keyboard

void resetKeyboard(const Config& config);
void keyboardService(const REGS& in, REGS& out);
// The program did something besides looking at the keyboard, the clock,
// ports and memory (it wrote a port or memory, it used a file): the polls
// around it are no wait for a key. What the timer interrupt does is not the
// program's work, or music playing during a wait would hide the wait. It
// comes with every port and memory write, so it is a plain addition: of 1,
// and of 0 while the timer interrupt's handler runs.
extern uint64_t workDone;
extern uint64_t workStep;
inline void noteWork() { workDone += workStep; }
// DOS console.
int consoleKbhit();
int consoleGetch();

// ---------------------------------------------------------------- MPU-401

void resetMpu(const Config& config);
bool mpuPortWrite(uint16_t port, uint8_t value);
bool mpuPortRead(uint16_t port, uint8_t& value);

// ---------------------------------------------------------------- services

void videoService(const REGS& in, REGS& out);
void resetHeaps(const Config& config);
void resetExit();
void resetConsole();
void resetClockTicks();

// The last port access, for telling a polling loop from other reads.
extern uint32_t lastPortAccess;
constexpr uint32_t portRead(uint16_t port) { return 0x10000u | port; }

// Writes n bytes to a host handle (1 or 2) after what stdio holds for it;
// the number written.
unsigned writeAll(int handle, const char* p, unsigned n);

}  // namespace pc::detail
