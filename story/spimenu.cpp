// SPI picture palette: a whole screen stored as four bands.
#include "story/story.h"

#include "screenutil/screenutil.h"
#include "story/dosname.h"

namespace {

constexpr size_t NAME_BUFFER = 14;

}  // namespace

void SPutImageMenu(uint8_t* src) {
    char imagename[NAME_BUFFER];
    GetFileName(src, imagename, sizeof imagename, 2);
    char palname[NAME_BUFFER];
    GetFileName(src, palname, sizeof palname, 3);
    ForgetPictureReads();
    SPutGDF(reinterpret_cast<uint8_t*>(imagename), reinterpret_cast<uint8_t*>(palname));
    // The names go on through buffers of 12 characters, the last word too.
    SayPictureReads(src, 2, 3, PICTURE_NAME_HELD, PICTURE_NAME_HELD);
}
