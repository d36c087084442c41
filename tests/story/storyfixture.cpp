#include "storyfixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "hangul/core_fixture.h"
#include "hangul/hangul.h"
#include "midi/midi.h"
#include "story/story.h"
#include "story/talkani.h"
#include "tools/storywriter/storywriter.h"
#include "testfiles.h"

namespace storytest {

// Returning true lets the program go on, false stops it. onIdle runs before the queue is looked
// at, so it can still add the key for this very look.
bool KeyHost::keyboardIdle(bool waiting) {
    if (onIdle) onIdle(waiting);
    if (!keys.empty()) {
        uint16_t key = keys.front();
        keys.pop_front();
        // NO_KEY uses up its place without a key: NO_KEY, KEY_A leaves one look empty and answers
        // the next with A.
        if (key != NO_KEY) pc::keyboard().push(key);
        return true;
    }
    // Counts only waits that the queue could not answer.
    if (waiting) waits++;
    if (waiting) {
        pc::keyboard().push(KEY_ENTER);
        return true;
    }
    // A menu that nobody answers would poll for ever.
    if (++idlePolls > 5'000'000) {
        ADD_FAILURE() << "the program polls a keyboard that has no keys left";
        return false;
    }
    return true;
}

void StoryTest::SetUp() {
    // The process number keeps test programs running side by side apart, and the serial keeps
    // apart the tests within one.
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("story-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    config = pc::Config{};
    // An exit of the program becomes a pc::ExitCalled, which playStory catches.
    config.exitThrows = true;
    config.dir = dir.string();
    pc::boot(config);
    pc::setHost(&host);
    freshProgram();
}

// The globals of the player as a program that has just started has them.
void StoryTest::freshProgram() {
    core::resetLibrary();
    _mouautohidden = 0;
    for (int16_t& v : _mouhidarea0) v = 0;
    _moureentrancecnt = 0;
    _moufrozenlevel = 0;
    _mouinhidarea = 0;
    for (int i = 0; i < 16; i++) _colormap[i] = int16_t(i);
    MENUCOUNT = 0;
    VARCOUNT = 0;
    // Blanked and not freed: the boot before this call did away with the heap that held their
    // frames.
    for (TALKANISLOT& slot : TALKANIMATE) slot = TALKANISLOT{};
    for (int i = 0; i < TALKANISLOTS; i++) TALKANINUM[i] = 0, TALKANISTATE[i] = 0;
}

void StoryTest::TearDown() {
    StopMusic();
    StoryFileClose();
    // The host is a member of the fixture and dies with it, so the PC must not keep pointing to
    // it.
    pc::setHost(nullptr);
    std::error_code ec;
    // With an error code given, a folder that cannot be removed does not throw out of the
    // teardown.
    std::filesystem::remove_all(dir, ec);
}

// Changes to config add up over several calls, and the files in the folder stay. The screen
// library is not started again here; a test that needs it calls startScreen.
void StoryTest::reboot(void (*change)(pc::Config&)) {
    StopMusic();
    StoryFileClose();
    change(config);
    pc::boot(config);
    pc::setHost(&host);
    freshProgram();
}

void StoryTest::writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string StoryTest::readFile(const std::string& name) const { return fileText(path(name)); }

void StoryTest::writeStory(const std::string& name, const std::string& script) const {
    storywriter::Written w = storywriter::writeScript(script);
    // A failed ASSERT leaves only this helper: no file is written, and the test itself runs on.
    ASSERT_TRUE(w.problems.empty()) << w.problems[0].line << ": " << w.problems[0].text;
    writeFile(name + ".KIB", w.story);
}

void StoryTest::writeStoryLines(const std::string& name, const std::vector<std::string>& lines) const {
    storywriter::Written w = storywriter::writeLines(lines);
    ASSERT_TRUE(w.problems.empty()) << w.problems[0].line << ": " << w.problems[0].text;
    writeFile(name + ".KIB", w.story);
}

void StoryTest::startScreen() {
    linkhan(_stdhan_EGA_all_link);
    inithan(initstdhan, 3, &_han8gd1, _ENGGD5_font);
    // Chooses by _hanmode, so it has to follow inithan.
    selecthan(_all_select, _autoselect(_hanmode));
    registerhgrfont(_ISPC_font);
    registerkssfont(_IKS_font);
}

int StoryTest::variable(int k) const {
    std::string vars = readFile("GAME.SAV");
    // Variable k is byte k of the file, 0 to 255, so -1 for a byte that is not there cannot be
    // mistaken for a value.
    return k < int(vars.size()) ? uint8_t(vars[size_t(k)]) : -1;
}

std::string StoryTest::pictureRecord(int w, int h, int color) {
    // The corners are inclusive: an 8 x 4 block runs from (0, 0) to (7, 3).
    int16_t x2 = int16_t(w - 1), y2 = int16_t(h - 1);
    int32_t size = himagesize(0, 0, x2, y2);
    std::string under(size_t(size), '\0');
    std::string image(size_t(size), '\0');
    hgetimage(0, 0, x2, y2, under.data());
    hsolidbarpxy(0, 0, x2, y2, int16_t(color));
    hgetimage(0, 0, x2, y2, image.data());
    hputimage(0, 0, under.data());
    std::string record(4, '\0');
    // The size goes in front, lowest byte first: 300 is 2C 01 00 00.
    for (int i = 0; i < 4; i++) record[size_t(i)] = char(uint32_t(size) >> (8 * i));
    return record + image;
}

std::string StoryTest::tune(int seconds) {
    // 96 ticks a quarter note at 120 beats a minute: 192 ticks a second.
    uint32_t ticks = uint32_t(seconds) * 192;
    std::string track;
    track += std::string("\x00\x90\x3C\x40", 4);          // note on at once
    std::string delta;                                        // variable-length count
    delta += char(ticks & 0x7F);
    // Seven bits a byte, highest first, with the top bit set on all but the last: one second is
    // 192 ticks, written 81 40.
    for (ticks >>= 7; ticks != 0; ticks >>= 7) delta.insert(delta.begin(), char(0x80 | (ticks & 0x7F)));
    track += delta + std::string("\x80\x3C\x40", 3);         // note off
    track += std::string("\x00\xFF\x2F\x00", 4);          // end of track
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Format 0, one track, 96 ticks a quarter. The track sets no tempo, so the standard's default
    // of 120 beats a minute holds. The explicit lengths keep the zero bytes in the strings.
    return std::string("MThd") + be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
           be32(uint32_t(track.size())) + track;
}

int StoryTest::playStory(const char* name) {
    std::string n = name;
    try {
        MainLoop(reinterpret_cast<uint8_t*>(n.data()));
    } catch (const pc::ExitCalled& e) {
        return e.code;
    }
    return STORY_ENDED;
}

}  // namespace storytest
