#include "screenutil/screenutil.h"

#include "hangul/hangul.h"
#include "pc/pc.h"
#include "screenutil/gdfrecord.h"

#include <cstring>

namespace {

rgbpalette_t RGB[GDF_PALENTRIES];
uint8_t noMemory[] = "DAT Reading Memory Error";

// A palette file name beginning with "NONE", in any case, leaves the colours alone.
bool isNone(const uint8_t* name) {
    if (name == nullptr) return true;
    static const char none[] = "NONE";
    for (int i = 0; i < 4; i++) {
        uint8_t c = name[i];
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        if (c != uint8_t(none[i])) return false;  // also stops at the end of a short name
    }
    return true;
}

// Sets the 16 colours from palette record n. Each entry goes to the colour
// register that its colour shows through, which need not be the register of
// the same number. A record that cannot be read whole changes nothing.
void setColours(const uint8_t* palname, uint32_t n) {
    uint8_t record[GDF_PALRECORD];
    if (!GDFReadPalette(palname, n, record)) return;
    std::memcpy(RGB, record, sizeof record);
    hsetallcolormap();
    for (int16_t i = 0; i < GDF_PALENTRIES; i++) hsetrgbpalette(hgetpalette(i), &RGB[i]);
}

// The first band of a full screen that could not be drawn.
void bandNotRead(int16_t band) {
    if (GDFPICTUREREAD != GDF_READ) return;
    GDFPICTUREREAD = GDF_NORECORD;
    GDFPICTURERECORD = uint32_t(band);
}

}  // namespace

void PutGDF(int16_t x, int16_t y, uint8_t* name, uint8_t num, uint8_t* palname, uint8_t count) {
    if (!isNone(palname)) setColours(palname, count);
    uint8_t* block;
    uint32_t size;
    switch (GDFLoadRecord(name, num, &block, &size)) {
    case GDF_LOADED:
        hputimage(x, y, block);
        pc::farfree(block);
        break;
    case GDF_NOMEMORY:
        NoticeBox(noMemory);
        break;
    default:  // missing, cut short or not a picture: nothing to draw, nothing to say
        break;
    }
}

void SPutGDF(uint8_t* name, uint8_t* pal) {
    uint8_t GDF[13] = {0}, PAL[13] = {0};
    // A name too long for its buffer names no file.
    bool named = GDFCopyName(GDF, sizeof GDF, name);
    if (pal != nullptr) {
        if (GDFCopyName(PAL, sizeof PAL, pal)) {
            setColours(PAL, 1);
        } else {
            GDFPALETTEREAD = GDF_NOFILE;
            GDFPALETTERECORD = 1;
        }
    }
    GDFPICTURERECORD = 0;
    GDFPICTUREREAD = GDF_NOFILE;
    if (!named) return;

    FILE* fp = pc::fopen(reinterpret_cast<const char*>(GDF), "rb");
    if (fp == nullptr) return;
    GDFPICTUREREAD = GDF_NORECORD;
    uint32_t SIZE;
    if (!GDFSeekRecord(fp, 0, &SIZE) || SIZE < GDF_IMAGEHEAD) {
        std::fclose(fp);
        return;
    }
    GDFPICTUREREAD = GDF_READ;
    // One block, sized by band 0, serves all four bands; a longer band is
    // passed over rather than read past the block's end.
    uint32_t room = SIZE;
    uint8_t* block = static_cast<uint8_t*>(pc::farmalloc(room));
    if (block == nullptr) {
        std::fclose(fp);
        return;
    }
    int16_t step = int16_t((_CW->height - 1) / 4);
    for (int16_t i = 0; i < 4; i++) {
        if (i > 0 && !GDFSeekRecord(fp, uint32_t(i), &SIZE)) {
            bandNotRead(i);
            break;
        }
        if (SIZE > room) {
            bandNotRead(i);
            continue;
        }
        if (std::fread(block, 1, SIZE, fp) != SIZE) {
            bandNotRead(i);
            break;
        }
        if (GDFImageValid(block, SIZE)) hputimage(0, int16_t(step * i), block);
        else bandNotRead(i);
    }
    std::fclose(fp);
    pc::farfree(block);
}
