// Talk animations. A slot owns its frames from the TAS that loads them to
// the TAE that ends it; a frame that could not be loaded stays empty and is
// passed over when the slot is drawn.
#include "story/talkani.h"
#include "story/story.h"

#include "hangul/hangul.h"
#include "pc/pc.h"
#include "screenutil/gdfrecord.h"

TALKANISLOT TALKANIMATE[TALKANISLOTS];
int16_t TALKANINUM[TALKANISLOTS];
uint8_t TALKANISTATE[TALKANISLOTS];

namespace {

bool isSlot(int aninum) { return aninum >= 0 && aninum < TALKANISLOTS; }

void freeFrame(uint8_t*& frame) {
    if (frame == nullptr) return;
    pc::farfree(frame);
    frame = nullptr;
}

}  // namespace

void LoadTalkGDF(int16_t x, int16_t y, uint8_t* name, uint8_t num, uint8_t aninum, uint8_t subaninum) {
    if (!isSlot(aninum) || subaninum >= TALKANIFRAMES) return;
    TALKANISLOT& slot = TALKANIMATE[aninum];
    TALKANINUM[aninum] = 0;
    freeFrame(slot.buffer[subaninum]);
    uint8_t* block;
    uint32_t len;
    if (GDFLoadRecord(name, num, &block, &len) != GDF_LOADED) return;
    slot.buffer[subaninum] = block;
    slot.x = x;
    slot.y = y;
}

void PlayTalkAnimate() {
    for (int i = 0; i < TALKANISLOTS; i++) {
        if (TALKANISTATE[i] != 1) continue;
        uint8_t* frame = TALKANIMATE[i].buffer[TALKANINUM[i]];
        if (frame != nullptr) hputimage(TALKANIMATE[i].x, TALKANIMATE[i].y, frame);
        TALKANINUM[i] = TALKANINUM[i] == 2 ? 0 : int16_t(TALKANINUM[i] + 1);
    }
}

void TalkAniOn(int16_t aninum) {
    if (!isSlot(aninum)) return;
    TALKANISTATE[aninum] = TALKANISTATE[aninum] == 0 ? 1 : 0;
}

void FreeAnimate(uint8_t aninum) {
    if (!isSlot(aninum)) return;
    for (uint8_t*& frame : TALKANIMATE[aninum].buffer) freeFrame(frame);
}

void TalkAniEnd(uint8_t aninum) { FreeAnimate(aninum); }
