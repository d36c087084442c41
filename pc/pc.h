// The stand-in PC: the only way the player reaches ports, memory places,
// BIOS and DOS services, interrupts, the clock, the heaps, files and exit.
//
// Everything here is single-threaded. Every call is a safe point: it advances
// the machine's time by its cost and, when the interrupt flag is set and IRQ 0
// is not in service, runs the handler in vector 8 once for each timer tick
// that has fallen due.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <string>

namespace pc {

// ---------------------------------------------------------------- machine

enum class Adapter { VGA, EGA, Hercules, CGA, MDA };
enum class ClockKind { Virtual, Real };

struct Config {
    Adapter adapter = Adapter::VGA;
    // VGA: active display code answered by INT 10h AX=1A00h (07h, 08h, 0Bh,
    // 0Ch); 0 = the BIOS has no display-combination service.
    uint8_t vgaDisplayCode = 0x08;
    // Video ROM signature "Z449" at C000:0039.
    bool z449 = false;
    // EGA information (INT 10h AH=12h BL=10h).
    bool egaMono = false;        // monochrome monitor
    uint8_t egaMemory = 3;       // 0 = 64 KB ... 3 = 256 KB
    uint8_t egaSwitches = 9;     // switch setting, below 0Ch
    uint8_t biosMode = 0x03;     // BIOS video mode at start
    bool enhancedKeyboard = true;
    uint16_t mpuPort = 0x330;    // 0x330, 0x320, or 0 for none
    bool mpuStuck = false;       // status never ready
    bool mpuInUart = false;      // interface already in UART mode at start
    uint32_t farHeap = 16u << 20;   // bytes
    uint32_t nearHeap = 256u << 10; // bytes
    ClockKind clock = ClockKind::Virtual;
    // Time of day at start, in timer ticks since midnight (0040:006C).
    uint32_t ticksAtStart = 0;
    std::string dir = ".";       // the DOS current directory on the host
    // Tests: a disk that cannot be written (every open for writing fails),
    // and one with no room for a file to grow past fileSizeLimit bytes
    // (-1: no limit).
    bool writeProtected = false;
    long fileSizeLimit = -1;
    // pc::exit throws pc::ExitCalled instead of ending the process (tests).
    bool exitThrows = false;
};

// Resets every device and service to a fresh machine, gives back every heap
// block of the machine before and detaches the host (setHost after boot).
void boot(const Config& config);
const Config& config();

struct ExitCalled {
    int code;
};

// Exit code of a run that waits for a key its host will never give (a key
// script used up); the host says why on standard error.
constexpr int EXIT_NO_MORE_KEYS = 3;

// ---------------------------------------------------------------- host link

// The front end behind the machine: window, keyboard, audio, test runner.
// Every hook has an empty default.
class Host {
public:
    virtual ~Host() = default;
    // The program polls (waiting == false) or waits (waiting == true) for a
    // key with an empty keyboard buffer: the host may push keys now. A host
    // that returns false while waiting has no more keys to give ever; the
    // machine then ends the program cleanly.
    virtual bool keyboardIdle(bool waiting) { (void)waiting; return true; }
    // Every byte the MPU-401 sends on its MIDI line, with the machine time
    // in PIT counts.
    virtual void midiByte(uint8_t byte, uint64_t time) { (void)byte; (void)time; }
    // Called at safe points, now and then, so a window can present frames
    // and collect events.
    virtual void service() {}
    // Real clock: nothing to do until `until` (PIT counts); sleep, or return
    // earlier when the host has something to give (a key).
    virtual void idleUntil(uint64_t until) { (void)until; }
    // pc::exit was called: the screen still shows what the program left on
    // it, the exit handlers have not run yet.
    virtual void exiting(int code) { (void)code; }
    // The program is about to end (after the exit handlers ran).
    virtual void shutdown(int code) { (void)code; }
    // The code the process ends with, asked last: a host that lost output
    // it was asked for may end an otherwise good run with another.
    virtual int exitCode(int code) { return code; }
};

void setHost(Host* host);   // nullptr: a host that does nothing
Host& host();

// ---------------------------------------------------------------- time

constexpr uint32_t PIT_HZ = 1193182;
uint64_t now();                 // machine time in PIT counts
void advance(uint64_t counts);  // spend time (a safe point)
// Real clock: the host's steady clock (nanoseconds since its epoch) at
// machine time `counts`, for a host that sleeps in idleUntil.
uint64_t wallNanos(uint64_t counts);

// ---------------------------------------------------------------- interrupts

using isr_t = void (*)();
void disable();
void enable();
bool interruptsEnabled();
// The vector table; vector(8) = h is the direct write of 0000:0020.
isr_t& vector(int n);
// DOS get/set interrupt vector (INT 21h AH=35h / AH=25h).
isr_t getvect(int n);
void setvect(int n, isr_t handler);
// Calls a handler the way the processor calls an interrupt handler.
void callInterrupt(isr_t handler);
// Far addresses of handlers, as the vector table and the DOS vector services
// hold them: every handler has one in the segment HANDLER_SEG, no handler is
// 0000:0000. handlerAddress gives segment << 16 | offset; handlerAt gives the
// handler at a segment and offset (any pair that names the same place), or
// null when none is there.
constexpr uint16_t HANDLER_SEG = 0xF000;
uint32_t handlerAddress(isr_t handler);
isr_t handlerAt(uint16_t seg, uint16_t off);

// ---------------------------------------------------------------- ports

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);  // low byte to port, high to port+1

