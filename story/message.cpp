// The message area: four lines a page in a strip at the bottom of the
// screen, drawn over the picture there, with a page mark and a key wait
// after every four lines and after the last. With typewriter timing every
// byte waits its delay first; the talk animations step while text is written.
#include "story/story.h"
#include "story/talkani.h"

#include <cstring>

#include "hangul/hangul.h"
#include "midi/midi.h"
#include "pc/pc.h"
#include "screenutil/screenutil.h"

namespace {

constexpr double TICKS_PER_SECOND = 18.2;
constexpr double ANIMATION_STEP = 0.2;   // seconds between talk animation frames
constexpr double TYPE_DELAY = 0.1;       // seconds a byte waits in typewriter text
constexpr int PAGE_LINES = 4;
constexpr int STRIP_ROWS = 90;           // pixel rows above the screen's last one
constexpr int MARK_INSET = 30;
constexpr uint8_t ESC = 27;

// A clock that stands still (its tick count no longer kept) must not hold
// the typewriter forever: once the machine's own time shows the delay ten
// times over, it is over.
constexpr uint64_t DELAY_GIVE_UP = uint64_t(pc::PIT_HZ * TYPE_DELAY * 10);

char PAGEMARK[] = "\xD4\xFA";
char NOMEMORY[] = "Memory Error..Menu..";

// Whether `seconds` have passed since the clock read `since`. A clock that
// went back (midnight, a restarted count) counts as due.
bool elapsed(long since, double seconds) {
    long ticks = pc::clock() - since;
    if (ticks < 0) return true;
    return double(ticks) / TICKS_PER_SECOND >= seconds;
}

void typewriterDelay(uint8_t* strip) {
    long start2 = pc::clock();
    uint64_t giveUp = pc::now() + DELAY_GIVE_UP;
    while (pc::now() < giveUp) {
        if (elapsed(start2, TYPE_DELAY)) return;
        if (!pc::kbhit()) continue;
        if (pc::getch() != ESC) return;
        if (UserMenu() == -1) {
            pc::farfree(strip);
            StopMusic();
            pc::exit(1);
        }
    }
}

int16_t stripTop() { return int16_t(_pymax - STRIP_ROWS); }

void endPage(uint8_t* strip) {
    hprintfpxy(int16_t(_pxmax - MARK_INSET), int16_t(_pymax - MARK_INSET), PAGEMARK);
    getxch();
    hputimage(0, stripTop(), strip);
}

}  // namespace

void Message(uint8_t** message, int16_t max, int16_t wait) {
    int16_t line = -1;
    long start = pc::clock();
    _CW->backcolor = _colormap[7];

    long size = himagesize(0, stripTop(), _pxmax, _pymax);
    uint8_t* buffer = size > 0 ? static_cast<uint8_t*>(pc::farmalloc(uint32_t(size))) : nullptr;
    if (buffer == nullptr) {
        NoticeBox(reinterpret_cast<uint8_t*>(NOMEMORY));
        StopMusic();
        pc::exit(1);
    }
    hgetimage(0, stripTop(), _pxmax, _pymax, buffer);

    for (int16_t i = 0; i < max; i++) {
        if (line == PAGE_LINES - 1) {
            endPage(buffer);
            line = -1;
        }
        line++;
        hgotoxy(2, int16_t(_CW->height / _CW->linespace + line - PAGE_LINES));
        uint8_t* text = message[i];
        for (size_t j = 0; j < std::strlen(reinterpret_cast<char*>(text)); j++) {
            if (text[j] == '$') {
                // "$" and the byte after it switch an animation; neither is shown.
                j++;
                uint8_t digit = text[j];
                TalkAniOn(digit >= '0' && digit <= '9' ? int16_t(digit - '0') : 0);
                if (digit == 0) break;
                continue;
            }
            if (elapsed(start, ANIMATION_STEP)) {
                start = pc::clock();
                PlayTalkAnimate();
            }
            if (wait != 0) typewriterDelay(buffer);
            hputch(text[j]);
        }
    }
    endPage(buffer);
    pc::farfree(buffer);
}
