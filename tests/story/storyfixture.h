// A fresh stand-in PC in a temporary folder, with story files written by
// the story writer, for the story interpreter's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/devices.h"
#include "pc/pc.h"

namespace storytest {

constexpr int STORY_ENDED = -1;

// Key words as the keyboard BIOS gives them.
constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_A = 0x1E61;
// In a key queue: answer one look at the keyboard with no key (the
// interpreter's poll before a record, say).
constexpr uint16_t NO_KEY = 0;

// Gives its keys one at a time whenever the program looks at an empty
// keyboard; when it has none left, a program that waits for a key gets
// Enter, and one that keeps polling is stopped.
class KeyHost : public pc::Host {
public:
    std::deque<uint16_t> keys;
    long idlePolls = 0;
    int waits = 0;      // times the program waited for a key with none there
    // Told of every look at an empty keyboard, before any key is given.
    std::function<void(bool waiting)> onIdle;
    bool keyboardIdle(bool waiting) override;
};

class StoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void freshProgram();
    // Boots the machine again with changes to the configuration.
    void reboot(void (*change)(pc::Config&));

    std::filesystem::path path(const std::string& name) const { return dir / name; }
    void writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    // NAME.KIB from a UTF-8 script, or from plain script lines (Johab,
    // without line-end bytes) for bytes the script form cannot carry.
    void writeStory(const std::string& name, const std::string& script) const;
    void writeStoryLines(const std::string& name, const std::vector<std::string>& lines) const;

    // The screen library started as the program entry starts it.
    void startScreen();

    // Plays the story: STORY_ENDED when MainLoop returned, or the exit code
    // when the program ended inside it.
    int playStory(const char* name);
    // Story variable k after a run.
    int variable(int k) const;

    // A picture record of a w x h block in one colour, made on the screen
    // (which is left as it was before); the screen library must be started.
    std::string pictureRecord(int w, int h, int color);
    // A Standard MIDI File of one note that lasts about `seconds`.
    static std::string tune(int seconds);

    std::filesystem::path dir;
    KeyHost host;
    pc::Config config;
};

// A story test whose screen library is started, as the program entry starts
// it, before each test.
class ScreenStoryTest : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        startScreen();
    }
};

}  // namespace storytest
