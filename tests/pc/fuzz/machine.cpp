// Any sequence of port accesses, memory accesses, BIOS and DOS calls, keys
// and time on any machine: the model stays inside its own memory and never
// hangs. An operation takes one to nine bytes, and one more operation runs
// the last one again up to 256 times, so short inputs reach long runs.
#include "pc/devices.h"
#include "pc/pc.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// The ports of the machine's devices; a port byte past the table names a
// port 300h-3FFh.
constexpr uint16_t kPorts[] = {0x020, 0x021, 0x040, 0x041, 0x042, 0x043, 0x060, 0x061, 0x320, 0x321,
                               0x330, 0x331, 0x3B4, 0x3B5, 0x3B8, 0x3BA, 0x3BF, 0x3C0, 0x3C1, 0x3C4,
                               0x3C5, 0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3CA, 0x3CC, 0x3CE, 0x3CF, 0x3D4,
                               0x3D5, 0x3D8, 0x3D9, 0x3DA};
constexpr uint16_t kSegments[] = {0xA000, 0xA800, 0xB000, 0xB800, 0x0040, 0xC000, 0x0000, 0xAFFF};
constexpr uint8_t kInterrupts[] = {0x10, 0x16, 0x21, 0x33};

// Machine time that the time operations may spend in one input, and the
// operations one input may run: each input stays cheap.
constexpr uint64_t kTimeBudget = pc::PIT_HZ / 2;
constexpr int kOpBudget = 1 << 16;

enum Kind : uint8_t { Out, OutWord, In, Poke, Peek, Interrupt, Key, Time, Pixel, Console, Flag, Repeat, Kinds };

struct Op {
    Kind kind;
    uint8_t mod;   // the high nibble of the operation byte
    uint16_t a, b, c, d;
};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() {
        uint8_t lo = byte();
        return uint16_t(lo | byte() << 8);
    }
};

Op decode(Input& in) {
    uint8_t opByte = in.byte();
    Op op{Kind(opByte % Kinds), uint8_t(opByte >> 4), 0, 0, 0, 0};
    switch (op.kind) {
    case Out: op.a = in.byte(); op.b = in.byte(); break;
    case OutWord: op.a = in.byte(); op.b = in.word(); break;
    case In: op.a = in.byte(); break;
    case Poke: op.a = in.word(); op.b = in.byte(); break;
    case Peek: op.a = in.word(); break;
    case Interrupt:
        op.a = in.word();
        op.b = in.word();
        if (op.mod & 4) {
            op.c = in.word();
            op.d = in.word();
        }
        break;
    case Key: op.b = in.word(); break;
    case Time: op.a = in.byte(); break;
    case Pixel: op.a = in.byte(); op.b = in.byte(); break;
    case Repeat: op.a = in.byte(); break;
    default: break;
    }
    return op;
}

uint16_t port(uint16_t p) { return p < std::size(kPorts) ? kPorts[p] : uint16_t(0x300 | p); }

struct Run {
    uint64_t timeLeft = kTimeBudget;
    bool frameAsked = false;
};

// One operation; a repeat runs it again with `step` added to its value.
void perform(const Op& op, uint16_t step, Run& run) {
    uint16_t value = uint16_t(op.b + step);
    switch (op.kind) {
    case Out: pc::outp(port(op.a), uint8_t(value)); break;
    case OutWord: pc::outpw(port(op.a), value); break;
    case In: (void)pc::inp(port(op.a)); break;
    case Poke: pc::pokeb(kSegments[op.mod & 7], uint16_t(op.a + step), uint8_t(op.b)); break;
    case Peek: (void)pc::peekb(kSegments[op.mod & 7], uint16_t(op.a + step)); break;
    case Interrupt: {
        pc::REGS r{};
        r.x.ax = op.a;
        r.x.bx = value;
        r.x.cx = op.c;
        r.x.dx = op.d;
        r.x.flags = uint16_t(op.mod & 8 ? pc::FLAG_ZERO | pc::FLAG_CARRY : 0);
        uint8_t n = kInterrupts[op.mod & 3];
        // A read that would wait for a key gets one first: the machine has
        // no keyboard behind it.
        bool waits = (n == 0x16 && (r.h.ah == 0x00 || r.h.ah == 0x10)) ||
                     (n == 0x21 && (r.h.ah == 0x01 || r.h.ah == 0x07 || r.h.ah == 0x08));
        if (waits && pc::keyboard().count() == 0) pc::keyboard().push(value);
        pc::int86(n, &r, &r);
        break;
    }
    case Key: pc::keyboard().push(value); break;
    case Time: {
        uint64_t counts = uint64_t(op.a) << (op.mod & 7);
        if (counts > run.timeLeft) counts = run.timeLeft;
        run.timeLeft -= counts;
        pc::advance(counts);
        break;
    }
    case Pixel: {
        int x = op.a * 3, y = uint8_t(op.b + step) * 2;
        (void)pc::vga().pixel(x, y);
        (void)pc::vga().rgb(x, y);
        if (op.mod & 1) run.frameAsked = true;
        break;
    }
    case Console:
        (void)pc::clock();
        if (pc::kbhit()) (void)pc::getch();
        break;
    case Flag:
        if (op.mod & 1)
            pc::enable();
        else
            pc::disable();
        break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    pc::Config c;
    c.exitThrows = true;
    c.adapter = pc::Adapter(data[0] % 5);
    c.biosMode = data[1];
    c.mpuPort = data[0] & 0x80 ? 0x320 : (data[0] & 0x08 ? 0 : 0x330);
    c.mpuInUart = data[0] & 0x40;
    c.enhancedKeyboard = data[0] & 0x20;
    c.egaMono = data[0] & 0x10;
    pc::boot(c);
    Input in{data, size, 2};
    Run run;
    Op last{Kinds, 0, 0, 0, 0, 0};
    int ops = 0;
    try {
        while (in.more() && ops < kOpBudget) {
            Op op = decode(in);
            if (op.kind != Repeat) {
                perform(op, 0, run);
                last = op;
                ++ops;
                continue;
            }
            for (int k = 1; k <= op.a + 1 && ops < kOpBudget; ++k, ++ops) perform(last, uint16_t(k), run);
        }
        // A whole frame of a text mode costs as much as thousands of
        // operations; its pixels are those the pixel operation samples.
        if (run.frameAsked && pc::vga().graphics()) {
            std::vector<uint32_t> frame(size_t(pc::vga().width()) * pc::vga().height());
            pc::vga().frame(frame.data());
        }
    } catch (const pc::ExitCalled&) {
    }
    return 0;
}
