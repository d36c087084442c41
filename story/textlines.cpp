// The lines of PS and TS live on the heap for the length of the command.
// When memory runs out the command is dropped after a notice; the lines not
// yet read are then read by the interpreter as ordinary script lines.
#include "story/textlines.h"
#include "story/story.h"

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "screenutil/screenutil.h"

namespace {

char NOMEMORY[] = "Memory Error........";

void freeLines(uint8_t** lines, int16_t count) {
    if (lines == nullptr) return;
    for (int16_t i = 0; i < count; i++) pc::free(lines[i]);
    pc::free(lines);
}

}  // namespace

void ShowTextLines(uint8_t* src, int16_t wait) {
    char word[81] = {};
    GetOption(reinterpret_cast<char*>(src), word, 2);
    int16_t count = int16_t(std::atol(word));

    uint8_t** lines = nullptr;
    int16_t have = 0;
    if (count > 0) {
        lines = static_cast<uint8_t**>(pc::malloc(sizeof(uint8_t*) * size_t(count)));
        if (lines == nullptr) {
            NoticeBox(reinterpret_cast<uint8_t*>(NOMEMORY));
            return;
        }
        uint8_t string[81] = {};
        for (; have < count; have++) {
            GetString(string);
            size_t len = std::strlen(reinterpret_cast<char*>(string));
            uint8_t* copy = static_cast<uint8_t*>(pc::malloc(len + 1));
            if (copy == nullptr) {
                NoticeBox(reinterpret_cast<uint8_t*>(NOMEMORY));
                freeLines(lines, have);
                return;
            }
            std::memcpy(copy, string, len + 1);
            lines[have] = copy;
        }
    }
    Message(lines, count, wait);
    freeLines(lines, have);
}
