// The real window path on SDL's dummy video driver: no display is needed.
#include "host/windowhost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pc/devices.h"
#include "pc/pc.h"

namespace {

using host::WindowHost;

// Drives an SDL window host attached to an emulated PC: tests change video memory, the palette or
// the SDL event queue, let the host work, then compare the captured frame or the BIOS key buffer
// with what the machine should give. Picture checks go through paintByte, nextFrame and shown; key
// checks go through pushKey or pushClose, pumpEvents and biosRead. The machine keeps a pointer to
// the window, so it is booted before the window is attached and the window is detached before it
// is destroyed.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when it starts its video and creates a renderer, so they must
        // be set before the window is opened.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        bootMachine(true);
        std::string error;
        win = WindowHost::open("game test", 1, &error);
        ASSERT_TRUE(win) << error;
        pc::setHost(win.get());
        win->captureFrames(true);
    }
    void TearDown() override {
        // Detach first: the machine would otherwise be left with a pointer to a destroyed host.
        pc::setHost(nullptr);
        win.reset();
    }

    static void bootMachine(bool enhanced) {
        pc::Config c;
        c.enhancedKeyboard = enhanced;
        // The end of the emulated program then reaches the test as pc::ExitCalled, which the
        // closing test catches.
        c.exitThrows = true;
        pc::boot(c);
    }
    static void setMode(uint8_t mode) {
        pc::REGS r{};
        // An 8-bit mode leaves AH at 0, which is the video BIOS service that sets the mode.
        r.x.ax = mode;
        pc::int86(0x10, &r, &r);
    }
    // Waits out the frame interval, then lets the host do its periodic work.
    void nextFrame() {
        // 18 ms is just over a sixtieth of a second (16.667 ms), so a changed screen is due for
        // presenting when service runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(18));
        win->service();
    }
    // The captured window pixel at screen pixel (x, y).
    uint32_t shown(int x, int y) const {
        int s = win->scale();
        // Takes the top left pixel of the scale x scale block that stands for one screen pixel,
        // and drops the top byte so that colours compare as plain RGB. At scale 1, pixel (1, 2) is
        // at index 2 * 640 + 1 = 1281.
        return win->capturedFrame()[static_cast<size_t>(y * s) * 640 * s + x * s] & 0xFFFFFF;
    }
    void expectWindowShowsScreen() {
        // Holds at scale 1 only. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(win->capturedFrame().size(), size_t(640 * 480));
        std::vector<uint32_t> screen(640 * 480);
        pc::vga().frame(screen.data());
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (shown(x, y) != (screen[y * 640 + x] & 0xFFFFFF) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": window " << std::hex << shown(x, y)
                                  << " screen " << screen[y * 640 + x];
        // Every differing pixel is counted, but the loop above prints just the first five, so a
        // wholly wrong frame does not flood the log.
        EXPECT_EQ(wrong, 0);
    }
    // Static, so that the typist thread can call it without the fixture; SDL_PushEvent copies the
    // event and may be called from another thread.
    static void pushKey(SDL_Scancode key, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void pushClose() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&e);
    }
    static uint16_t biosRead(uint8_t service) {
        pc::REGS r{};
        r.h.ah = service;
        pc::int86(0x16, &r, &r);
        // AX holds the key word, scan code in the high byte and character in the low one; for
        // service 0x12 it holds the shift flags.
        return r.x.ax;
    }

    std::unique_ptr<WindowHost> win;
};

