// The keyboard BIOS (INT 16h) over a 15-key buffer of key words, standard
// and enhanced services, and the DOS console's kbhit and getch on the same
// buffer.
#include "pc/machine.h"

namespace pc::detail {

namespace {

// A stretch of polls that found the buffer empty, with nothing drawn and no
// other work done in between (noteWork), is the program waiting for a key
// once it has lasted this long.
constexpr uint64_t WAIT_AFTER = PIT_HZ / 2;
// A stretch this long (and this many polls) is a polling loop: nothing will
// happen before the next event, so the machine stops spinning until then. A
// program that polls once between other work (the script loop's Esc test)
// never gets there.
constexpr uint64_t IDLE_AFTER = PIT_HZ / 100;
constexpr int IDLE_AFTER_POLLS = 16;
// On the real clock every moment of the stretch is spent spinning on a core,
// and a loop that waits a tenth of a second after every character it draws
// would keep a core a tenth busy. So it gives up after a millisecond; a key
// still ends the sleep at once.
constexpr uint64_t REAL_IDLE_AFTER = PIT_HZ / 1000;
constexpr int REAL_IDLE_AFTER_POLLS = 4;

struct KeyboardState {
    uint16_t buffer[16] = {};
    int head = 0, count = 0;
    uint16_t shift = 0;
    bool enhanced = true;
    bool stretch = false;
    uint64_t stretchStart = 0;
    uint64_t stretchGeneration = 0;
    uint64_t stretchWork = 0;   // workDone when the stretch began
    int emptyPolls = 0;
    int pendingScan = -1;   // DOS getch: scan code still to give
} kb;

void endStretch() {
    kb.stretch = false;
    kb.emptyPolls = 0;
}

uint16_t front() { return kb.buffer[kb.head]; }

uint16_t pop() {
    uint16_t w = kb.buffer[kb.head];
    kb.head = (kb.head + 1) % 16;
    --kb.count;
    endStretch();
    return w;
}

// What the standard services make of an enhanced keyboard's key word.
uint16_t standard(uint16_t w) {
    uint8_t al = uint8_t(w), ah = uint8_t(w >> 8);
    if (ah == 0xE0) return uint16_t((al == 0x2F ? 0x35 : 0x1C) << 8 | al);  // keypad / and Enter
    if (al == 0xE0 && ah != 0) return uint16_t(ah << 8);                    // the cursor block
    return w;
}

// The buffer is empty at a poll: let the host give keys, notice a program
// that waits, and do not spin when nothing can happen before the next event.
void emptyPoll() {
    uint64_t t = current();
    uint64_t generation = vga().generation();
    if (!kb.stretch || kb.stretchGeneration != generation || kb.stretchWork != workDone) {
        kb.stretch = true;
        kb.stretchStart = t;
        kb.stretchGeneration = generation;
        kb.stretchWork = workDone;
        kb.emptyPolls = 0;
    }
    ++kb.emptyPolls;
    bool waiting = t - kb.stretchStart >= WAIT_AFTER;
    bool more = host().keyboardIdle(waiting);
    if (kb.count > 0) return;
    if (!more && waiting) pc::exit(EXIT_NO_MORE_KEYS);
    uint64_t idleAfter = clk.real ? REAL_IDLE_AFTER : IDLE_AFTER;
    int idlePolls = clk.real ? REAL_IDLE_AFTER_POLLS : IDLE_AFTER_POLLS;
    if (kb.emptyPolls >= idlePolls && t - kb.stretchStart >= idleAfter) idleUntil(nextEvent());
}

// F11, F12 and the combinations the 84-key keyboard did not have (scan codes
// above 84h, and the fill-ins with F0h in AL). The standard services cannot
// report them and throw them away, as an enhanced BIOS does for old programs.
bool enhancedOnly(uint16_t w) {
    uint8_t al = uint8_t(w), ah = uint8_t(w >> 8);
    if (ah == 0xE0) return false;   // keypad / and Enter: the standard ones stand in
    return ah > 0x84 || (al == 0xF0 && ah != 0);
}

// The enhanced services give a fill-in as a key without a character.
uint16_t enhanced(uint16_t w) {
    if (uint8_t(w) == 0xF0 && (w >> 8) != 0) return uint16_t(w & 0xFF00);
    return w;
}

uint16_t waitForKey() {
    while (kb.count == 0) {
        cost(COST_KEYBOARD);
        emptyPoll();
    }
    return pop();
}

bool checkForKey() {
    if (kb.count == 0) emptyPoll();
    return kb.count > 0;
}

uint16_t waitForStandardKey() {
    for (;;) {
        uint16_t w = waitForKey();
        if (!enhancedOnly(w)) return standard(w);
    }
}

bool checkForStandardKey() {
    while (checkForKey()) {
        if (!enhancedOnly(front())) return true;
        pop();
    }
    return false;
}

}  // namespace

uint64_t workDone = 0;

void resetKeyboard(const Config& config) {
    kb = KeyboardState{};
    workDone = 0;
    kb.enhanced = config.enhancedKeyboard;
}

void resetConsole() { kb.pendingScan = -1; }

void keyboardService(const REGS& in, REGS& out) {
    uint8_t ah = in.h.ah;
    if (ah >= 0x10 && !kb.enhanced) return;   // unknown to a plain BIOS: nothing changes
    switch (ah) {
    case 0x00:
        out.x.ax = waitForStandardKey();
        break;
    case 0x10:
        out.x.ax = enhanced(waitForKey());
        break;
    case 0x01:
    case 0x11:
        if (ah == 0x01 ? checkForStandardKey() : checkForKey()) {
            out.x.flags &= uint16_t(~FLAG_ZERO);
            out.x.ax = ah == 0x01 ? standard(front()) : enhanced(front());
        } else {
            out.x.flags |= FLAG_ZERO;
        }
        break;
    case 0x02:
        out.h.al = uint8_t(kb.shift);
        break;
    case 0x12:
        out.x.ax = kb.shift;
        break;
    default:
        break;
    }
}

int consoleKbhit() {
    if (kb.pendingScan >= 0) return 1;
    return checkForStandardKey() ? 1 : 0;
}

int consoleGetch() {
    if (kb.pendingScan >= 0) {
        int scan = kb.pendingScan;
        kb.pendingScan = -1;
        return scan;
    }
    uint16_t w = waitForStandardKey();
    uint8_t ch = uint8_t(w);
    if (ch == 0) kb.pendingScan = w >> 8;
    return ch;
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

bool Keyboard::push(uint16_t word) {
    if (kb.count == 15) return false;
    kb.buffer[(kb.head + kb.count) % 16] = word;
    ++kb.count;
    endStretch();
    return true;
}

int Keyboard::count() const { return kb.count; }

void Keyboard::setShiftState(uint16_t state) {
    kb.shift = state;
    bda()[0x17] = uint8_t(state);
    bda()[0x18] = uint8_t(state >> 8);
}

Keyboard& keyboard() {
    static Keyboard k;
    return k;
}

}  // namespace pc
