// PI x y picture record palette palrecord: one picture record at a pixel.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstring>

#include "screenutil/screenutil.h"

namespace {

// 8.3 names with the blank that follows their word.
constexpr size_t NAME_BUFFER = 14;

// The most characters of the name in word num that its buffer keeps: an
// inner word comes with its blank, the last word of the line without.
size_t held(uint8_t* src, uint8_t num) {
    char word[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), word, num);
    size_t n = std::strlen(word);
    return n > 0 && word[n - 1] == ' ' ? NAME_BUFFER - 2 : NAME_BUFFER - 1;
}

}  // namespace

void PutImageMenu(uint8_t* src) {
    int16_t x = int16_t(GetNumber(src, 2));
    int16_t y = int16_t(GetNumber(src, 3));
    char imagename[NAME_BUFFER];
    GetFileName(src, imagename, sizeof imagename, 4);
    uint8_t record = uint8_t(GetNumber(src, 5));
    char palname[NAME_BUFFER];
    GetFileName(src, palname, sizeof palname, 6);
    uint8_t palrecord = uint8_t(GetNumber(src, 7));
    ForgetPictureReads();
    PutGDF(x, y, reinterpret_cast<uint8_t*>(imagename), record, reinterpret_cast<uint8_t*>(palname), palrecord);
    SayPictureReads(src, 4, 6, held(src, 4), held(src, 6));
}
