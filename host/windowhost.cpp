#include "host/windowhost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/sdlkeys.h"
#include "pc/devices.h"

namespace host {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMaxAutoScale = 3;
constexpr int kMaxFps = 60;
// While the program polls the keyboard, the window's events are collected
// at most this often: often enough that a key is in the buffer within a
// millisecond, rarely enough that a tight poll does not live in the event
// queue.
constexpr auto kPumpInterval = std::chrono::microseconds(500);
constexpr auto kServiceSlack = std::chrono::milliseconds(2);

int autoScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    int s = std::min(usable.w / kWidth, usable.h / kHeight);
    return std::clamp(s, 1, kMaxAutoScale);
}

WindowHost::Clock::duration frameIntervalOf(SDL_Window* window) {
    SDL_DisplayMode mode;
    int hz = kMaxFps;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        hz = std::min(hz, mode.refresh_rate);
    return std::chrono::duration_cast<WindowHost::Clock::duration>(std::chrono::seconds(1)) / hz;
}

BiosKind biosKind() {
    return pc::config().enhancedKeyboard ? BiosKind::Enhanced : BiosKind::Plain;
}

// An OpenGL renderer whose OpenGL is a software rasterizer.
bool rasterizesOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    if (!SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString)
        return false;
    const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name)
        return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft))
            return true;
    return false;
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::open(const std::string& title, int scale, std::string* error) {
    // Closing the window is a key for the program, not the end of SDL.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool asked = hint && *hint;
    // A Wayland that cannot be there is not tried: its library would say so
    // on standard error.
    if (!asked && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no display can be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Without a display SDL falls back to a driver that shows nothing; a
    // window there runs unseen until it is killed. Only SDL_VIDEODRIVER
    // asks for one on purpose (tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!asked && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = "no display can be opened";
        return nullptr;
    }
    std::unique_ptr<WindowHost> w(new WindowHost);
    w->scale_ = scale > 0 ? std::min(scale, 8) : autoScale();
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kWidth * w->scale_, kHeight * w->scale_, SDL_WINDOW_RESIZABLE);
    if (w->window_)
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (w->renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && rasterizesOnTheCpu(w->renderer_)) {
        // OpenGL without a graphics card (Mesa's llvmpipe) costs several
        // times what SDL's own scaling into the window's shared memory does.
        SDL_DestroyRenderer(w->renderer_);
        w->renderer_ = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (w->window_ && !w->renderer_)
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        if (error) *error = SDL_GetError();
        return nullptr;  // the destructor gives back what was made
    }
    SDL_RenderSetLogicalSize(w->renderer_, kWidth, kHeight);
    SDL_RenderSetIntegerScale(w->renderer_, SDL_TRUE);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_StopTextInput();  // keys only: no input method in the way
    w->frameInterval_ = frameIntervalOf(w->window_);
    w->frame_.resize(static_cast<size_t>(kWidth) * kHeight);
    return w;
}

WindowHost::~WindowHost() {
    if (&pc::host() == this)
        pc::setHost(nullptr);
    synth_.reset();
    closeWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::openSynth() {
    if (!synth_)
        synth_ = SynthOutput::open();
}

void WindowHost::midiByte(uint8_t byte, uint64_t time) {
    (void)time;  // on the real clock every byte is due as it comes
    if (synth_)
        synth_->byte(byte);
}

void WindowHost::closeRequested() {
    // The first close is the Esc key, so that the story can offer its
    // menu; the second ends the program the ordinary way, with the exit
    // handlers putting the screen and the timer back.
    if (++closes_ == 1) {
        pc::keyboard().push(0x011B);
        keyPushed_ = true;
        return;
    }
    ending_ = true;
    pc::exit(0);
}

void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        BiosKind kind = biosKind();
        pc::keyboard().setShiftState(biosShiftState(event.key.keysym.mod, kind));
        if (uint16_t word = biosKeyWord(event.key.keysym.scancode, event.key.keysym.mod, kind)) {
            pc::keyboard().push(word);  // a full buffer drops it, as a PC does
            keyPushed_ = true;
        }
        break;
    }
    case SDL_KEYUP: {
        BiosKind kind = biosKind();
        pc::keyboard().setShiftState(biosShiftState(event.key.keysym.mod, kind));
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            exposed_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // Shift keys let go in another window would stay down otherwise.
                pc::keyboard().setShiftState(biosShiftState(static_cast<uint16_t>(SDL_GetModState()), biosKind()));
            break;
        }
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            frameInterval_ = frameIntervalOf(window_);
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        // A signal from outside (Ctrl+C in the terminal): end at once.
        closes_ = 1;
        closeRequested();
        break;
    default:
        break;
    }
}