// ---------------------------------------------------------------- memory

uint8_t peekb(uint16_t seg, uint16_t off);
uint16_t peek(uint16_t seg, uint16_t off);  // two byte accesses, low first
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
void poke(uint16_t seg, uint16_t off, uint16_t value);
// peekb and pokeb of A000:off, for a driver that draws byte by byte: the
// same accesses without working out which memory the address is in.
uint8_t peekVideo(uint16_t off);
void pokeVideo(uint16_t off, uint8_t value);

// ---------------------------------------------------------------- BIOS

struct WORDREGS { uint16_t ax, bx, cx, dx, si, di, cflag, flags; };
struct BYTEREGS { uint8_t al, ah, bl, bh, cl, ch, dl, dh; };
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;

struct SREGS { uint16_t es, cs, ss, ds; };

// Software interrupt: 10h video BIOS, 16h keyboard BIOS, 21h DOS. `in.x.flags`
// are the flags the caller enters with; `out.x.flags` those it returns with.
// int86x also passes and returns the segment registers; int86 runs with DS
// and ES at HANDLER_SEG, as a program whose code and data share a segment.
int int86(int intno, const REGS* in, REGS* out);
int int86x(int intno, const REGS* in, REGS* out, SREGS* segs);

// ---------------------------------------------------------------- DOS / C library

constexpr double CLK_TCK = 18.2;
long clock();                   // timer ticks since start, 18.2 a second
int kbhit();
int getch();

// Files by DOS name, relative to the DOS current directory: a blank at the
// end of a name or in front of its extension is dropped, case is ignored,
// '\' separates folders.
FILE* fopen(const char* name, const char* mode);
// The host path a DOS name resolves to (empty when it cannot).
std::string hostPath(const char* name);
// Reads of a file that fopen opened, as the C library's; they cost no
// machine time, but a program that reads a file is not waiting for a key.
int fgetc(FILE* f);
size_t fread(void* buf, size_t size, size_t n, FILE* f);

// DOS write to a handle (INT 21h AH=40h); handle 2 is standard error.
int dos_write(int handle, const void* buf, unsigned n);
// A line for the person at the host, on its standard error, written from
// outside the machine: it costs no machine time and is no work.
void hostNote(const char* text, unsigned n);

void* malloc(size_t size);
void free(void* p);
void* farmalloc(uint32_t size);
void farfree(void* p);
uint32_t farcoreleft();

int atexit(void (*fn)());
[[noreturn]] void exit(int code);

}  // namespace pc