// Colour `colour` into the pixels `bits` of video byte `off`, through the
// graphics controller's Set/Reset and Bit Mask as a driver would.
void paintByte(uint16_t off, uint8_t colour, uint8_t bits) {
    // A word written to 0x3CE puts the low byte in the index register and the high byte in the
    // register it selects. Example: offset 100 * 80 + 40, colour 14, bits 0x3C paints pixels 322
    // to 325 of row 100.
    pc::outpw(0x3CE, static_cast<uint16_t>(colour << 8 | 0x00));  // Set/Reset
    pc::outpw(0x3CE, 0x0F01);                                      // Enable Set/Reset
    pc::outpw(0x3CE, static_cast<uint16_t>(bits << 8 | 0x08));     // Bit Mask
    (void)pc::peekb(0xA000, off);                                   // load the latches
    // With Set/Reset enabled on all four planes the colour comes from there, not from this 0xFF;
    // pixels outside the mask come back from the latches.
    pc::pokeb(0xA000, off, 0xFF);
    // Set/Reset off and the mask fully open again, so later writes to video memory act as usual.
    pc::outpw(0x3CE, 0x0001);
    pc::outpw(0x3CE, 0xFF08);
}

TEST_F(WindowTest, PresentsTheScreenAsTheStandInShowsIt) {
    setMode(0x12);
    // Stripes of all 16 colours, a box, single pixels at the corners.
    for (int y = 0; y < 480; ++y)
        for (int xb = 0; xb < 80; ++xb)
            paintByte(static_cast<uint16_t>(y * 80 + xb), static_cast<uint8_t>((xb / 5) & 15), 0xFF);
    for (int y = 100; y < 140; ++y)
        paintByte(static_cast<uint16_t>(y * 80 + 40), 14, 0x3C);
    // Bit 0x80 is the leftmost pixel of a byte and 0x01 the rightmost, so these two calls reach
    // (0, 0) and (639, 479).
    paintByte(0, 15, 0x80);
    paintByte(479 * 80 + 79, 9, 0x01);
    nextFrame();
    expectWindowShowsScreen();
    // Colour 15 beside stripe colour 0: guards against a blank window matching a blank screen.
    EXPECT_NE(shown(0, 0), shown(1, 0));
}

TEST_F(WindowTest, PresentsOnlyWhenTheScreenChanged) {
    setMode(0x12);
    nextFrame();
    // Counted after the mode change has been shown, so the two idle frames that follow must add
    // nothing.
    uint64_t frames = win->framesPresented();
    nextFrame();
    nextFrame();
    EXPECT_EQ(win->framesPresented(), frames);

    pc::outp(0x3C8, 1);  // DAC entry 1 to bright red: a fade step
    pc::outp(0x3C9, 63);
    pc::outp(0x3C9, 0);
    pc::outp(0x3C9, 0);
    paintByte(80 * 10, 1, 0xFF);
    nextFrame();
    // The palette step and the painted byte fall into the same interval and cost one frame
    // together.
    EXPECT_EQ(win->framesPresented(), frames + 1);
    EXPECT_EQ(shown(0, 10), pc::vga().rgb(0, 10) & 0xFFFFFF);
    EXPECT_GE(shown(0, 10), 0xF00000u);  // bright red, nothing else
    EXPECT_EQ(shown(0, 10) & 0xFFFF, 0u);
    expectWindowShowsScreen();
}

TEST_F(WindowTest, AtMostOneFrameAFrameInterval) {
    setMode(0x12);
    nextFrame();
    uint64_t frames = win->framesPresented();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        paintByte(static_cast<uint16_t>(i), 4, 0xFF);
        win->service();
    }
    // However slowly a busy machine runs the loop, it may show one frame
    // for each sixtieth of a second it took, and one more.
    auto took = std::chrono::steady_clock::now() - start;
    // Whole intervals, rounded down: a loop of 40 ms gives 2, so up to 3 frames are allowed.
    uint64_t intervals = uint64_t(took / std::chrono::microseconds(16667));
    EXPECT_LE(win->framesPresented(), frames + 1 + intervals);
    // Changes held back by the limit must still appear once the interval has passed.
    nextFrame();
    expectWindowShowsScreen();
}

TEST_F(WindowTest, TextModeShowsNothing) {
    setMode(0x12);
    for (int i = 0; i < 80 * 480; ++i)
        paintByte(static_cast<uint16_t>(i), 15, 0xFF);
    nextFrame();
    // Proves that white was really on show, so the black frame below comes from the mode change.
    EXPECT_EQ(shown(320, 240), pc::vga().rgb(320, 240) & 0xFFFFFF);
    EXPECT_GE(shown(320, 240) & 0xFF, 0xF0u);  // white
    setMode(0x03);
    nextFrame();
    for (uint32_t px : win->capturedFrame())
        ASSERT_EQ(px & 0xFFFFFF, 0u);
}