void WindowHost::pumpEvents() {
    if (ending_)
        return;
    lastPump_ = Clock::now();
    SDL_Event event;
    while (!ending_ && SDL_PollEvent(&event))
        handle(event);
}

bool WindowHost::keyboardIdle(bool waiting) {
    (void)waiting;
    auto now = Clock::now();
    if (now - lastPump_ >= kPumpInterval)
        pumpEvents();
    presentIfDue(now);
    return true;  // a person can always press another key
}

void WindowHost::service() {
    pumpEvents();
    // The machine calls this on its own 60 Hz grid; the slack keeps a frame
    // from slipping to the next call when the two grids nearly meet.
    presentIfDue(Clock::now(), kServiceSlack);
}

void WindowHost::idleUntil(uint64_t until) {
    const Clock::time_point deadline{std::chrono::nanoseconds(pc::wallNanos(until))};
    keyPushed_ = false;
    for (;;) {
        auto now = Clock::now();
        presentIfDue(now);
        if (keyPushed_ || ending_ || now >= deadline)
            return;
        auto wake = deadline;
        if (frameWanted())
            wake = std::min(wake, frameStarted_ + frameInterval_);
        // SDL's wait counts in whole milliseconds and may step past its
        // timeout by one or two of them; a timer tick due then would play
        // late. So SDL waits only until a little before the deadline, and a
        // plain sleep, which is finer, takes the rest.
        constexpr auto margin = std::chrono::milliseconds(2);
        auto left = wake - now;
        if (left <= margin + std::chrono::milliseconds(1)) {
            if (left > Clock::duration::zero())
                std::this_thread::sleep_until(wake);
            continue;
        }
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left - margin).count());
        SDL_Event event;
        lastPump_ = Clock::now();
        if (SDL_WaitEventTimeout(&event, ms)) {
            handle(event);
            pumpEvents();
        }
    }
}

void WindowHost::exiting(int code) {
    (void)code;
    ending_ = true;  // a close while the exit handlers run must not end twice
}

void WindowHost::shutdown(int code) {
    (void)code;
    ending_ = true;
    // The sound stops and the window goes before the process ends, so that
    // no audio callback outlives the synthesizer.
    synth_.reset();
    closeWindow();
}

void WindowHost::closeWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool WindowHost::frameWanted() const {
    if (!renderer_)
        return false;
    bool graphics = pc::vga().graphics();
    return exposed_ || graphics != shownGraphics_ ||
           (graphics && pc::vga().generation() != shownGeneration_);
}

void WindowHost::presentIfDue(Clock::time_point now, Clock::duration slack) {
    if (frameWanted() && now - frameStarted_ >= frameInterval_ - slack)
        present();
}

void WindowHost::present() {
    frameStarted_ = Clock::now();
    const pc::Vga& vga = pc::vga();
    bool graphics = vga.graphics();
    shownGeneration_ = vga.generation();
    shownGraphics_ = graphics;
    exposed_ = false;

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (graphics) {
        int w = vga.width(), h = vga.height();
        if (!texture_ || textureWidth_ != w || textureHeight_ != h) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         w, h);
            textureWidth_ = w;
            textureHeight_ = h;
        }
        frame_.resize(static_cast<size_t>(w) * h);
        vga.frame(frame_.data());
        if (texture_ && w > 0 && h > 0) {
            SDL_UpdateTexture(texture_, nullptr, frame_.data(), w * 4);
            // A smaller screen (350 lines) sits in the middle, at the
            // largest whole magnification that fits.
            int m = std::max(1, std::min(kWidth / w, kHeight / h));
            SDL_Rect dst{(kWidth - w * m) / 2, (kHeight - h * m) / 2, w * m, h * m};
            SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        }
    }
    if (capture_) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        captured_.assign(static_cast<size_t>(ow) * oh, 0);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, captured_.data(), ow * 4);
    }
    SDL_RenderPresent(renderer_);
    lastPresent_ = Clock::now();
    ++framesPresented_;
}

}  // namespace host
