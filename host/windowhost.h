// The SDL2 front end: the stand-in PC's screen in a window, the host
// keyboard as the PC keyboard, and waits that sleep.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/synth.h"
#include "pc/pc.h"

namespace host {

class WindowHost : public pc::Host {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the window (640 x 480 times `scale`; 0 or less: the largest
    // that fits the display, at most 3). nullptr, with the reason in
    // `error`, when there is no display.
    static std::unique_ptr<WindowHost> open(const std::string& title, int scale, std::string* error);
    ~WindowHost() override;

    bool keyboardIdle(bool waiting) override;
    void midiByte(uint8_t byte, uint64_t time) override;
    void service() override;
    void idleUntil(uint64_t until) override;
    void exiting(int code) override;
    void shutdown(int code) override;

    // Plays the MIDI line through the synthesizer from now on (silent, with
    // one line on standard error, when there is no sound).
    void openSynth();
    bool audible() const { return synth_ && synth_->audible(); }
    int scale() const { return scale_; }
    SDL_Window* sdlWindow() const { return window_; }

    // For tests and measurements.
    uint64_t framesPresented() const { return framesPresented_; }
    Clock::time_point lastPresentTime() const { return lastPresent_; }
    // Keep a copy of every frame as it goes to the window: window-sized
    // 0xRRGGBB pixels read back from the renderer.
    void captureFrames(bool on) { capture_ = on; }
    const std::vector<uint32_t>& capturedFrame() const { return captured_; }
    // Handles the window's pending events now.
    void pumpEvents();

private:
    WindowHost() = default;
    void handle(const SDL_Event& event);
    void closeRequested();
    void closeWindow();
    // The stand-in screen changed since the last frame (or the window lost it).
    bool frameWanted() const;
    // Shows the stand-in screen when it changed and a frame is due.
    void presentIfDue(Clock::time_point now, Clock::duration slack = Clock::duration::zero());
    void present();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int scale_ = 1;
    Clock::duration frameInterval_{};
    Clock::time_point frameStarted_{};  // when the last frame began
    Clock::time_point lastPresent_{};   // when it was on the window
    Clock::time_point lastPump_{};
    uint64_t shownGeneration_ = ~uint64_t(0);
    bool shownGraphics_ = false;
    bool exposed_ = true;     // the window needs a fresh frame whatever changed
    bool keyPushed_ = false;  // a key arrived during the current wait
    int closes_ = 0;
    bool ending_ = false;     // the program is on its way out: no more events
    bool capture_ = false;
    uint64_t framesPresented_ = 0;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> captured_;
    std::unique_ptr<SynthOutput> synth_;
};

}  // namespace host