TEST_F(WindowTest, KeysGoIntoTheBiosBuffer) {
    pushKey(SDL_SCANCODE_UP);
    pushKey(SDL_SCANCODE_A, KMOD_LSHIFT);
    pushKey(SDL_SCANCODE_KP_ENTER);
    pushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // gives no key word
    win->pumpEvents();
    EXPECT_EQ(pc::keyboard().count(), 3);
    EXPECT_EQ(biosRead(0x10), 0x48E0);
    EXPECT_EQ(biosRead(0x10), 0x1E41);
    // Service 0x00 gives keypad Enter as the plain Enter word, unlike the extended service 0x10,
    // which marks such keys with 0xE0.
    EXPECT_EQ(biosRead(0x00), 0x1C0D);
    EXPECT_EQ(biosRead(0x12) & 0x02, 0x02);  // left shift held
}

TEST_F(WindowTest, KeysOnAPlainBios) {
    // The same window serves a second machine, so it is detached during the boot and attached
    // again afterwards.
    pc::setHost(nullptr);
    bootMachine(false);
    pc::setHost(win.get());
    pushKey(SDL_SCANCODE_UP);
    pushKey(SDL_SCANCODE_F12);  // unknown to this BIOS
    pushKey(SDL_SCANCODE_DOWN);
    win->pumpEvents();
    EXPECT_EQ(pc::keyboard().count(), 2);
    // Without the enhanced keyboard an arrow has 0 in the low byte, where the test above expects
    // 0xE0.
    EXPECT_EQ(biosRead(0x00), 0x4800);
    EXPECT_EQ(biosRead(0x00), 0x5000);
}

TEST_F(WindowTest, AFullBufferDropsTheKey) {
    for (int i = 0; i < 16; ++i)
        pushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
    win->pumpEvents();
    // The BIOS ring has 16 words and keeps one free to tell full from empty, which leaves room for
    // 15 keys.
    EXPECT_EQ(pc::keyboard().count(), 15);
    EXPECT_EQ(biosRead(0x10), 0x1E61);  // the first is kept, the sixteenth ('p') lost
    for (int i = 0; i < 14; ++i)
        biosRead(0x10);
    EXPECT_EQ(pc::keyboard().count(), 0);
}

TEST_F(WindowTest, FirstCloseIsEscSecondEndsTheProgram) {
    // Static because a lambda without captures can still reach it; it is cleared by hand so that a
    // repeated run starts afresh.
    static bool handlerRan;
    handlerRan = false;
    pc::atexit([] { handlerRan = true; });
    pushClose();
    win->pumpEvents();
    ASSERT_EQ(pc::keyboard().count(), 1);
    EXPECT_EQ(biosRead(0x10), 0x011B);
    EXPECT_FALSE(handlerRan);

    pushClose();
    try {
        win->pumpEvents();
        FAIL() << "the second close did not end the program";
    } catch (const pc::ExitCalled& e) {
        // The second close ends the program with code 0, and the registered exit handler has run
        // by the time the exception arrives here.
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(handlerRan);
}

TEST_F(WindowTest, AWaitForAKeyEndsWhenTheKeyArrives) {
    pc::setHost(nullptr);
    pc::Config c;
    // getch has to wait in real time here, because the key comes from another thread after 100 ms.
    c.clock = pc::ClockKind::Real;
    c.exitThrows = true;
    pc::boot(c);
    pc::setHost(win.get());
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pushKey(SDL_SCANCODE_RETURN);
    });
    auto start = std::chrono::steady_clock::now();
    int ch = pc::getch();
    auto waited = std::chrono::steady_clock::now() - start;
    typist.join();
    EXPECT_EQ(ch, 13);
    // The typist's sleep may begin slightly before the clock is read, hence 90 ms and not 100.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
