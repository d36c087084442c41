// TAS and TAE: load and end a talk animation.
#include "story/talkani.h"
#include "story/story.h"

#include <cstdlib>

namespace {

long wordNumber(uint8_t* src, uint8_t num) {
    char word[81] = {};
    GetOption(reinterpret_cast<char*>(src), word, num);
    return std::atol(word);
}

}  // namespace

void TalkAniMenu(uint8_t* src) {
    uint8_t slot = uint8_t(wordNumber(src, 2));
    // The three frame lines belong to this command whatever the slot, so
    // they are read even when there is no such slot.
    for (uint8_t i = 0; i < TALKANIFRAMES; i++) {
        uint8_t string[81] = {};
        GetString(string);
        int16_t x = int16_t(wordNumber(string, 2));
        int16_t y = int16_t(wordNumber(string, 3));
        uint8_t record = uint8_t(wordNumber(string, 5));
        char name[81] = {};
        GetOption(reinterpret_cast<char*>(string), name, 4);
        if (slot >= TALKANISLOTS) continue;
        ForgetPictureReads();
        LoadTalkGDF(x, y, reinterpret_cast<uint8_t*>(name), record, slot, i);
        SayPictureReads(string, 4, 0);
    }
}

void TalkAniEndMenu(uint8_t* src) {
    TalkAniEnd(uint8_t(wordNumber(src, 2)));
}
