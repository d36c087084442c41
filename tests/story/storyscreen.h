// A fresh stand-in PC with the screen library started the way the program
// starts it (640 x 480, OR-mode text, the symbol fonts registered), a folder
// of its own as the DOS current directory, and a host that plays the part of
// the reader at the keyboard while watching the screen.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hangul/ega/ega.h"
#include "hangul/gfxscreen.h"
#include "hangul/hangul.h"
#include "pc/devices.h"
#include "pc/pc.h"
#include "screenutil/gdfrecord.h"
#include "story/story.h"
#include "story/storyformat.h"
#include "story/talkani.h"
#include "storydir.h"

constexpr uint16_t KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B, KEY_DOWN = 0x5000, KEY_A = 0x1E61;

// Keys are typed one at each wait for a key (a stretch of empty polls with
// nothing drawn); optionally keys are also typed while the program polls
// during its typewriter text. Every poll is traced with the clock and the
// screen's change counter, and the pixels asked for are sampled.
class ReaderHost : public pc::Host {
public:
    struct Poll {
        long clock;
        uint64_t generation;
        bool waiting;
        std::vector<int> samples;
    };

    std::deque<uint16_t> waitKeys;      // one at each wait
    std::deque<uint16_t> typingKeys;    // one at each poll while text is written
    uint16_t heldKey = 0;               // typed at every poll while text is written
    std::function<bool()> typingGate;   // when set, typing keys wait until it holds
    std::function<bool()> waitGate;     // when set, a wait gets its key only once it holds
    std::vector<std::pair<int, int>> watch;   // pixels to sample at each poll
    std::vector<gfx::Planes> shots;     // the screen at each wait, before its key
    std::vector<long> waitClocks;       // the clock at each wait
    std::vector<Poll> polls;

    ReaderHost() { pc::setHost(this); }
    ~ReaderHost() override { pc::setHost(nullptr); }

    bool keyboardIdle(bool waiting) override {
        Poll p{pc::clock(), pc::vga().generation(), waiting, {}};
        for (auto [x, y] : watch) p.samples.push_back(pc::vga().pixel(x, y));
        polls.push_back(std::move(p));
        if (waiting) {
            if (waitGate && !waitGate()) return true;
            if (waitKeys.empty()) return false;
            shots.push_back(gfx::planes());
            waitClocks.push_back(pc::clock());
            pc::keyboard().push(waitKeys.front());
            waitKeys.pop_front();
            return true;
        }
        if (typingGate && !typingGate()) return true;
        if (heldKey != 0) {
            pc::keyboard().push(heldKey);
        } else if (!typingKeys.empty()) {
            pc::keyboard().push(typingKeys.front());
            typingKeys.pop_front();
        }
        return true;
    }

    // The clock at each change of the screen seen from one poll to the next.
    std::vector<long> drawClocks() const {
        std::vector<long> out;
        for (size_t i = 1; i < polls.size(); i++)
            if (polls[i].generation != polls[i - 1].generation) out.push_back(polls[i].clock);
        return out;
    }
};

// The screen library's and the slots' state as a fresh program has it.
inline void freshProgram() {
    _isgraphmode = 0;
    _atexitinstalled = 0;
    _isclip = 0;
    _mouhiddenlevel = -1;
    for (int i = 0; i < 16; i++) _colormap[i] = int16_t(i);
    // The last machine's heap is gone, and the frames with it.
    std::memset(TALKANIMATE, 0, sizeof TALKANIMATE);
    std::memset(TALKANINUM, 0, sizeof TALKANINUM);
    std::memset(TALKANISTATE, 0, sizeof TALKANISTATE);
}

class StoryScreen : public StoryDir {
protected:
    void SetUp() override {
        StoryDir::SetUp();
        freshProgram();
        linkhan(_stdhan_EGA_all_link);
        inithan(initstdhan, 3, &_han8gd1, _ENGGD5_font);
        ASSERT_EQ(_hanmode, 3);
        selecthan(_all_select, _autoselect(_hanmode));
        registerhgrfont(_ISPC_font);
        registerkssfont(_IKS_font);
        hsetoutputmode(&_putORfont16);
        hsetallcolormap();
    }

    void TearDown() override {
        for (uint8_t i = 0; i < TALKANISLOTS; i++) FreeAnimate(i);
        StoryFileClose();
        StoryDir::TearDown();
    }

    // A noisy picture on the whole screen, so that every change shows.
    gfx::Planes background(uint32_t seed = 7) {
        gfx::Planes bg = gfx::noise(seed);
        gfx::load(bg);
        return bg;
    }

    // The whole screen in colour c.
    static gfx::Planes solid(int c) {
        gfx::Planes s;
        for (int k = 0; k < 4; k++) s.p[k].assign(size_t(80) * 480, (c >> k & 1) ? 0xFF : 0x00);
        gfx::load(s);
        return s;
    }

    // A screen image of w x h pixels all in colour c (w a multiple of 8).
    static std::string solidImage(int w, int h, int c) {
        uint32_t bpr = GDFRowBytes(w, 0);
        std::string img;
        auto word = [&](int v) { img += char(v & 0xFF); img += char((v >> 8) & 0xFF); };
        word(w); word(h); word(0); word(int(bpr));
        for (int plane = 3; plane >= 0; plane--)
            img += std::string(size_t(bpr) * size_t(h), (c >> plane & 1) ? '\xFF' : '\0');
        return img;
    }

    static std::string record(const std::string& img) {
        uint32_t n = uint32_t(img.size());
        std::string r;
        for (int i = 0; i < 4; i++) r += char(n >> (8 * i) & 0xFF);
        return r + img;
    }

    // A picture file of 16 x 16 frames, one record for each colour given.
    void writeFrames(const std::string& name, const std::vector<int>& colours) {
        std::string file;
        for (int c : colours) file += record(solidImage(16, 16, c));
        writeFile(name, file);
    }

    // Runs a text command's handler on lines as the interpreter hands them
    // over: the command line itself, and its text lines in the story file.
    void runText(void (*handler)(uint8_t*), int count, const std::vector<std::string>& text,
                 const std::string& command = "") {
        std::vector<std::string> lines(text);
        lines.push_back("AFTER");
        writeStory("TEXT", lines);
        StoryFileOpen(reinterpret_cast<uint8_t*>(const_cast<char*>("TEXT")));
        std::string cmd = command.empty() ? std::string(handler == PrintsMenu ? "PS " : "TS ") + std::to_string(count)
                                          : command;
        cmd += char(STORY_LINE_END);
        uint8_t buf[STORY_LINE_BUFFER] = {};
        std::memcpy(buf, cmd.data(), cmd.size());
        handler(buf);
    }

    // The text of the next story record, without its line-end byte.
    static std::string next() {
        uint8_t buf[STORY_LINE_BUFFER] = {};
        if (GetString(buf) == -1) return "EOF";
        std::string s(reinterpret_cast<char*>(buf));
        if (!s.empty()) s.pop_back();
        return s;
    }

    // Rows of the message area: text row r spans pixel rows 16 (r - 1) to 16 r - 1.
    static bool rowChanged(const gfx::Planes& shot, const gfx::Planes& bg, int row) {
        for (int y = (row - 1) * 16; y < row * 16; y++)
            for (int x = 0; x < 600; x++)
                if (shot.pixel(x, y) != bg.pixel(x, y)) return true;
        return false;
    }

    static bool sameOutside(const gfx::Planes& shot, const gfx::Planes& bg, int x0, int y0, int x1, int y1) {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
                if (shot.pixel(x, y) != bg.pixel(x, y)) return false;
            }
        return true;
    }
};
